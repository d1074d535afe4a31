tyld_add_bench(tyld_view_bench tyld_app ${CMAKE_CURRENT_LIST_DIR}/view_bench.cpp)
tyld_add_bench(tyld_ascii_view_bench tyld_app ${CMAKE_CURRENT_LIST_DIR}/ascii_view_bench.cpp)
