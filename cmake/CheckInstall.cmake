# Installs the build into a scratch prefix and checks that exactly the EXPECTED files
# (relative to the prefix, separated by "|") arrive there; with APPSTREAMCLI set, also
# validates the installed tree, which checks that the metainfo finds its desktop entry.
# Usage: cmake -DBUILD_DIR=<dir> -DPREFIX=<dir> -DEXPECTED=<a|b|...> [-DAPPSTREAMCLI=<path>]
#              -P CheckInstall.cmake

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES FALSE RELATIVE "${PREFIX}" "${PREFIX}/*")
string(REPLACE "|" ";" expected "${EXPECTED}")
list(SORT installed)
list(SORT expected)
set(unexpected ${installed})
list(REMOVE_ITEM unexpected ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
if(unexpected OR missing)
  list(JOIN unexpected "\n  " unexpected)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "The installed files differ from the expected ones.\n"
                      "Not expected:\n  ${unexpected}\nMissing:\n  ${missing}")
endif()

if(APPSTREAMCLI)
  execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net --strict "${PREFIX}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate-tree failed (${status}):\n${out}${err}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
