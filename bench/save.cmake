tyld_add_bench(tyld_save_bench tyld_tools ${CMAKE_CURRENT_LIST_DIR}/save_bench.cpp)
