add_executable(bench_import bench_import.cpp)
target_link_libraries(bench_import PRIVATE tv_benchgen tv_import)
# Its command-line figures run these beside it.
add_dependencies(bench_import tallyvane-cli peakrss)
