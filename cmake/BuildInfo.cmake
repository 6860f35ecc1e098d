# Run at build time: writes the version and build identity that --version prints.
execute_process(
  COMMAND git -C ${SOURCE_DIR} describe --always --dirty --abbrev=12
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR commit STREQUAL "")
  set(commit "unknown")
endif()
if(BUILD_TYPE STREQUAL "")
  set(BUILD_TYPE "default")
endif()
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT [[
// Generated at build time by cmake/BuildInfo.cmake.
namespace TarnCli {
const char* Version() { return "@VERSION@"; }
const char* BuildId() { return "@commit@, @BUILD_TYPE@"; }
}  // namespace TarnCli
]] @ONLY)
