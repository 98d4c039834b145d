# The Debian package, made by `cpack -G DEB` in a build folder (the deb target below).
# Built from a Release configuration it is what Debian's own tools expect of a
# package: lintian reports no error or warning on it. Its version, copyright and
# changelog are the source package's, in debian/ (docs/packaging.md).
set(debian ${CMAKE_SOURCE_DIR}/debian)
file(STRINGS ${debian}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^vexocalc \\(([^)-]+)-([^)]+)\\)")
  message(FATAL_ERROR "debian/changelog does not begin with 'vexocalc (VERSION-REVISION)'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog is at ${CMAKE_MATCH_1}, the project at ${PROJECT_VERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
install(FILES ${debian}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# debhelper installs the Debian changelog and lintian's overrides its own way: only
# this package takes them.
vexo_install_gzipped(${debian}/changelog ${CMAKE_INSTALL_DOCDIR} NAME changelog.Debian
                     COMPONENT debian)
install(FILES ${debian}/vexocalc.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME vexocalc COMPONENT debian EXCLUDE_FROM_ALL)
# Stripping, as dh_strip does, also drops the compilers' version notes.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vexocalc\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

set(CPACK_PACKAGE_NAME vexocalc)
set(CPACK_PACKAGE_VENDOR "Tarnwell")
set(CPACK_PACKAGE_CONTACT "Vexo Calculator developers <vexocalc@tarnwell.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "skinnable desk calculator")
set(CPACK_PACKAGE_DESCRIPTION "Vexo Calculator is a desk calculator whose face is one bitmap skin,\nshown in an emulated handheld screen. Keys are tapped, typed or pasted;\nit keeps its state and memory across runs and speaks the user's language\nthrough a plain dictionary file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program opens SDL2_image itself when it first reads a skin, fontconfig when its
# font cache does not know a face and FreeType when its glyph cache does not know
# one, so dpkg-shlibdeps cannot see them; the skins' text is drawn in DejaVu.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, libsdl2-image-2.0-0, libfontconfig1, libfreetype6")
# FriBidi and HarfBuzz are opened at the first text of a joined or right-to-left
# script; on Wayland the window opens libwayland-cursor and xkbcommon itself (SDL's
# own dependencies, so always there beside it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libfribidi0, libharfbuzz0b")
# The files' times and the archive members' are the source's date, so that two builds
# of one source give the same bytes (cmake/SourceDateEpoch.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackSourceDate.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} @ONLY CONTENT [[
include("@CMAKE_CURRENT_LIST_DIR@/SourceDateEpoch.cmake")
vexo_source_date_epoch("@CMAKE_SOURCE_DIR@" epoch)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
]])
# One package of every component, the Debian texts included.
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
include(CPack)
# `cmake --build <build> --target deb`: the package with the usual modes of its own
# members, which cpack takes from the umask it runs under.
add_custom_target(deb
  COMMAND sh -c "umask 022 && exec \"$0\" -G DEB" ${CMAKE_CPACK_COMMAND}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Making the Debian package"
  VERBATIM)
