#pragma once

// Loading the data set that the program carries as an embedded ZIP archive.

#include "data/DataSet.h"
#include "data/DataSetParser.h"

#include <cstdint>

inline constexpr const char* DataSetResourceType = "Z";
inline constexpr const char* DataSetResourceName = "dataset"; // stored as "DATASET"; names ignore case
inline constexpr const char16_t* DataSetEntryName = u"TavroDataSet.txt";
// What the archive's messages call it: it has no file name.
inline constexpr const char16_t* DataSetArchiveName = u"the embedded data set";

// The largest entry the loader takes into memory; a directory claiming more is refused
// before anything is allocated.
inline constexpr std::int64_t DataSetMaxTextSize = 256 * 1024 * 1024;
inline constexpr const char* SDataSetTooLarge = "File (%s) is too large (%d bytes).";
// A text of blank lines only (or none) parses cleanly, but is no data set.
inline constexpr const char* SDataSetEmpty = "The data set holds no records.";

// Opens the embedded archive, inflates its data-set entry into one buffer and parses it
// into dataSets, the fields of FieldsToParse(fields) filled in (DataSetParser.h). Every
// failure leaves as an exception once the entry stream, the archive and the resource
// stream have been freed (in that order); one before the parse leaves dataSets as it was.
// A text that gives no records raises EDataSetError (SDataSetEmpty), dataSets left empty.
void LoadDataSets(TDataSets& dataSets, const TDataFieldSet& fields = AllDataFields);
