/*
 * Checks that the identifier chosen for a record leads back to that record alone, and that a list
 * of record indices becomes an "id:" query of such identifiers. The proof goes over the whole real
 * data set: an index of all names and identifiers is built first, then each record's identifier is
 * looked up in it.
 */
#include "data/IdListQuery.h"

#include "data/tests/RealDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

TEST(IdListQueryTest, EachRecordsIdentifierNamesItAloneInTheRealData)
{
    const TDataSets& records = RealDataSets();
    // Every value of the gene names and the identifier fields, lower case, to its records.
    std::map<std::string, std::set<int>> owners;
    for (int r = 0; r < static_cast<int>(records.size()); ++r) {
        for (TDataField field : {dfGeneNames, dfProteinIDs, dfUniprot_IDs, dfRefSeqPro_IDs, dfRefSeqmRNAIDs,
                                 dfENSEMBL_IDs, dfMGI_IDs}) {
            // A copy, so that lowering the case leaves the shared records untouched.
            for (std::string value : records[r].TextList(field)) {
                std::transform(value.begin(), value.end(), value.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                // A set, because one record may carry the same value in several fields.
                owners[value].insert(r);
            }
        }
    }
    for (int r = 0; r < static_cast<int>(records.size()); ++r) {
        std::string identifier = ListingIdentifier(records[r]);
        ASSERT_FALSE(identifier.empty()) << r;
        std::transform(identifier.begin(), identifier.end(), identifier.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // An identifier found in none of the fields yields an empty set here and fails too.
        EXPECT_EQ(owners[identifier], std::set<int>{r}) << identifier;
    }
    const std::vector<int> some{0, 2};
    EXPECT_EQ(IdListQuery(records, some), u"id:Q8CGP5," + AnsiToStr(ListingIdentifier(records[2])));
    EXPECT_EQ(IdListQuery(records, {}), u"");
}
