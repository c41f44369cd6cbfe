// Any query (UTF-16 code units from the input's byte pairs) over the real records.
#include "data/DataSetParser.h"
#include "data/Query.h"
#include "data/ResultList.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const TDataSets& Records()
{
    static const TDataSets records = [] {
        TDataSets r;
        std::ifstream in(TAVRO_DATA_DIR "/TavroDataSet.txt", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ParseDataSetText(text, r);
        return r;
    }();
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TSearchTexts texts(Records());
    std::u16string query;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        query.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    if (size % 2)
        query.push_back(char16_t(data[size - 1])); // a lone byte as a Latin-1 character
    const std::u16string normal = NormalizeQuery(query);
    if (normal.empty())
        return 0;
    const TParsedQuery parsed = ParseQuery(normal);
    for (bool ids : {false, true})
        (void)MatchRecords(texts, parsed.Groups, ids);
    return 0;
}
