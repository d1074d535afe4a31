tyld_add_bench(tyld_encoding_bench tyld_platform ${CMAKE_CURRENT_LIST_DIR}/encoding_bench.cpp)
if(WIN32)
  target_link_libraries(tyld_encoding_bench PRIVATE Iconv::Iconv)
endif()
