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
check(stats 0 3 "^field\tn\tmedian\tgeometric mean\tmin\tmax\nmRNA Copy Number\t4309\t17.39\t[0-9.]+\t1.03\t3229.54\nSize \\(aa\\)\t5028\t432\t" "^$"
      ARGS --stats "mRNA Copy Number,1")
check(stats-of-a-search 0 2 "\nmRNA Copy Number\t244\t14.31\t" "^$" ARGS --stats "mRNA Copy Number" kinase)
check(stats-of-nothing 0 2 "\nmRNA Copy Number\t0\tNA\tNA\tNA\tNA\n$" "^$" ARGS --stats "mRNA Copy Number" zzzzqqq)
check(corr 0 2 "^n\tpearson log10\tspearman\n4309\t0.62[0-9]*\t0.60[0-9]*\n$" "^$"
      ARGS --corr "Protein Copy Number,mRNA Copy Number")
check(corr-needs-two 2 0 "^$" "'--corr' needs two fields" ARGS --corr "Protein Copy Number")
check(stats-of-text 2 0 "^$" "'Gene Names' holds no numbers" ARGS --stats "Gene Names")
check(missing-value 2 0 "^$" "'--sort' needs a value" ARGS --sort)

if(failures)
  message(FATAL_ERROR "tavro-query checks failed:${failures}")
endif()
