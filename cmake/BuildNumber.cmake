# Run at build time: the build number the game's version label shows, counted in commits, with the
# short commit after it; "dev" where the source is not a git checkout.
execute_process(
  COMMAND git -C ${SOURCE_DIR} rev-list --count HEAD
  OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc1)
execute_process(
  COMMAND git -C ${SOURCE_DIR} rev-parse --short=7 HEAD
  OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc2)
if(rc1 EQUAL 0 AND rc2 EQUAL 0 AND NOT count STREQUAL "" AND NOT hash STREQUAL "")
  set(number "${count}.${hash}")
else()
  set(number "dev")
endif()
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT [[
// Generated at build time by cmake/BuildNumber.cmake.
namespace Tarn {
const char* BuiltBuildNumber() { return "@number@"; }
}  // namespace Tarn
]] @ONLY)
