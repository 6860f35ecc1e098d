# The browser build (WebAssembly with Debian's emscripten). Configure with
#   cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/WebToolchain.cmake
# (`make web` does this). No SDL, libcurl, OpenSSL, zlib or SQLite here: their jobs are done by the
# browser backends in the modules' web/ folders and by our own codec. The header-only libraries
# come from the same Debian packages as on the desktop.

set(TARN_WEB ON)
set(TARN_BENCH OFF CACHE BOOL "" FORCE)

# The modules built for the browser, in dependency order.
set(TARN_WEB_ENGINE_MODULES rx core task codec platform net bundle services content input physics anim render ui audio)
set(TARN_WEB_FRAMEWORK_MODULES core assets network devtools)

# emscripten's linker runs its JavaScript optimiser with node; Debian's node finds the optimiser's
# modules only through NODE_PATH.
set(TARN_WEB_NODE_PATH /usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${TARN_WEB_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${TARN_WEB_NODE_PATH})
find_program(TARN_NODE node REQUIRED)

# C++ exceptions are part of the engine's error handling (CipherError, GzipError, ...); the
# browser's own exception handling is smaller and faster than emulating it in JavaScript.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Only a few headers of /usr/include are wanted: putting /usr/include itself on the include path
# would mix the host's C library headers into the browser's. Each library's folder (or file) is
# linked into one folder of our own.
set(tarn_web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${tarn_web_include})
foreach(entry nlohmann rapidjson glm fmt dtl stb xxhash.h)
  if(NOT EXISTS /usr/include/${entry})
    message(FATAL_ERROR "The browser build needs /usr/include/${entry} (run scripts/setup)")
  endif()
  if(NOT EXISTS ${tarn_web_include}/${entry})
    file(CREATE_LINK /usr/include/${entry} ${tarn_web_include}/${entry} SYMBOLIC)
  endif()
endforeach()
# What the browser's C++ library lacks (see the files' comments).
include_directories(SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web-include)
set(STB_INCLUDE_DIR ${tarn_web_include}/stb)
set(DTL_INCLUDE_DIR ${tarn_web_include})
set(RAPIDJSON_INCLUDE_DIR ${tarn_web_include})
set(GLM_INCLUDE_DIR ${tarn_web_include})

# The desktop's package targets under the same names, so module CMakeLists need no second list.
function(tarn_web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;DEFINES;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
  endif()
  if(ARG_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
  endif()
  if(ARG_LINK)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_OPTIONS "${ARG_LINK}")
  endif()
endfunction()
tarn_web_target(Threads::Threads)
tarn_web_target(nlohmann_json::nlohmann_json INCLUDES ${tarn_web_include})
tarn_web_target(PkgConfig::FMT INCLUDES ${tarn_web_include} DEFINES FMT_HEADER_ONLY)
tarn_web_target(PkgConfig::XXHASH INCLUDES ${tarn_web_include} DEFINES XXH_INLINE_ALL)
# Done by the browser or by our own code; empty so that the modules' dependency lists still read.
foreach(name SDL2 EGL CURL SQLITE ZLIB CRYPTO IMGUI HTTPLIB VORBISFILE)
  tarn_web_target(PkgConfig::${name})
endforeach()
tarn_web_target(PkgConfig::GLES LINK "-sMAX_WEBGL_VERSION=2;-sMIN_WEBGL_VERSION=2")

# The browser backends (EM_JS) allocate the strings they hand to C++.
add_link_options("-sEXPORTED_FUNCTIONS=_main,_malloc,_free")

# The game's sounds are synthesised by a desktop tool (it encodes with libvorbis); the browser build
# takes them from the desktop build folder, which scripts/web-build brings up to date first.
set(TARN_HOST_BUILD_DIR ${PROJECT_SOURCE_DIR}/build CACHE PATH "Desktop build folder that holds the generated sounds")
