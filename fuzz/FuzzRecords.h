#pragma once

// The shipped records, for the fuzz targets that search them; read once per process.

#include "data/DataSetParser.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// Aborts when the data text gives no records: every input would then pass for nothing.
inline const TDataSets& FuzzRecords()
{
    static const TDataSets records = [] {
        TDataSets parsed;
        std::ifstream in(TAVRO_DATA_DIR "/TavroDataSet.txt", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ParseDataSetText(text, parsed);
        if (parsed.empty()) {
            std::fprintf(stderr, "no records loaded from the data text\n");
            std::abort();
        }
        return parsed;
    }();
    return records;
}
