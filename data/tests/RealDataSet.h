/*
 * Gives tests the shipped records through function-local statics: the first call to RealDataSets
 * reads and parses the file, and later calls return the same const list, which a test must copy to
 * change.
 */
#pragma once

#include "data/DataSet.h"
#include "data/DataSetParser.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// The shipped data-set text, read and parsed once for the whole test program.
inline const std::string& RealDataSetText()
{
    // After a throw the static stays unset, so the next call tries again.
    static const std::string text = [] {
        std::ifstream file(TAVRO_DATA_DIR "/TavroDataSet.txt", std::ios::binary);
        if (!file)
            throw std::runtime_error("TavroDataSet.txt not found in the data folder");
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }();
    return text;
}

inline const TDataSets& RealDataSets()
{
    static const TDataSets records = [] {
        TDataSets parsed;
        ParseDataSetText(RealDataSetText(), parsed);
        return parsed;
    }();
    return records;
}
