# loncalc.exe's version resource and application manifest (compiled by
# windres). The version comes from debian/changelog without the Debian
# revision, the copyright from LICENSE: each has one home.
enable_language(RC)
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^loncalc \\(([0-9]+)\\.([0-9]+)\\.([0-9]+)(-[^)]*)?\\)")
  message(FATAL_ERROR "debian/changelog: no version on its first line: ${changelog_head}")
endif()
set(LONCALC_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
set(LONCALC_VERSION_COMMAS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE LONCALC_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9]+ " "" LONCALC_AUTHORS "${LONCALC_COPYRIGHT}")
set(LONCALC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/resources/loncalc.exe.manifest)
configure_file(${CMAKE_SOURCE_DIR}/windows/package/loncalc.exe.manifest.in ${LONCALC_MANIFEST}
               @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/windows/package/loncalc.rc.in
               ${CMAKE_CURRENT_BINARY_DIR}/resources/loncalc.rc @ONLY)
target_sources(loncalc PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/resources/loncalc.rc)
# The resource compiler does not see the manifest as an input of its own.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/resources/loncalc.rc PROPERTIES
                            OBJECT_DEPENDS ${LONCALC_MANIFEST})
