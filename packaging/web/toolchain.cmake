# The web build: emscripten (configured by emscripten.config beside this file) with the
# libraries scripts/build-web-libs built, whose list it wrote to QUILLON_WEB_LIBS.
set(ENV{EM_CONFIG} "${CMAKE_CURRENT_LIST_DIR}/emscripten.config")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT QUILLON_WEB_LIBS)
  set(QUILLON_WEB_LIBS "$ENV{QUILLON_WEB_LIBS}")
endif()
include("${QUILLON_WEB_LIBS}")
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLON_WEB_LIBS)

# libc++ from the same LLVM release as the compiler, in place of emscripten's older one. Built
# without exceptions: a throw ends the program (src/web/no_exceptions.cpp), as it does in
# emscripten's default build, where exceptions cannot be caught.
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ -isystem ${QUILLON_WEB_CXX}/include/c++/v1")
set(link_dirs "")
foreach(p IN LISTS QUILLON_WEB_PREFIXES)
  string(APPEND link_dirs " -L${p}/lib")
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-nostdlib++ ${QUILLON_WEB_CXX}/lib/libc++.a ${QUILLON_WEB_CXX}/lib/libc++abi.a${link_dirs}")

list(APPEND CMAKE_PREFIX_PATH ${QUILLON_WEB_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
# pkg-config sees the web libraries only, never the machine's.
set(pc_dirs "")
foreach(p IN LISTS QUILLON_WEB_PREFIXES)
  list(APPEND pc_dirs "${p}/lib/pkgconfig" "${p}/share/pkgconfig")
endforeach()
string(REPLACE ";" ":" pc_dirs "${pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
# What this libc++ lacks of the standard library the program uses.
string(APPEND CMAKE_CXX_FLAGS_INIT
       " -include ${CMAKE_CURRENT_LIST_DIR}/../../src/web/compat/charconv_float.hpp")
