# Debian's emscripten toolchain, found where the emscripten package installs it.
set(TARN_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")
include(${TARN_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
