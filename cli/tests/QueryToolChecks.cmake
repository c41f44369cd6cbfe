# Runs tavro-query (-DTOOL=<path>) with a table of command lines and checks the exit
# status, the number of output lines and what standard output and error say.

set(failures "")

# check(<name> <status> <lines or -> <stdout regex> <stderr regex> ARGS <arguments>...)
function(check name status lines outRegex errRegex)
  cmake_parse_arguments(C "" "" "ARGS" ${ARGN})
  execute_process(COMMAND "${TOOL}" ${C_ARGS}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(problems "")
  if(NOT rc STREQUAL status)
    string(APPEND problems " status ${rc} (expected ${status});")
  endif()
  if(NOT lines STREQUAL "-")
    string(REGEX MATCHALL "\n" breaks "${out}")
    list(LENGTH breaks count)
    if(NOT count EQUAL lines)
      string(APPEND problems " ${count} lines (expected ${lines});")
    endif()
  endif()
  if(NOT out MATCHES "${outRegex}")
    string(APPEND problems " stdout does not match '${outRegex}';")
  endif()
  if(NOT err MATCHES "${errRegex}")
    string(APPEND problems " stderr '${err}' does not match '${errRegex}';")
  endif()
  if(problems)
    set(failures "${failures}\n  ${name}:${problems}" PARENT_SCOPE)
  endif()
endfunction()

check(count 0 1 "^38\n$" "^$" ARGS --count "GTPase /rho")
check(motors 0 65 "^Index\tGene Names\tProtein Names\tDescriptions\tSize \\(aa\\)\tMol Weight \\(kDa\\)\tProtein Copy Number\tmRNA Copy Number\n" "^$"
      ARGS "myosin | kinesin | dynein")
check(words-form-one-query 0 1 "^13\n$" "^$" ARGS --count GTPase rho)
check(ids 0 1 "^1\n$" "^$" ARGS --ids --count P22752)
check(no-ids 0 1 "^0\n$" "^$" ARGS --count P22752)
check(all 0 1 "^5028\n$" "^$" ARGS --count)
# A query without keywords matches nothing; only no query at all lists everything.
check(no-keywords-bar 0 1 "^0\n$" "^$" ARGS --count "|")
check(no-keywords-quote 0 1 "^0\n$" "^$" ARGS --count "\"")
check(no-keywords-apostrophe 0 1 "^0\n$" "^$" ARGS --count "'")
check(no-keywords-quotes 0 1 "^0\n$" "^$" ARGS --count "\"\"")
check(no-keywords-listing 0 1 "^Index\tGene Names" "^$" ARGS "|")
check(descending 0 5 "^Index\tSize \\(aa\\)\n1\t665\n2\t626\n3\t596\n4\t588\n$" "^$"
      ARGS --fields "index, Size (aa)" --sort=1 --descending @lamin)
check(help 0 - "--count.*GTPase /rho -- Show all items" "^$" ARGS --help)
check(bad-option 2 0 "^$" "unknown option '--frobnicate'" ARGS --frobnicate GTPase)
check(bad-field 2 0 "^$" "unknown field 'bogus'" ARGS --fields "Index,bogus" GTPase)
check(bad-sort 2 0 "^$" "unknown field '33'" ARGS --sort 33 GTPase)
check(missing-value 2 0 "^$" "'--sort' needs a value" ARGS --sort)

# Field terms and identifier lists.
check(field-term 0 1 "^1\n$" "^$" ARGS --count uniprot:P22752)
check(numeric-terms 0 3 "^Index\tGene Names\n1\tActb\n2\tTubb5\n$" "^$"
      ARGS --fields "Index,Gene Names" "gene:ACTB,tubb5 length>300 /copies:NA")
check(bad-term 2 0 "^$" "^tavro-query: cannot read \"abc\" as a number in \"length>abc\"\n$" ARGS --count "length>abc")
check(help-terms 0 - "Field terms and numeric filters:.*kinase copies>100000" "^$" ARGS --help)
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/id-list.txt" "P22752\r\nActb, nosuch;Tubb5\tIPI00282848\nalso-missing\n")
check(id-list 0 5 "^Index\tGene Names\n1\tActb\n2\tHist1h2af\n3\tHist1h3b\n4\tTubb5\n$" "^nosuch\nalso-missing\n$"
      ARGS --fields "Index,Gene Names" --id-list "${CMAKE_CURRENT_BINARY_DIR}/id-list.txt")
check(id-list-and-query 0 1 "^1\n$" "^nosuch\nalso-missing\n$"
      ARGS --count --id-list "${CMAKE_CURRENT_BINARY_DIR}/id-list.txt" "gene:tubb5")
check(id-list-missing 1 0 "^$" "cannot open the list" ARGS --id-list "${CMAKE_CURRENT_BINARY_DIR}/no-such-list.txt")
check(id-list-no-value 2 0 "^$" "'--id-list' needs a value" ARGS --id-list)
execute_process(COMMAND "${TOOL}" --count --id-list -
                INPUT_FILE "${CMAKE_CURRENT_BINARY_DIR}/id-list.txt"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "4\n" OR NOT err STREQUAL "nosuch\nalso-missing\n")
  string(APPEND failures "\n  id-list-stdin: status ${rc}, stdout '${out}', stderr '${err}'")
endif()

if(failures)
  message(FATAL_ERROR "tavro-query checks failed:${failures}")
endif()
