# Settings of the browser build (emscripten, WebGL 2). Included by the top-level CMakeLists when
# the emscripten toolchain is in use.
set(ACEQUIA_STB_DIR /usr/include/stb CACHE PATH "Folder holding stb's headers (libstb-dev)")
set(ACEQUIA_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${ACEQUIA_WEB_INCLUDE})
if(NOT EXISTS ${ACEQUIA_WEB_INCLUDE}/stb)
  file(CREATE_LINK ${ACEQUIA_STB_DIR} ${ACEQUIA_WEB_INCLUDE}/stb SYMBOLIC)
endif()
include_directories(SYSTEM ${ACEQUIA_WEB_INCLUDE})
# A malformed level must fail only its own load, as on the desktop, so exceptions are caught.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The test suite in the browser build (preset web-tests): GoogleTest from Debian's sources built
# for wasm, every test program run under Node with the real file system.
if(ACEQUIA_TESTS)
  set(ACEQUIA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (googletest package)")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${ACEQUIA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_link_options(-sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sTOTAL_STACK=1048576)
  set(CMAKE_CROSSCOMPILING_EMULATOR "node;--no-experimental-fetch;--stack-size=8192" CACHE STRING "" FORCE)
endif()
