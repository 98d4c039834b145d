# Run by the install step of vexo_install_man_page (cmake/InstallManPage.cmake), with
# CMAKE_INSTALL_PREFIX the prefix being installed to.
foreach(dir DATADIR DOCDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(CMAKE_INSTALL_FULL_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(CMAKE_INSTALL_FULL_${dir} "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file("${page_source}" "${page_out}" @ONLY)
# gzip -9n leaves out the file's name and time, as vexo_install_gzipped does.
execute_process(COMMAND "${VEXOCALC_GZIP}" -9nf "${page_out}" COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL "${page_out}.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${page_destination}")
