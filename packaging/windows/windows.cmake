# Windows: both programs carry the icon and their version information; the viewer is a
# windowed program, tyld-render a console one. scripts/windows/package.sh lays out the
# application folder from `cmake --install` and builds the setup program.
set(tyld_win_bin ${PROJECT_BINARY_DIR}/packaging/windows)
set(tyld_icon_pngs)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND tyld_icon_pngs ${PROJECT_SOURCE_DIR}/packaging/icons/jp.tyld.Tyld-${size}.png)
endforeach()
add_custom_command(OUTPUT ${tyld_win_bin}/tyld.ico
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows/make-ico.sh ${tyld_win_bin}/tyld.ico ${tyld_icon_pngs}
  DEPENDS ${tyld_icon_pngs} ${PROJECT_SOURCE_DIR}/scripts/windows/make-ico.sh VERBATIM)
add_custom_target(tyld_icon DEPENDS ${tyld_win_bin}/tyld.ico)

string(REPLACE "." "," TYLD_RC_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
foreach(program tyld tyld-render)
  if(program STREQUAL "tyld")
    set(TYLD_RC_DESCRIPTION "Tyld ファイル印刷")
  else()
    set(TYLD_RC_DESCRIPTION "Tyld ファイル印刷 (コマンドライン)")
  endif()
  set(TYLD_RC_PROGRAM ${program})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/program.rc.in ${tyld_win_bin}/${program}.rc @ONLY)
  set_source_files_properties(${tyld_win_bin}/${program}.rc PROPERTIES OBJECT_DEPENDS ${tyld_win_bin}/tyld.ico)
  target_sources(${program} PRIVATE ${tyld_win_bin}/${program}.rc)
  add_dependencies(${program} tyld_icon)
endforeach()
set_target_properties(tyld PROPERTIES WIN32_EXECUTABLE ON)

install(TARGETS tyld tyld-render RUNTIME DESTINATION .)
install(FILES ${tyld_win_bin}/tyld.ico DESTINATION .)
