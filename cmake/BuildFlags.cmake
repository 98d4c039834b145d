# The project's own compiler and linker flags, on one interface target that every
# library and program links privately (vexo_build_flags). docs/packaging.md says which
# build gets which.
option(VEXOCALC_WERROR "Fail the build on any compiler warning (CI turns it on)" OFF)
# A distribution passes its own flags (dpkg-buildflags, rpm's optflags) in CFLAGS,
# CXXFLAGS and LDFLAGS, which the first configure takes into CMAKE_<LANG>_FLAGS. Its
# hardening, optimisation and C++ library link then stand alone: ours would come after
# its flags on the command line and win.
if(CMAKE_CXX_FLAGS OR CMAKE_EXE_LINKER_FLAGS)
  set(distro_flags_default ON)
else()
  set(distro_flags_default OFF)
endif()
option(VEXOCALC_DISTRO_FLAGS
       "Leave hardening, optimisation and the C++ library link to the flags the caller passes (on when CXXFLAGS or LDFLAGS are given)"
       ${distro_flags_default})

add_library(vexo_build_flags INTERFACE)
target_compile_options(vexo_build_flags INTERFACE -Wall -Wextra -Wpedantic
                       $<$<BOOL:${VEXOCALC_WERROR}>:-Werror>)

if(NOT VEXOCALC_DISTRO_FLAGS)
  # A release build is hardened as Debian builds its own packages: fortified libc
  # calls (they need the optimiser, and Debian's level is -O2), a stack protector,
  # a position-independent program, and relocations made read-only once all are
  # bound at start. --as-needed keeps the program from loading libraries it never calls.
  # The C++ library is linked in: of the shared one, about 1.2 MB is resident in every
  # run (its relocations and the pages around what runs), where the parts the program
  # uses, with the unused sections dropped, take about 0.5 MB in the program itself.
  foreach(lang C CXX)
    string(REPLACE "-O3" "-O2" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
  endforeach()
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(hardening_compile -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong
      -Wformat -Werror=format-security -ffunction-sections -fdata-sections)
  set(hardening_link LINKER:-z,relro LINKER:-z,now LINKER:--as-needed -static-libstdc++
      LINKER:--gc-sections)
  target_compile_options(vexo_build_flags INTERFACE "$<$<CONFIG:Release>:${hardening_compile}>")
  target_link_options(vexo_build_flags INTERFACE "$<$<CONFIG:Release>:${hardening_link}>")
endif()

# The instruments of the test builds reach every object the same way.
if(VEXOCALC_SANITIZE)
  target_compile_options(vexo_build_flags INTERFACE
      -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vexo_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(VEXOCALC_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "the fuzz targets need clang: CC=clang CXX=clang++")
  endif()
  # Every library is instrumented for coverage; only the fuzz targets link libFuzzer.
  # Undefined behaviour ends the run like a crash, instead of a line in its log.
  target_compile_options(vexo_build_flags INTERFACE
      -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(vexo_build_flags INTERFACE -fsanitize=address,undefined)
endif()
