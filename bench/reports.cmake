add_executable(bench_reports ${CMAKE_CURRENT_LIST_DIR}/bench_reports.cpp)
target_link_libraries(bench_reports PRIVATE tv_benchgen tv_reportrender)

add_executable(bench_monthsheet ${CMAKE_CURRENT_LIST_DIR}/bench_monthsheet.cpp)
target_link_libraries(bench_monthsheet PRIVATE tv_benchgen tv_reportrender tv_review)
