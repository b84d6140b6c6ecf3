tv_gtest(test_import SOURCES import/test_readers.cpp import/test_import.cpp import/importtestutil.h
         import/test_fuzz_findings.cpp import/test_bad_input.cpp import/xlsxmaker.h import/xlsxmaker.cpp
         import/test_export_variants.cpp import/test_xls_structures.cpp import/test_layouts.cpp import/exportwriter.h import/exportwriter.cpp
         import/test_columns.cpp
         LIBS tv_import tv_benchgen PkgConfig::MINIZIP)
tv_gtest(test_import_cli SOURCES import/test_import_cli.cpp LIBS tv_store tv_benchgen)
add_dependencies(test_import_cli tallyvane-cli)
tv_qtest(test_import_gui SOURCES import/test_importaction.cpp LIBS tv_benchgen)
