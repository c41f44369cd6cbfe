#include "data/DataSetParser.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// 29 cells, the number cell (the 11th) holding what is given.
std::string LineWithNumber(const std::string& number)
{
    std::string line = "P1";
    for (int column = 1; column < DataSetColumnCount; ++column)
        line += "\t" + (column == 10 ? number : std::string("1"));
    return line;
}

// A message shows a line or a cell up to 200 characters, then "…": a bad line of
// megabytes still fits in a message box.
TEST(DataSetParserMessages, ShowAtMostTheFirst200CharactersOfALineOrCell)
{
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string e = "\xC3\xA9"; // é: two bytes, one character
    std::string manyE;
    for (int i = 0; i < 300; ++i)
        manyE += e;
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"a line of 2 MB", std::string(2 << 20, 'x'),
         std::string(200, 'x') + ellipsis + " is not a valid entry."},
        {"200 characters, whole", std::string(200, 'y'), std::string(200, 'y') + " is not a valid entry."},
        {"201 characters, cut", std::string(201, 'y'),
         std::string(200, 'y') + ellipsis + " is not a valid entry."},
        {"two-byte characters, counted as one", manyE,
         manyE.substr(0, 400) + ellipsis + " is not a valid entry."},
        {"a number cell of 1 MB", LineWithNumber(std::string(1 << 20, '7') + "x"),
         "'" + std::string(200, '7') + ellipsis + "' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        TDataSets records;
        std::string message = "(no error)";
        try {
            ParseDataSetText(c.text, records);
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        EXPECT_EQ(message, c.message) << c.what;
    }
}

} // namespace
