# vexo_install_gzipped(SOURCE DESTINATION [NAME name] [COMPONENT component])
# Installs SOURCE compressed as DESTINATION/<name>.gz (name defaults to the source's
# file name); a file of a COMPONENT is installed only when that component is. gzip -9n
# leaves out the file's name and time, so the same source always gives the same bytes
# and the package builds reproducibly.
find_program(VEXOCALC_GZIP gzip REQUIRED)
function(vexo_install_gzipped source destination)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAME;COMPONENT" "")
  if(NOT arg_NAME)
    get_filename_component(arg_NAME ${source} NAME)
  endif()
  set(folder ${CMAKE_BINARY_DIR}/gzipped/${destination})
  set(out ${folder}/${arg_NAME}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${arg_NAME}
    COMMAND ${VEXOCALC_GZIP} -9nf ${folder}/${arg_NAME}
    DEPENDS ${source}
    VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${destination}_${arg_NAME}" target)
  add_custom_target(${target} ALL DEPENDS ${out})
  if(arg_COMPONENT)
    install(FILES ${out} DESTINATION ${destination} COMPONENT ${arg_COMPONENT} EXCLUDE_FROM_ALL)
  else()
    install(FILES ${out} DESTINATION ${destination})
  endif()
endfunction()
