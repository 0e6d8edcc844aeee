# The browser build (emcmake cmake -DSG_WEB_PREFIX=...): the same layers, built with Emscripten
# against the libraries scripts/web_deps.sh built from Debian's sources into SG_WEB_PREFIX, under
# the names the desktop build finds them by.
if(NOT SG_WEB_PREFIX)
  message(FATAL_ERROR "the browser build needs -DSG_WEB_PREFIX=DIR (scripts/web.sh sets it)")
endif()
# Every object is built with the code-generation flags its libraries were built with (threads for
# Android's UI thread, exceptions), which scripts/web_deps.sh leaves in the prefix;
# libc++ 13's gaps filled before every source (web/compat).
if(NOT EXISTS ${SG_WEB_PREFIX}/flags.txt)
  message(FATAL_ERROR "${SG_WEB_PREFIX}/flags.txt: not a prefix of scripts/web_deps.sh (run scripts/web.sh)")
endif()
file(STRINGS ${SG_WEB_PREFIX}/flags.txt SG_WEB_FLAGS LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SG_WEB_PREFIX}/flags.txt)
separate_arguments(SG_WEB_FLAGS UNIX_COMMAND "${SG_WEB_FLAGS}")
# libc++ 13 has only the experimental coroutines, which clang 14 warns it will drop.
add_compile_options(${SG_WEB_FLAGS} -include ${CMAKE_SOURCE_DIR}/web/compat/libcxx_compat.h
                    -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat ${SG_WEB_PREFIX}/include
                    ${SG_WEB_PREFIX}/include/SDL2)
# Every program links the page's layer (platform/web), and with it the save's copy to IndexedDB.
add_link_options(${SG_WEB_FLAGS} -sPTHREAD_POOL_SIZE=4 -sINITIAL_MEMORY=268435456 -sALLOW_MEMORY_GROWTH=1 -lidbfs.js
                 "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/save_store.js")

# Wasm exceptions: the landing pads' hand-over to the personality routine that clang 14's code
# expects (web/wasm_landing_pad.cpp), in every program in place of Emscripten's own; it learns when
# a catch clause takes an exception through a wrapped __cxa_begin_catch.
add_library(web_landing_pad OBJECT ${CMAKE_SOURCE_DIR}/web/wasm_landing_pad.cpp)
add_link_options(-Wl,--wrap=__cxa_begin_catch)
function(sg_web_link_landing_pad)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:web_landing_pad>)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL sg_web_link_landing_pad)

function(sg_web_lib name)
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
sg_web_lib(PkgConfig::BULLET ${SG_WEB_PREFIX}/lib/libbullet.a)
set(BULLET_INCLUDE_DIRS ${SG_WEB_PREFIX}/include)
sg_web_lib(SQLite::SQLite3 ${SG_WEB_PREFIX}/lib/libsqlite3.a)
sg_web_lib(PNG::PNG ${SG_WEB_PREFIX}/lib/libpng.a ${SG_WEB_PREFIX}/lib/libz.a)
sg_web_lib(PkgConfig::STB)
# WebGL 2 is GLES 3.0: Emscripten's own EGL and GL libraries.
sg_web_lib(PkgConfig::EGL -sFULL_ES3=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
sg_web_lib(PkgConfig::SDL2 ${SG_WEB_PREFIX}/lib/libSDL2_mixer.a ${SG_WEB_PREFIX}/lib/libSDL2.a)
sg_web_lib(nlohmann_json::nlohmann_json)
sg_web_lib(Threads::Threads)
sg_web_lib(GTest::gtest ${SG_WEB_PREFIX}/lib/libgtest.a)
sg_web_lib(GTest::gtest_main ${SG_WEB_PREFIX}/lib/libgtest_main.a)
set(CMAKE_DL_LIBS "")
# Programs run under node read and write the real file system (scripts, assets, saves).
set(SG_NODE_LINK -sNODERAWFS=1 -sEXIT_RUNTIME=1)
