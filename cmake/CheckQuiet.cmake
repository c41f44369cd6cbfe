# Runs a checker and fails when it fails or when what it prints matches FAIL_REGEX
# (default: anything at all). For checkers that report warnings yet exit with 0, such as
# desktop-file-validate and groff.
# Usage: cmake [-DFAIL_REGEX=<regex>] -P CheckQuiet.cmake -- <command> [<argument>...]

set(command "")
set(seenSeparator FALSE)
foreach(i RANGE 1 ${CMAKE_ARGC})
  if(i EQUAL CMAKE_ARGC)
    break()
  endif()
  if(seenSeparator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(seenSeparator TRUE)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "No command given after '--'")
endif()
if(NOT DEFINED FAIL_REGEX)
  set(FAIL_REGEX ".")
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(said "${out}${err}")
list(JOIN command " " shown)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "'${shown}' failed (${status}):\n${said}")
endif()
if(said MATCHES "${FAIL_REGEX}")
  message(FATAL_ERROR "'${shown}' reported problems:\n${said}")
endif()
