# Test programs: one per layer or subsystem, each linking only the layer it tests and what it says
# it needs (a host, a scripted physics world, another folder's test helpers), so a test that
# reaches past them does not build either. tests/ mirrors src/; every *_test.cpp under a program's
# folders is compiled into that program.

# sg_layer_closure(OUT target...): the targets and every layer below them. A program lists them all:
# the objects of an object library reach only the target that links it directly.
function(sg_layer_closure out)
  set(result)
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo t)
    if(NOT t IN_LIST result)
      list(APPEND result ${t})
      get_property(deps GLOBAL PROPERTY SG_DEPS_${t})
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

set(SG_TEST_ROOT ${CMAKE_BINARY_DIR}/test_layers)
# sg_test_root(NAME folder...): an include root holding only the named folders of tests/, spelled
# as the tests include them ("platform/prefs/prefs_test_support.h").
function(sg_test_root name)
  foreach(folder ${ARGN})
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/${folder})
      message(FATAL_ERROR "test root ${name}: no folder tests/${folder}")
    endif()
    get_filename_component(parent ${SG_TEST_ROOT}/${name}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${SG_TEST_ROOT}/${name}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/tests/${folder} ${SG_TEST_ROOT}/${name}/${folder} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# sg_test_support(NAME FOLDER dir [DEPS target...]): the target sg_test_NAME, the test helpers of
# tests/dir for the programs of other folders, with the layers those helpers include.
function(sg_test_support name)
  cmake_parse_arguments(S "" "FOLDER" "DEPS" ${ARGN})
  sg_test_root(support_${name} ${S_FOLDER})
  add_library(sg_test_${name} INTERFACE)
  target_include_directories(sg_test_${name} INTERFACE ${SG_TEST_ROOT}/support_${name})
  target_link_libraries(sg_test_${name} INTERFACE ${S_DEPS})
  set_property(GLOBAL PROPERTY SG_DEPS_sg_test_${name} ${S_DEPS})
endfunction()

# The settings every test program compiles with: where the build, the tests and the assets are.
function(sg_test_settings target)
  target_compile_definitions(${target} PRIVATE SG_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
                                               SG_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests"
                                               SG_FUZZ_DIR="${CMAKE_SOURCE_DIR}/tests/fuzz"
                                               SG_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets")
  # A test file's own code is set-up and checks, most of the build's compile time at -O2; the layers
  # it tests keep the build's optimisation. Its debug information is line tables (a failure's
  # backtrace and a breakpoint by line): full variable and type records of every check's templates
  # were a third of its compile time. The Debug build keeps them whole for stepping through a test.
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release|MinSizeRel)$")
    target_compile_options(${target} PRIVATE -O1)
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${target} PRIVATE -g1)
  endif()
endfunction()

# GoogleTest's headers are a tenth of a test file's compile time: gcc parses them once per set of
# compile flags into a precompiled header the test programs share (programs with the window's SDL2
# flags share their own). clang checks every command-line macro against its precompiled header,
# and the programs' macros differ, so only gcc builds use one.
option(SG_TEST_PCH "Precompile GoogleTest's headers for the test programs (gcc)" ON)
set(SG_USE_TEST_PCH OFF)
if(SG_TEST_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT EMSCRIPTEN)
  set(SG_USE_TEST_PCH ON)
endif()
# ccache caches compiles that use a precompiled header only when told that its macros and time
# stamps are safe to take as they are.
function(sg_test_launcher target)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
                 CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endfunction()
# sg_test_pch(TARGET): makes TARGET's files use the shared precompiled GoogleTest header that
# matches its flags.
function(sg_test_pch target links)
  if(NOT SG_USE_TEST_PCH)
    return()
  endif()
  set(kind plain)
  if(sg_window IN_LIST links)
    set(kind window)
  endif()
  set(pch sg_test_pch_${kind})
  if(NOT TARGET ${pch})
    add_library(${pch} OBJECT ${CMAKE_SOURCE_DIR}/cmake/test_pch.cpp)
    target_link_libraries(${pch} PRIVATE GTest::gtest)
    if(kind STREQUAL "window")
      target_link_libraries(${pch} PRIVATE PkgConfig::SDL2)
    endif()
    target_precompile_headers(${pch} PRIVATE <gtest/gtest.h>)
    sg_test_settings(${pch})
    sg_test_launcher(${pch})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
  sg_test_launcher(${target})
endfunction()

# sg_test_program(NAME FOLDERS dir... LINKS target... [SOURCES file...]): the program tests_NAME of
# every *_test.cpp under tests/dir, linking the targets and every layer below them, registered as
# one ctest per test suite (tests_NAME.Suite).
set(SG_TEST_FOLDERS)
add_custom_target(stuntgame_tests)
function(sg_test_program name)
  cmake_parse_arguments(T "" "" "FOLDERS;LINKS;SOURCES" ${ARGN})
  set(sources ${T_SOURCES})
  foreach(folder ${T_FOLDERS})
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  set(program tests_${name})
  # What the program's files see (sg_tests_NAME, also for the layer probes): its own folders and
  # what it links.
  sg_test_root(${program} ${T_FOLDERS})
  add_library(sg_${program} INTERFACE)
  target_include_directories(sg_${program} INTERFACE ${SG_TEST_ROOT}/${program})
  target_link_libraries(sg_${program} INTERFACE ${T_LINKS} GTest::gtest)
  add_executable(${program} ${sources})
  add_dependencies(stuntgame_tests ${program})
  sg_layer_closure(links ${T_LINKS})
  target_link_libraries(${program} PRIVATE sg_${program} ${links} GTest::gtest_main)
  sg_test_settings(${program})
  sg_test_pch(${program} "${links}")
  if(EMSCRIPTEN)
    # One node process per program: a process per suite would compile the module each time.
    target_link_options(${program} PRIVATE ${SG_NODE_LINK})
    add_test(NAME ${program} COMMAND ${program} "--gtest_filter=-${SG_NODE_TEST_EXCLUDE}")
    set(SG_TEST_FOLDERS ${SG_TEST_FOLDERS} ${T_FOLDERS} PARENT_SCOPE)
    return()
  endif()
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.cmake)
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${program}> -D PREFIX=${program} -D OUT=${suites}
            -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/gtest_suites.cmake
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_include.cmake)
  file(WRITE ${include_file}
       "if(EXISTS [=[${suites}]=])\n  include([=[${suites}]=])\nelse()\n"
       "  add_test([=[${program}_NOT_BUILT]=] [=[${program}_NOT_BUILT]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  set(SG_TEST_FOLDERS ${SG_TEST_FOLDERS} ${T_FOLDERS} PARENT_SCOPE)
endfunction()

# Every folder that holds a *_test.cpp belongs to a program.
function(sg_check_test_folders)
  file(GLOB_RECURSE all_tests RELATIVE ${CMAKE_SOURCE_DIR}/tests CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
  foreach(test ${all_tests})
    set(found FALSE)
    foreach(folder ${SG_TEST_FOLDERS})
      string(FIND "${test}" "${folder}/" at)
      if(at EQUAL 0)
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "tests/${test} belongs to no test program: add its folder to a sg_test_program in CMakeLists.txt")
    endif()
  endforeach()
endfunction()
