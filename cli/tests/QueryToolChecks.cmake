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
# The protein averages are the study's own: the default listing starts with its smallest
# copy numbers, and Rab3d's half-life is the published 2,272.12 h.
check(default-order 0 5029 "^Gene Names\tProtein Copy Number\nSynj1\t56\\.7\nAtr\t61\\.4\nVps41\t75\\.6\n" "^$"
      ARGS --fields "Gene Names,Protein Copy Number")
check(study-average 0 2 "^Gene Names\tProtein Half Life\nRab3d\t2272\\.1\n$" "^$"
      ARGS --fields "Gene Names,Protein Half Life" Rab3d)
# Formats and raw values.
check(raw-tsv 0 2 "^Gene Names\tProtein Half Life\tTranslation Rate\nRab3d;Rab3a;Rab3c\t2272\\.12\t\n$" "^$"
      ARGS --raw --fields "Gene Names,Protein Half Life,Translation Rate" Rab3d)
# execute_process drops the CRs of CSV; csv-line-ends below reads the bytes.
check(csv-shown 0 - "^Index,Size \\(aa\\),Gene Names\n1,\"35,213\",Ttn\n2,\"8,799\",Syne1\n" "^$"
      ARGS --format csv --fields "Index,Size (aa),Gene Names" --sort 1 --descending)
check(csv-raw 0 5029 "^Index,Size \\(aa\\),Gene Names\n1,35213,Ttn;RP23-82M15\\.1-018\n2,8799,Syne1\n" "^$"
      ARGS --format=CSV --raw --fields "Index,Size (aa),Gene Names" --sort 1 --descending)
check(json 0 3 "^\\[\n  {\"Gene Names\": \\[\"Rab3d\", \"Rab3a\", \"Rab3c\"\\], \"Protein Half Life\": 2272\\.12, \"Translation Rate\": null}\n\\]\n$" "^$"
      ARGS --format json --fields "Gene Names,Protein Half Life,Translation Rate" Rab3d)
check(all-fields 0 2 "^Index\tSize \\(aa\\)\tProtein IDs\t.*\tTranslation Rate\tProtein per mRNA\tHalf-life ratio\n1\t" "^$"
      ARGS --ids --raw --fields all P22752)
check(bad-format 2 0 "^$" "unknown format 'xml'" ARGS --format xml GTPase)
check(raw-value 2 0 "^$" "'--raw' takes no value" ARGS --raw=1 GTPase)
set(csv_file "${CMAKE_CURRENT_BINARY_DIR}/tavro-query-check.csv")
execute_process(COMMAND "${TOOL}" --format csv --fields "Index,Size (aa)" --sort 1 --descending @lamin
                OUTPUT_FILE "${csv_file}")
file(READ "${csv_file}" csv_bytes HEX)
file(REMOVE "${csv_file}")
# "Index,Size (aa)" CR LF "1,665" CR LF ...
if(NOT csv_bytes MATCHES "^496e6465782c53697a6520286161290d0a312c3636350d0a")
  string(APPEND failures "\n  csv-line-ends: ${csv_bytes}")
endif()

check(help 0 - "--count.*GTPase /rho -- Show all items" "^$" ARGS --help)
check(bad-option 2 0 "^$" "unknown option '--frobnicate'" ARGS --frobnicate GTPase)
check(bad-field 2 0 "^$" "unknown field 'bogus'" ARGS --fields "Index,bogus" GTPase)
check(bad-sort 2 0 "^$" "unknown field '35'" ARGS --sort 35 GTPase)
check(bad-second-sort 2 0 "^$" "unknown field 'nosuch'" ARGS --sort "gene,nosuch" GTPase)
# Sorted by name, then that order again by length: the last field decides.
check(sort-in-turn 0 5 "^Size \\(aa\\)\tGene Names\n588\tLmnb1\n596\tLmnb2\n626\tLbr\n665\tLmna\n$" "^$"
      ARGS --sort "Gene Names,1" --fields "1,gene" @lamin)
check(stats 0 3 "^field\tn\tmedian\tgeometric mean\tmin\tmax\tp10\tp25\tp75\tp90\nmRNA Copy Number\t4309\t17.39\t[0-9.]+\t1.03\t3229.54\t[0-9.\t]+\nSize \\(aa\\)\t5028\t432\t" "^$"
      ARGS --stats "mRNA Copy Number,1")
