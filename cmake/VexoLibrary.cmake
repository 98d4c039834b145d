# vexo_library(NAME [DEPS ...] [PRIVATE_DEPS ...] [EXCLUDE file ...] [PREFIX folder]):
# one library per folder, made from every .cpp in it (and in its src/ and host/
# subfolders, and in the folders of src/, which a room keeps for its services);
# headers are included by their folder ("engine/CalcEngine.h").
#
# Each library has include roots of its own in the build tree, so that a library sees
# exactly the headers of itself and of the libraries it links, and an include against
# the arrows fails to compile:
#   include/<folder>/<folder>/<header>.h  a link to each header at the folder's top,
#                                         the library's PUBLIC root;
#   private/<folder>/<folder>             a link to the whole folder, for the library's
#                                         own sources (src/, host/) and its tests.
#
# A room of a folder split into rooms (platform/core, platform/drawing, ...) names the
# folder as its PREFIX: its public headers keep the folder's spelling
# ("platform/Gdi.h"), its own headers are spelled with the room ("platform/drawing/src/
# GdiObjects.h"), and it sees the own headers of the rooms it links, which nothing
# outside the folder does.
function(vexo_library name)
  cmake_parse_arguments(ARG "" "PREFIX" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/host/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(ARG_PREFIX)
    set(root_name ${ARG_PREFIX}-${folder})
    set(spelling ${ARG_PREFIX})
    set(own_spelling ${ARG_PREFIX}/${folder})
  else()
    set(root_name ${folder})
    set(spelling ${folder})
    set(own_spelling ${folder})
  endif()
  set(public_root ${CMAKE_BINARY_DIR}/include/${root_name})
  set(private_root ${CMAKE_BINARY_DIR}/private/${root_name})
  get_filename_component(own_parent ${private_root}/${own_spelling} DIRECTORY)
  file(MAKE_DIRECTORY ${public_root}/${spelling} ${own_parent})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # Links of headers that are gone go too; the others are left as they are, so
  # that a configure never takes a header away from a compile.
  file(GLOB links ${public_root}/${spelling}/*)
  foreach(link ${links})
    get_filename_component(link_name ${link} NAME)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${link_name})
      file(REMOVE ${link})
    endif()
  endforeach()
  foreach(header ${headers})
    get_filename_component(header_name ${header} NAME)
    if(NOT IS_SYMLINK ${public_root}/${spelling}/${header_name})
      file(CREATE_LINK ${header} ${public_root}/${spelling}/${header_name} SYMBOLIC)
    endif()
  endforeach()
  if(NOT IS_SYMLINK ${private_root}/${own_spelling})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${private_root}/${own_spelling} SYMBOLIC)
  endif()
  # What the library's sources see besides public headers: its own folder, and for a
  # room the own headers of the rooms of its folder it links, as far down as they go.
  set(inside ${private_root})
  if(ARG_PREFIX)
    foreach(dep ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
      if(TARGET ${dep})
        get_target_property(dep_prefix ${dep} VEXO_PREFIX)
        if(dep_prefix STREQUAL ARG_PREFIX)
          get_target_property(dep_inside ${dep} VEXO_INSIDE_ROOTS)
          list(APPEND inside ${dep_inside})
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES inside)
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${public_root} PRIVATE ${inside})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE vexo_build_flags ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${public_root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(TARGET ${name} PROPERTY VEXO_PREFIX "${ARG_PREFIX}")
  set_property(TARGET ${name} PROPERTY VEXO_INSIDE_ROOTS ${inside})
endfunction()

# A folder of rooms as one library for the layers above (their DEPS name the folder,
# not its rooms): it links every room, and tests of the folder see inside each.
function(vexo_rooms name)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${ARGN})
  set(inside)
  foreach(room ${ARGN})
    get_target_property(room_inside ${room} VEXO_INSIDE_ROOTS)
    list(APPEND inside ${room_inside})
  endforeach()
  list(REMOVE_DUPLICATES inside)
  set_property(TARGET ${name} PROPERTY VEXO_INSIDE_ROOTS ${inside})
endfunction()

# White-box tests and benchmarks of a layer may include its private headers
# ("platform/core/src/Host.h"); they get the private roots of the libraries they name.
function(vexo_private_roots target)
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      get_target_property(roots ${dep} VEXO_INSIDE_ROOTS)
      if(roots)
        target_include_directories(${target} PRIVATE ${roots})
      endif()
    endif()
  endforeach()
endfunction()

# vexo_include_probe(NAME TARGET HEADER [FORBIDDEN]): a test that compiles one file
# holding only #include "HEADER" with the include roots TARGET's sources see. A
# FORBIDDEN probe passes only when the compiler cannot find the header, which is how
# the arrows of the layers are kept; the others show the probe itself compiles.
function(vexo_include_probe name target header)
  cmake_parse_arguments(ARG "FORBIDDEN" "" "" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/probes/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\nint probe_${name};\n")
  add_library(probe_${name} OBJECT EXCLUDE_FROM_ALL ${source})
  # What the target links privately counts too: its sources see those headers.
  get_target_property(linked ${target} LINK_LIBRARIES)
  if(NOT linked)
    set(linked "")
  endif()
  target_link_libraries(probe_${name} PRIVATE ${target} ${linked})
  get_target_property(inside ${target} VEXO_INSIDE_ROOTS)
  target_include_directories(probe_${name} PRIVATE ${inside})
  add_test(NAME include_probe_${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target probe_${name})
  # Probes build in the one build tree: one at a time, and not while a package is made.
  set_tests_properties(include_probe_${name} PROPERTIES RESOURCE_LOCK "build_tree;install")
  if(ARG_FORBIDDEN)
    string(REPLACE "." "\\." pattern ${header})
    set_tests_properties(include_probe_${name} PROPERTIES
        PASS_REGULAR_EXPRESSION "${pattern}'?:? (No such file|file not found)")
  endif()
endfunction()

# vexo_test(NAME DEPS ... [LAUNCHER program] [PROPERTIES name value ...]): one GoogleTest
# executable from every .cpp in tests/NAME; PROPERTIES are set on each test it holds.
function(vexo_test name)
  cmake_parse_arguments(ARG "" "LAUNCHER" "DEPS;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  # The tests' own helpers: "support/Spawn.h", "tests/platform/DrawingFixture.h".
  set(tests_root ${CMAKE_BINARY_DIR}/private/tests)
  if(NOT IS_SYMLINK ${tests_root}/tests)
    file(MAKE_DIRECTORY ${tests_root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${tests_root}/tests SYMBOLIC)
  endif()
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${tests_root})
  target_link_libraries(test_${name} PRIVATE vexo_build_flags ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  vexo_private_roots(test_${name} ${ARG_DEPS})
  target_compile_definitions(test_${name} PRIVATE
      VEXOCALC_BINARY_DIR="${CMAKE_BINARY_DIR}"
      VEXOCALC_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # A launcher runs each test (and the listing) inside the environment it makes.
  if(ARG_LAUNCHER)
    set_target_properties(test_${name} PROPERTIES CROSSCOMPILING_EMULATOR ${ARG_LAUNCHER})
  endif()
  if(ARG_PROPERTIES)
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# vexo_bench(NAME DEPS ...): a Google Benchmark executable from bench/NAME.cpp.
function(vexo_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    return()
  endif()
  add_executable(bench_${name} ${name}.cpp)
  target_link_libraries(bench_${name} PRIVATE vexo_build_flags ${ARG_DEPS} vexo_test_support
                        benchmark::benchmark)
  vexo_private_roots(bench_${name} ${ARG_DEPS})
  target_compile_definitions(bench_${name} PRIVATE
      VEXOCALC_BINARY_DIR="${CMAKE_BINARY_DIR}"
      VEXOCALC_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()
