# Builds the package with CPack and installs it into a scratch root.
tv_gtest(test_package SOURCES packaging/test_package.cpp LIBS tv_help)
target_compile_definitions(test_package PRIVATE TV_VERSION="${PROJECT_VERSION}")
add_dependencies(test_package tallyvane tallyvane-cli tv_packaging)
