#pragma once

// The real data set for the benchmarks, read once per process.

#include "data/DataSetParser.h"

#include <fstream>
#include <iterator>
#include <string>

// The data-set text; empty when the file is missing.
inline const std::string& DataSetText()
{
    static const std::string text = [] {
        std::ifstream file(TAVRO_DATA_DIR "/TavroDataSet.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }();
    return text;
}

inline const TDataSets& DataSetRecords()
{
    static const TDataSets records = [] {
        TDataSets parsed;
        ParseDataSetText(DataSetText(), parsed);
        return parsed;
    }();
    return records;
}
