# `cmake --install`: the game and the tools, the content they read, and the engine and framework
# libraries with their headers, as a CMake package (find_package(Tarn), targets Tarn::*) and a
# pkg-config file (tarn.pc).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS tarn tarn-bundle tarn-devserver tarn-ramp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The content an installed program finds beside itself (<prefix>/share/tarn/content).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarn/content
  PATTERN "Sound" EXCLUDE)
install(DIRECTORY ${TARN_BUILD_CONTENT_DIR}/Sound DESTINATION ${CMAKE_INSTALL_DATADIR}/tarn/content)
# The content files' JSON Schemas, for editors (index.json says which files each is for).
install(DIRECTORY ${TARN_BUILD_SCHEMA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarn/schemas)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/tarn-schema/check-content.py DESTINATION ${CMAKE_INSTALL_DATADIR}/tarn/schemas)

set(tarn_package_libraries)
foreach(module ${tarn_engine_modules})
  list(APPEND tarn_package_libraries engine_${module})
endforeach()
foreach(module ${tarn_framework_modules})
  list(APPEND tarn_package_libraries qv_${module})
endforeach()

# One target for each layer, for a program that wants all of it.
add_library(tarn_engine INTERFACE)
add_library(tarn_framework INTERFACE)
foreach(lib ${tarn_package_libraries})
  if(lib MATCHES "^engine_")
    target_link_libraries(tarn_engine INTERFACE ${lib})
  else()
    target_link_libraries(tarn_framework INTERFACE ${lib})
  endif()
endforeach()
target_link_libraries(tarn_framework INTERFACE tarn_engine)
set_target_properties(tarn_engine PROPERTIES EXPORT_NAME Engine)
set_target_properties(tarn_framework PROPERTIES EXPORT_NAME Framework)

install(TARGETS ${tarn_package_libraries} tarn_engine tarn_framework EXPORT TarnTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
foreach(layer engine framework)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${layer}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarn/${layer}
    FILES_MATCHING PATTERN "*.h" PATTERN "web" EXCLUDE)
endforeach()

set(tarn_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tarn)
install(EXPORT TarnTargets NAMESPACE Tarn:: DESTINATION ${tarn_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TarnConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TarnConfig.cmake INSTALL_DESTINATION ${tarn_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TarnConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TarnConfig.cmake ${PROJECT_BINARY_DIR}/TarnConfigVersion.cmake
  DESTINATION ${tarn_cmake_dir})

# pkg-config: static libraries, so the ones that use others come first.
set(tarn_pc_libs)
list(REVERSE tarn_package_libraries)
foreach(lib ${tarn_package_libraries})
  string(APPEND tarn_pc_libs " -l$<TARGET_FILE_BASE_NAME:${lib}>")
endforeach()
set(tarn_pc_up)
string(REGEX MATCHALL "[^/]+" tarn_pc_parts "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
foreach(part ${tarn_pc_parts})
  string(APPEND tarn_pc_up "/..")
endforeach()
# The library names are known only at generation time (their file names carry the project's prefix).
configure_file(${PROJECT_SOURCE_DIR}/cmake/tarn.pc.in ${PROJECT_BINARY_DIR}/tarn.pc.in @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/tarn.pc INPUT ${PROJECT_BINARY_DIR}/tarn.pc.in)
install(FILES ${PROJECT_BINARY_DIR}/tarn.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
