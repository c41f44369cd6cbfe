#pragma once

#include "data/DataSet.h"

#include "text/kpBasic.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TExportFormat : std::uint8_t {
    Tsv,  // tab-separated, LF line ends; a tab or line break inside a value becomes a blank
    Csv,  // RFC 4180: CRLF line ends, a value with "," '"' or a line break quoted
    Json, // an array of objects keyed by field title; always raw values
};

enum class TExportValues : std::uint8_t {
    Raw,   // numbers as the study writes them, missing values empty, lists joined by ";"
    Shown, // the texts the grid shows
};

struct TExportOptions {
    TExportFormat Format = TExportFormat::Tsv;
    TExportValues Values = TExportValues::Raw;
    TDataFields Fields;
    // Only for TExportValues::Shown: the grid's list option and number separators.
    bool ShowAllNames = false;
    TNumberSeparators Separators{u",", u"."};
    // Columns that come from outside the records (the gene ontology's), each written before
    // the field at Position (Fields.size(): after the last), in any format and either kind
    // of values: a title and a record's UTF-8 text, the record named by its index.
    struct TColumn {
        std::size_t Position = 0;
        std::string Title;
        std::function<std::string(std::int32_t record)> Text;
    };
    std::vector<TColumn> Columns;
    // At most this many threads make the rows' lines; 0: a few, no more than the usable
    // CPUs. With extra columns all lines are made on the calling thread.
    unsigned MostThreads = 0;
};

// The shortest plain decimal ("." as the point, no grouping, no exponent) that reads back
// as exactly this double; empty for a missing (negative) value.
std::string RawNumberText(double value);

// A field's raw value: the index is row + 1, the length an integer, numbers as
// RawNumberText, lists joined by ";". Texts stay in the record's code page.
std::string RawFieldText(const TDataSet& record, TDataField field, int row);

// Appends the export of the records named by rows (indexes into dataSets, in the order
// they are written; the Index column counts them from 1) to out, UTF-8: a header line of
// field titles, then one line (one object for JSON) per row.
void AppendExport(std::string& out, const TDataSets& dataSets, const tInt32s& rows,
                  const TExportOptions& options);
std::string ExportText(const TDataSets& dataSets, const tInt32s& rows, const TExportOptions& options);
// The same bytes handed to write in pieces, in order, each as soon as it and those before it
// are made; a piece is valid only during its call.
void WriteExport(const TDataSets& dataSets, const tInt32s& rows, const TExportOptions& options,
                 const std::function<void(std::string_view)>& write);

// Every field of the catalogue, in number order.
TDataFields AllExportFields();
