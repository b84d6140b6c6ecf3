# Statistics, the report layouts, their exports, the window and the commands.
set(TV_REPORT_FIXTURE reports/reportfixture.h reports/reportfixture.cpp)
set(TV_PDF_TOOLS reports/pdftools.h reports/pdftools.cpp)

tv_gtest(test_statistics SOURCES reports/test_statistics.cpp ${TV_REPORT_FIXTURE} LIBS tv_reports)
tv_gtest(test_reportpdf SOURCES reports/test_reportpdf.cpp ${TV_REPORT_FIXTURE} ${TV_PDF_TOOLS} LIBS tv_reportrender)
# The PDFs' text under the users' locale too.
add_test(NAME test_reportpdf_zh_CN COMMAND test_reportpdf)
set_tests_properties(test_reportpdf_zh_CN PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=zh_CN.UTF-8;LC_ALL=zh_CN.UTF-8")
tv_gtest(test_xlsxexport SOURCES reports/test_xlsxexport.cpp reports/xlsxreader.h reports/xlsxreader.cpp ${TV_REPORT_FIXTURE}
         LIBS tv_reports PkgConfig::MINIZIP)
tv_qtest(test_statswindow SOURCES reports/test_statswindow.cpp ${TV_REPORT_FIXTURE} ${TV_PDF_TOOLS})
tv_gtest(test_cli_reports SOURCES reports/test_cli_reports.cpp reports/xlsxreader.h reports/xlsxreader.cpp
         ${TV_REPORT_FIXTURE} ${TV_PDF_TOOLS} LIBS tv_store Qt6::Gui PkgConfig::MINIZIP)
add_dependencies(test_cli_reports tallyvane-cli)

# The monthly attendance sheet: core, commands and window.
set(TV_SHEET_FIXTURE reports/sheetfixture.h reports/sheetfixture.cpp)
tv_gtest(test_monthsheet SOURCES reports/test_monthsheet.cpp ${TV_SHEET_FIXTURE} ${TV_REPORT_FIXTURE} LIBS tv_reports)
tv_gtest(test_bulkmakeup SOURCES review/test_bulkmakeup.cpp reports/sheetfixture.h reports/sheetfixture.cpp
         ${TV_REPORT_FIXTURE} LIBS tv_reports tv_review)
target_include_directories(test_bulkmakeup PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/reports ${CMAKE_CURRENT_SOURCE_DIR}/review)
tv_gtest(test_cli_sheet SOURCES reports/test_cli_sheet.cpp reports/xlsxreader.h reports/xlsxreader.cpp
         ${TV_SHEET_FIXTURE} ${TV_REPORT_FIXTURE} ${TV_PDF_TOOLS} LIBS tv_reports Qt6::Gui PkgConfig::MINIZIP)
add_dependencies(test_cli_sheet tallyvane-cli)
tv_qtest(test_monthsheetwindow SOURCES reports/test_monthsheetwindow.cpp ${TV_SHEET_FIXTURE} ${TV_REPORT_FIXTURE}
         ${TV_PDF_TOOLS})
tv_gtest(test_workedtime SOURCES reports/test_workedtime.cpp LIBS tv_analysis tv_review tv_reports tv_archive)
add_dependencies(test_workedtime tallyvane-cli)
