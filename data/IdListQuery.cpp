/*
 * Builds an "id:" query text from record numbers, leaving out records that have no identifier.
 */
#include "data/IdListQuery.h"

#include "text/kpBasic.h"

std::string ListingIdentifier(const TDataSet& record)
{
    for (TDataField field : {dfUniprot_IDs, dfProteinIDs}) {
        const tArrayOfAnsiString& list = record.TextList(field);
        if (!list.empty() && !list[0].empty())
            return list[0];
    }
    return {};
}

std::u16string IdListQuery(const TDataSets& dataSets, std::span<const int> records)
{
    std::string query;
    for (int record : records) {
        const std::string identifier = ListingIdentifier(dataSets[record]);
        if (identifier.empty())
            continue;
        // An empty query marks the first identifier written, so a skipped record leaves no stray
        // comma: P1, none, P2 gives "id:P1,P2".
        query += query.empty() ? "id:" : ",";
        query += identifier;
    }
    return AnsiToStr(query);
}
