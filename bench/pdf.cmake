tyld_add_bench(tyld_pdf_bench tyld_platform ${CMAKE_CURRENT_LIST_DIR}/pdf_text_bench.cpp)