check(stats-of-a-search 0 2 "\nmRNA Copy Number\t244\t14.31\t" "^$" ARGS --stats "mRNA Copy Number" kinase)
check(stats-of-nothing 0 2 "\nmRNA Copy Number\t0\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\n$" "^$" ARGS --stats "mRNA Copy Number" zzzzqqq)
check(corr 0 2 "^n\tpearson log10\tspearman\n4309\t0.62[0-9]*\t0.60[0-9]*\n$" "^$"
      ARGS --corr "Protein Copy Number,mRNA Copy Number")
check(corr-needs-two 2 0 "^$" "'--corr' needs two fields" ARGS --corr "Protein Copy Number")
check(stats-of-text 2 0 "^$" "'Gene Names' holds no numbers" ARGS --stats "Gene Names")
check(missing-value 2 0 "^$" "'--sort' needs a value" ARGS --sort)
# The query language's aliases name fields too; "refseq" and "id" stand for several.
check(alias-sort 0 5 "^Gene Names\tProtein Half Life\nLmnb1\t114\\.2\nLmna\t89\\.5\n" "^$"
      ARGS --sort halflife --descending --fields " Gene ,HALFLIFE" @lamin)
check(alias-fields 0 2 "^Gene Names\tProtein Copy Number\tProtein Half Life\nRab3d\t1725\\.6\t2272\\.1\n$" "^$"
      ARGS --fields gene,copies,halflife Rab3d)
check(alias-stats 0 3 "^field\tn\tmedian\tgeometric mean\tmin\tmax\tp10\tp25\tp75\tp90\nProtein Half Life\t5028\t47.905\t[0-9.]+\t0.49\t5763.7\t[0-9.\t]+\nmRNA Half Life\t4658\t9.925\t" "^$"
      ARGS --stats halflife,mrnahalflife)
check(alias-corr 0 2 "^n\tpearson log10\tspearman\n4309\t0.62[0-9]*\t0.60[0-9]*\n$" "^$"
      ARGS --corr copies,mrna "")
check(alias-of-several 2 0 "^$" "alias 'refseq' stands for several fields \\(7 RefSeq Pro IDs, 8 RefSeq mRNA IDs\\)"
      ARGS --fields gene,refseq Rab3d)
check(unknown-name 2 0 "^$" "unknown field 'halflive': give a number from 0 to 34, a title or one of the aliases gene, .*, halflife,"
      ARGS --sort halflive Rab3d)
check(alias-of-text 2 0 "^$" "'gene' holds no numbers" ARGS --corr gene,copies)
# At most 10 significant digits; --raw every digit that reads back the same.
check(stats-digits 0 2 "\nProtein per mRNA\t4309\t2695.643657\t2308.243193\t1.131303839\t4187676.348\t210.9059718\t693.2206235\t8648.887133\t19226.24507\n$" "^$"
      ARGS --stats permrna)
check(stats-raw 0 2 "\nProtein per mRNA\t4309\t2695.643656716418\t" "^$" ARGS --raw --stats permrna)
check(fit 0 7 "^term\tcoefficient\tstandard error\nintercept\t1.13[0-9]*\t0.014[0-9]*\nlog10\\(mRNA Copy Number\\)\t0.98[0-9]*\t0.0081[0-9]*\nlog10\\(Translation Rate\\)\t1.10[0-9]*\t0.0055[0-9]*\nn\t4247\nR²\t0.9408[0-9]*\nadjusted R²\t0.9408[0-9]*\n$" "^$"
      ARGS --fit copies~mrna+translation "")
check(fit-one 0 6 "\nn\t4309\nR²\t0.388[0-9]*\n" "^$" ARGS --fit "Protein Copy Number ~ mrna" "")
check(fit-linear 0 6 "^term\tcoefficient\tstandard error\nintercept\t[-0-9.]+\t[0-9.]+\nmRNA Half Life\t[-0-9.]+\t[0-9.]+\nn\t4658\n" "^$"
      ARGS --fit-linear halflife~mrnahalflife "")
check(fit-bad-formula 2 0 "^$" "option '--fit': a formula is one field, \"~\"" ARGS --fit copies+mrna kinase)
check(fit-text-field 2 0 "^$" "option '--fit-linear': field 'gene' holds no numbers" ARGS --fit-linear copies~gene kinase)
check(fit-twice 2 0 "^$" "field 'mRNA Copy Number' appears twice" ARGS --fit copies~mrna+mrna kinase)
check(fit-too-few 1 0 "^$" "^tavro-query: cannot fit: 4 rows for 4 terms; at least 5 are needed\n$"
      ARGS --fit copies~mrna+translation+halflife @lamin)
