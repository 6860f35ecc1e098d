# `cmake --install`: the game and the tools, the content they read, the game's desktop entry and
# icon, man pages, and the engine and framework libraries with their headers, as a CMake package
# (find_package(Tarn), targets Tarn::*) and a pkg-config file (tarn.pc). `cmake --install build
# --strip` leaves the programs' debugging symbols out (docs/package.md).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS tarn tarn-bundle tarn-devserver tarn-ramp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages made from each program's --help and --version at build time (help2man, from
# scripts/setup); a build without help2man installs none and says so once.
find_program(TARN_HELP2MAN help2man)
set(tarn_man_dir ${PROJECT_BINARY_DIR}/share/man/man1)
set(tarn_man_pages)
if(TARN_HELP2MAN)
  foreach(entry "tarn|play the Tarn stage game, in a window or headless"
                "tarn-bundle|build and inspect Tarn asset bundles and their custom manifest"
                "tarn-devserver|Tarn's development game server and asset server, on the loopback interface"
                "tarn-ramp|paint a Tarn ramp texture from a list of colour stops")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 program)
    list(GET entry 1 summary)
    set(page ${tarn_man_dir}/${program}.1)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${tarn_man_dir}
      COMMAND ${TARN_HELP2MAN} --no-info --section=1 --name=${summary} --output=${page} $<TARGET_FILE:${program}>
      DEPENDS ${program}
      COMMENT "Writing the man page of ${program}"
      VERBATIM)
    list(APPEND tarn_man_pages ${page})
  endforeach()
  add_custom_target(tarn_man_pages ALL DEPENDS ${tarn_man_pages})
  install(FILES ${tarn_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no man pages (scripts/setup installs it)")
endif()

# The game in the desktop's menus.
install(FILES ${PROJECT_SOURCE_DIR}/app/desktop/tarn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Its icon is the browser build's (tarn-webicons paints the logo's emblem at build time).
foreach(size 192 512)
  install(FILES ${PROJECT_BINARY_DIR}/share/tarn/web/icon-${size}.png RENAME tarn.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The content an installed program finds beside itself (<prefix>/share/tarn/content). The level
# designer's notes are documentation, not content.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarn/content
  PATTERN "Sound" EXCLUDE PATTERN "LEVELS.md" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/content/LEVELS.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarn)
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

# --strip strips programs only; the archives' debugging sections go as well (their symbols stay,
# a program still links against them).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB tarn_archives \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libtarn_*.a\")
    foreach(archive \${tarn_archives})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug \${archive} RESULT_VARIABLE tarn_strip_status)
      if(NOT tarn_strip_status EQUAL 0)
        message(WARNING \"could not strip \${archive}\")
      endif()
    endforeach()
  endif()")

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
