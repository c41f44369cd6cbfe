// Any byte string as a data-set text: a clean error or a table, never a crash.
#include "data/DataSetParser.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TDataSets records;
    try {
        ParseDataSetText(std::string_view(reinterpret_cast<const char*>(data), size), records);
    } catch (const std::exception&) {
    }
    return 0;
}
