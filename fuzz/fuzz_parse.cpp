// Any byte string as a data-set text: a clean error or a table, never a crash. A table
// holds only trimmed, non-empty list values and finite numbers; a cell that is a plain
// decimal number converts to the value the C library reads from it.
#include "data/DataSetParser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace
{

[[noreturn]] void Fail(const char* what, std::string_view text)
{
    // The view need not end in a zero byte, so the precision bounds the read; it is capped at 200
    // before the cast to int.
    std::fprintf(stderr, "fuzz_parse: %s: '%.*s'\n", what, int(std::min<std::size_t>(text.size(), 200)),
                 text.data());
    std::abort();
}

bool IsBlank(char c)
{
    // Without the cast, a platform with signed char would take bytes from 128 up as negative, and
    // so as blank.
    return static_cast<unsigned char>(c) <= 32;
}

void CheckRecords(const TDataSets& records)
{
    for (const TDataSet& record : records) {
        for (const tArrayOfAnsiString& list : record.TextLists) {
            for (const std::string& value : list) {
                // The emptiness test comes first because front() and back() need at least one
                // character.
                if (value.empty() || IsBlank(value.front()) || IsBlank(value.back()))
                    Fail("list value empty or not trimmed", value);
                if (value.find_first_of(";\t\r") != std::string::npos)
                    Fail("list value holds a separator", value);
            }
        }
        for (double value : record.Values)
            if (!std::isfinite(value))
                Fail("number not finite", {});
    }
}

// Accepts ASCII digits with at most one point and at least one digit: "12", "12." and ".5" pass,
// "." has no digit, and "1.2.3" stops at the second point with i = 3 of 5. Signs, exponents and
// blanks are refused, as are cells of 40 characters or more.
bool IsPlainDecimal(std::string_view cell)
{
    std::size_t i = 0, digits = 0;
    while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9')
        ++i, ++digits;
    if (i < cell.size() && cell[i] == '.') {
        ++i;
        while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9')
            ++i, ++digits;
    }
    return digits > 0 && i == cell.size() && cell.size() < 40;
}

void CheckCellConversions(std::string_view cell)
{
    try {
        const double value = ConvertNumberCell(cell);
        // Compared exactly, with no tolerance. The copy to std::string supplies the terminating
        // zero that strtod needs. Fail aborts instead of throwing, so the handler below cannot
        // swallow a mismatch.
        if (IsPlainDecimal(cell) && value != std::strtod(std::string(cell).c_str(), nullptr))
            Fail("number converts to another value", cell);
    } catch (const EConvertError&) {
        if (IsPlainDecimal(cell))
            Fail("plain decimal refused", cell);
    }
    // The integer result is not compared with anything; an exception of another type than
    // EConvertError would leave this function and end the run.
    try {
        (void)ConvertIntegerCell(cell);
    } catch (const EConvertError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Short inputs serve twice, as one whole cell here and as a complete data text below.
    if (size <= 64)
        CheckCellConversions(text);
    TDataSets records;
    try {
        ParseDataSetText(text, records);
        // Reached only when parsing did not throw, so records left by a failed parse are not
        // checked.
        CheckRecords(records);
    } catch (const std::exception&) {
    }
    return 0;
}
