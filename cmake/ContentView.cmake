# The build folder's content folder, laid out as an install lays it out (share/tarn/content), so that
# a program finds it beside itself in either: each entry of the source tree's content/ is linked in,
# and the files the build generates (the sounds) are written there, never into the source tree.
set(TARN_BUILD_CONTENT_DIR ${PROJECT_BINARY_DIR}/share/tarn/content)
file(MAKE_DIRECTORY ${TARN_BUILD_CONTENT_DIR})
file(GLOB content_entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/content
  ${PROJECT_SOURCE_DIR}/content/*)
# Sound is generated (an older build may have left one in the source tree).
list(REMOVE_ITEM content_entries Sound)
foreach(entry ${content_entries})
  if(NOT IS_SYMLINK ${TARN_BUILD_CONTENT_DIR}/${entry})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/content/${entry} ${TARN_BUILD_CONTENT_DIR}/${entry} SYMBOLIC)
  endif()
endforeach()
if(EMSCRIPTEN AND NOT IS_SYMLINK ${TARN_BUILD_CONTENT_DIR}/Sound)
  file(CREATE_LINK ${TARN_HOST_BUILD_DIR}/share/tarn/content/Sound ${TARN_BUILD_CONTENT_DIR}/Sound SYMBOLIC)
endif()
