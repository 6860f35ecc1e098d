# Every header of the project is included under the prefix "tarn/" ("tarn/engine/core/Runtime.h"),
# in the tree as in an install, so that a folder of an outside project (its own "engine/...") can
# never shadow ours. In the tree the prefix is a folder of the build whose entries link to the
# source folders.
set(TARN_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${TARN_INCLUDE_ROOT}/tarn)
foreach(folder engine framework game app tools tests bench)
  if(IS_SYMLINK ${TARN_INCLUDE_ROOT}/tarn/${folder})
    file(REMOVE ${TARN_INCLUDE_ROOT}/tarn/${folder})
  endif()
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${TARN_INCLUDE_ROOT}/tarn/${folder} SYMBOLIC)
endforeach()

# One library per source folder. Sources are globbed so that adding a file needs no CMake edit.
# A module's web/ folder holds its browser backends and is compiled only for the browser; the files
# named in DESKTOP_ONLY (relative to the module) are the desktop backends they replace.
function(tarn_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;INCLUDES;DESKTOP_ONLY" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(EMSCRIPTEN)
    foreach(file ${ARG_DESKTOP_ONLY})
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
  else()
    list(FILTER sources EXCLUDE REGEX "/web/[^/]*$")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    # The archive's file carries the project's name (libtarn_engine_core.a); the exported target
    # keeps the module's (Tarn::engine_core).
    if(NOT name MATCHES "^tarn_")
      set_target_properties(${name} PROPERTIES OUTPUT_NAME tarn_${name})
    endif()
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${TARN_INCLUDE_ROOT}>)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    # The headers need C++20; a program that links the library gets at least that.
    target_compile_features(${name} PUBLIC cxx_std_20)
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(ARG_INCLUDES)
      target_include_directories(${name} SYSTEM PUBLIC ${ARG_INCLUDES})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE $<BUILD_INTERFACE:${TARN_INCLUDE_ROOT}>)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_compile_features(${name} INTERFACE cxx_std_20)
    if(ARG_INCLUDES)
      target_include_directories(${name} SYSTEM INTERFACE ${ARG_INCLUDES})
    endif()
  endif()
endfunction()

# One GoogleTest executable per test folder; every *.cpp in it is part of it.
function(tarn_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/web/[^/]*$")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TARN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TARN_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TARN_BUILD_CONTENT_DIR="${TARN_BUILD_CONTENT_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
