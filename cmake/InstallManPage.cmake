# vexo_install_man_page(SOURCE SECTION): a man page made from SOURCE (configure_file
# @ONLY, with @PROJECT_VERSION@ and the CMAKE_INSTALL_FULL_<dir> paths), installed
# gzipped to the man<SECTION> folder. Its paths are those of the prefix it is
# installed under, known only when installing: a package installs to /usr whatever
# prefix the build was configured with. The build folder holds a copy for the
# configured prefix, to read before installing.
function(vexo_install_man_page source section)
  get_filename_component(name ${source} NAME_WLE)
  configure_file(${source} ${CMAKE_BINARY_DIR}/${name} @ONLY)
  install(CODE "
    set(page_source \"${source}\")
    set(page_out \"${CMAKE_BINARY_DIR}/installed-man/${name}\")
    set(page_destination \"${CMAKE_INSTALL_MANDIR}/man${section}\")
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    set(CMAKE_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    set(CMAKE_INSTALL_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
    set(VEXOCALC_GZIP \"${VEXOCALC_GZIP}\")
    include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ManPageAtInstall.cmake\")")
endfunction()