check(help-fit 0 - "--fit Y~X1\\+X2.*--fit-linear F" "^$" ARGS --help)
check(help-fields 0 - "\n  31  Protein Half Life      halflife       as 20, else mean of 18 and 19\n" "^$" ARGS --help)

# Field terms and identifier lists.
check(field-term 0 1 "^1\n$" "^$" ARGS --count uniprot:P22752)
check(numeric-terms 0 3 "^Index\tGene Names\n1\tActb\n2\tTubb5\n$" "^$"
      ARGS --fields "Index,Gene Names" "gene:ACTB,tubb5 length>300 /copies:NA")
check(bad-term 2 0 "^$" "^tavro-query: cannot read \"abc\" as a number in \"length>abc\"\n$" ARGS --count "length>abc")
check(two-signs 2 0 "^$" "^tavro-query: cannot read \"\\+-5\" as a number in \"length>\\+-5\"\n$" ARGS --count "length>+-5")
check(percentiles 0 1 "^30\n$" "^$" ARGS --count "halflife>p90 mrnahalflife<p10")
check(median 0 1 "^2514\n$" "^$" ARGS --count "halflife>median")
check(derived-term 0 1 "^[1-9][0-9]*\n$" "^$" ARGS --count "permrna>10000 hlratio<1")
check(go-term 0 1 "^25\n$" "^$" ARGS --count "go:0006099")
check(go-term-combined 0 1 "^17\n$" "^$" ARGS --count "go:GO:0006099 halflife>100")
# Valid queries that list nothing say why on standard error; the status stays 0.
check(hint-alias 0 1 "^0\n$" "^tavro-query: No field \"halfife\"; did you mean halflife\\?\n$" ARGS --count "halfife>100")
check(hint-blank 0 1 "^0\n$" "^tavro-query: write halflife>100 without blanks\n$" ARGS --count halflife ">" 100)
check(hint-range 0 1 "^0\n$" "^tavro-query: copies:5..1 holds no value; did you mean 1..5\\?\n$" ARGS --count "copies:5..1")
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
# A NUL separates entries; a folder, an endless or an oversized list is refused.
execute_process(COMMAND sh -c "printf 'Actb\\n\\0Rab3d\\n' | \"$0\" --count --id-list -" "${TOOL}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "2\n" OR NOT err STREQUAL "")
  string(APPEND failures "\n  id-list-nul: status ${rc}, stdout '${out}', stderr '${err}'")
endif()
check(id-list-folder 1 0 "^$" "^tavro-query: cannot read the list '.*': Is a directory\n$"
      ARGS --count --id-list "${CMAKE_CURRENT_BINARY_DIR}")
check(id-list-endless 1 0 "^$" "^tavro-query: the list '/dev/zero' is longer than 64 MiB\n$"
      ARGS --count --id-list /dev/zero)

# The gene ontology: enriched terms by p, groups by median, its columns beside the fields.
check(enrich 0 - "^go_id\tname\tk\tK\tn\tN\tfold\tp\tq\nGO:0016310\tphosphorylation\t207\t288\t272\t4674\t[0-9.]+\t4\\.[0-9]+e-231\t" "^$"
      ARGS --enrich BP kinase)
check(enrich-none 0 1 "^go_id\tname\tk\tK\tn\tN\tfold\tp\tq\n$" "^$" ARGS --enrich cc nosuchword)
check(groups 0 - "^go_id\tname\tn\tmedian\tp\tq\nGO:0006635\tfatty acid beta-oxidation\t32\t213\\.745\t" "^$"
      ARGS --groups halflife "")
check(groups-text-field 2 0 "^$" "field 'name' holds no numbers" ARGS --groups name kinase)
check(enrich-bad-ontology 2 0 "^$" "unknown ontology 'xx' \\(give bp, mf or cc\\)" ARGS --enrich xx kinase)
check(go-columns 0 2 "^Gene Names\tHuman Gene\tGO Terms\nActb\tACTB\tGO:0000079;GO:0001738;" "^$"
      ARGS --fields "Gene Names,human gene,GO Terms" "@actb^")
check(go-columns-unmapped 0 2 "\nAU042671\t\t\n$" "^$" ARGS --fields "Gene Names,Human Gene,GO Terms" "@au042671^")

# Output that cannot be written is a failure, whatever was asked for.
foreach(args "--count;kinase" "--help" "kinase")
  execute_process(COMMAND "${TOOL}" ${args} OUTPUT_FILE /dev/full RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "cannot write the output")
    string(APPEND failures "\n  full-disk ${args}: status ${rc}, stderr '${err}'")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "tavro-query checks failed:${failures}")
endif()
