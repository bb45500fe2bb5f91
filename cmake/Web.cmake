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
