// tavro-query: runs one search over the embedded data set and prints the matches as
// the window's grid shows them, tab-separated, or their raw values as TSV, CSV or JSON,
// or only their number.

#include "data/DataSet.h"
#include "data/DataSetLoader.h"
#include "data/Export.h"
#include "data/FieldNames.h"
#include "data/FieldTerms.h"
#include "data/FieldText.h"
#include "data/Fit.h"
#include "data/GeneOntology.h"
#include "data/IdList.h"
#include "data/Listing.h"
#include "data/Query.h"
#include "data/Statistics.h"

#include "text/kpBasic.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

constexpr const char* ToolName = "tavro-query";

class EUsageError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

struct TOptions {
    bool Help = false;
    bool CountOnly = false;
    bool SearchIDs = false;
    bool Descending = false;
    int SortField = -1; // -1: the window's default for the kind of listing
    // --sort A,B: each sorts again the order the one before left, as header clicks in turn do.
    TDataFields ThenSortFields;
    TDataFields Fields{DefaultFields.begin(), DefaultFields.end()};
    TExportFormat Format = TExportFormat::Tsv;
    TExportValues Values = TExportValues::Shown;
    TDataFields StatsFields;        // --stats: print these fields' statistics instead of the list
    TDataFields CorrFields;         // --corr: two fields
    std::optional<TFitFormula> Fit; // --fit, --fit-linear
    TAxisScale FitScale = TAxisScale::Log;
    std::string Query;
    std::string IdListFile; // empty: no list; "-": standard input
    // The gene ontology's parts: loaded only when one of them is asked for.
    bool Enrich = false; // --enrich: the result's enriched terms of EnrichOntology
    TOntology EnrichOntology = TOntology::BiologicalProcess;
    int GroupsField = -1;                                // --groups: the measure by biological process
    std::vector<std::pair<std::size_t, bool>> GoColumns; // (position among Fields, true: GO Terms)
};

// The columns --fields takes beside the fields: derived from the gene ontology.
constexpr const char* HumanGeneColumn = "Human Gene";
constexpr const char* GoTermsColumn = "GO Terms";

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// A field by its number (0 to 34), its title (letter case ignored) or its alias.
TDataField ParseField(std::string_view text)
{
    TDataField field{};
    std::string error;
    if (!FindFieldByName(text, field, error))
        throw EUsageError(error);
    return field;
}

// A field that has one number per record, for the statistics.
TDataField ParseMeasureField(std::string_view text)
{
    const TDataField field = ParseField(text);
    if (!IsMeasureField(field))
        throw EUsageError("field '" + std::string(Trimmed(text)) + "' holds no numbers");
    return field;
}

// Comma-separated fields; a field named twice is shown once, as the window shows it.
// "all" is every field. With goColumns, the gene ontology's columns are taken too, each
// noted with its place among the fields.
TDataFields ParseFieldList(std::string_view list,
                           std::vector<std::pair<std::size_t, bool>>* goColumns = nullptr)
{
    if (EqualsIgnoringAsciiCase(Trimmed(list), "all"))
        return AllExportFields();
    TDataFields fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string_view name = list.substr(start, comma == list.npos ? list.npos : comma - start);
        const bool humanGene = EqualsIgnoringAsciiCase(Trimmed(name), HumanGeneColumn);
        if (goColumns && (humanGene || EqualsIgnoringAsciiCase(Trimmed(name), GoTermsColumn))) {
            goColumns->emplace_back(fields.size(), !humanGene);
            if (comma == list.npos)
                break;
            start = comma + 1;
            continue;
        }
        const TDataField field = ParseField(name);
        bool shown = false;
        for (TDataField f : fields)
            shown = shown || f == field;
        if (!shown)
            fields.push_back(field);
        if (comma == list.npos)
            break;
        start = comma + 1;
    }
    return fields;
}

TExportFormat ParseFormat(std::string_view text)
{
    const std::string_view name = Trimmed(text);
    if (EqualsIgnoringAsciiCase(name, "tsv"))
        return TExportFormat::Tsv;
    if (EqualsIgnoringAsciiCase(name, "csv"))
        return TExportFormat::Csv;
    if (EqualsIgnoringAsciiCase(name, "json"))
        return TExportFormat::Json;
    throw EUsageError("unknown format '" + std::string(text) + "' (give tsv, csv or json)");
}

// One option of the command line, "--name", "--name value" or "--name=value".
class TOptionArgument
{
  public:
    // argv[index] is the option; Value() may take the next argument and move index past it.
    TOptionArgument(int& index, int argc, char** argv)
        : FIndex(index), FArgc(argc), FArgv(argv), FText(argv[index]), FEquals(FText.find('=')),
          FName(FText.substr(0, FEquals))
    {
    }

    const std::string& Text() const { return FText; }
    const std::string& Name() const { return FName; }
    std::string Value()
    {
        if (FEquals != FText.npos)
            return FText.substr(FEquals + 1);
        if (FIndex + 1 >= FArgc)
            throw EUsageError("option '" + FName + "' needs a value");
        return FArgv[++FIndex];
    }
    void NoValue() const
    {
        if (FEquals != FText.npos)
            throw EUsageError("option '" + FName + "' takes no value");
    }

  private:
    int& FIndex;
    int FArgc;
    char** FArgv;
    std::string FText;
    std::size_t FEquals;
    std::string FName;
};

// The options without a value; false for any other name.
bool ApplySwitch(TOptions& options, const TOptionArgument& option)
{
    static constexpr std::pair<const char*, bool TOptions::*> Switches[] = {
        {"--help", &TOptions::Help},       {"-h", &TOptions::Help},
        {"--count", &TOptions::CountOnly}, {"-c", &TOptions::CountOnly},
        {"--ids", &TOptions::SearchIDs},   {"--descending", &TOptions::Descending},
    };
    for (const auto& [name, member] : Switches) {
        if (option.Name() == name) {
            option.NoValue();
            options.*member = true;
            return true;
        }
    }
    if (option.Name() != "--raw")
        return false;
    option.NoValue();
    options.Values = TExportValues::Raw;
    return true;
}

void ApplyStatsFields(TOptions& options, std::string_view list)
{
    options.StatsFields = ParseFieldList(list);
    for (TDataField field : options.StatsFields) {
        if (!IsMeasureField(field))
            throw EUsageError("field '" + std::string(DataFieldTitles[field]) + "' holds no numbers");
    }
}

void ApplyCorrFields(TOptions& options, std::string_view list)
{
    const std::size_t comma = list.find(',');
    if (comma == list.npos || list.find(',', comma + 1) != list.npos)
        throw EUsageError("option '--corr' needs two fields, X,Y");
    options.CorrFields = {ParseMeasureField(list.substr(0, comma)),
                          ParseMeasureField(list.substr(comma + 1))};
}

// The options that take a value.
void ApplyValueOption(TOptions& options, TOptionArgument& option)
{
    const std::string& name = option.Name();
    if (name == "--sort") {
        const std::string list = option.Value();
        options.ThenSortFields.clear();
        std::size_t start = 0;
        for (bool first = true;; first = false) {
            const std::size_t comma = list.find(',', start);
            const TDataField field = ParseField(std::string_view(list).substr(start, comma - start));
            if (first)
                options.SortField = field;
            else
                options.ThenSortFields.push_back(field);
            if (comma == list.npos)
                break;
            start = comma + 1;
        }
    } else if (name == "--id-list") {
        options.IdListFile = option.Value();
        if (options.IdListFile.empty())
            throw EUsageError("option '--id-list' needs a file name (or '-')");
    } else if (name == "--fields") {
        options.GoColumns.clear();
        options.Fields = ParseFieldList(option.Value(), &options.GoColumns);
    } else if (name == "--format") {
        options.Format = ParseFormat(option.Value());
    } else if (name == "--stats") {
        ApplyStatsFields(options, option.Value());
    } else if (name == "--corr") {
        ApplyCorrFields(options, option.Value());
    } else if (name == "--enrich") {
        const std::string value = option.Value();
        if (!ParseOntologyAbbreviation(Trimmed(value), options.EnrichOntology))
            throw EUsageError("unknown ontology '" + value + "' (give bp, mf or cc)");
        options.Enrich = true;
    } else if (name == "--groups") {
        options.GroupsField = ParseMeasureField(option.Value());
    } else if (name == "--fit" || name == "--fit-linear") {
        TFitFormula formula;
        std::string error;
        if (!ParseFitFormula(option.Value(), formula, error))
            throw EUsageError("option '" + name + "': " + error);
        options.Fit = std::move(formula);
        options.FitScale = name == "--fit" ? TAxisScale::Log : TAxisScale::Linear;
    } else {
        throw EUsageError("unknown option '" + option.Text() + "'");
    }
}

TOptions ParseArguments(int argc, char** argv)
{
    TOptions options;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            words.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else {
            TOptionArgument option(i, argc, argv);
            if (!ApplySwitch(options, option))
                ApplyValueOption(options, option);
        }
    }
    for (std::size_t i = 0; i < words.size(); ++i)
        options.Query += (i > 0 ? " " : "") + words[i];
    return options;
}

void PrintHelp(std::ostream& out)
{
    out << "Usage: " << ToolName << " [OPTION]... [QUERY]\n"
        << "Searches the embedded data set of 5,028 mouse fibroblast proteins and prints the\n"
        << "matching records as tab-separated text, a header line of field titles first.\n"
        << "Without a query all records are listed. Several words form one query; put \"--\"\n"
        << "before a query that begins with \"-\".\n"
        << "\n"
        << "Options:\n"
        << "  -c, --count        print only the number of matching records\n"
        << "      --ids          search the identifier fields too, not only the names and\n"
        << "                     descriptions\n"
        << "      --sort FIELD   sort by FIELD (default: Protein Names for a search,\n"
        << "                     Protein Copy Number when all records are listed); FIELD,FIELD2\n"
        << "                     sorts that order again by FIELD2, as clicking the column\n"
        << "                     headers in turn does (Edit > Copy as command writes it)\n"
        << "      --descending   list in descending order (the Index column still counts up)\n"
        << "      --fields LIST  the columns to print, comma-separated field numbers, titles\n"
        << "                     or aliases, or \"all\" for every field\n"
        << "      --format FMT   tsv (the default), csv (RFC 4180: CRLF, quoted where needed)\n"
        << "                     or json (an array of objects keyed by field title, always\n"
        << "                     with raw values); UTF-8\n"
        << "      --raw          print the values themselves, not the grid's texts: numbers\n"
        << "                     as the study gives them (\".\" as the point, no grouping),\n"
        << "                     a missing value empty, lists whole, joined by \";\"\n"
        << "      --stats LIST   print, for each listed number field, over the matches that\n"
        << "                     have a value: n, median, geometric mean, min, max and the\n"
        << "                     percentiles p10, p25, p75, p90 (linear between the order\n"
        << "                     statistics: type 7, the default of R and NumPy)\n"
        << "      --corr X,Y     print over the matches with positive values for both fields:\n"
        << "                     n, Pearson's r of the base-10 logarithms, Spearman's rho\n"
        << "      --fit Y~X1+X2  fit Y by ordinary least squares on X1, X2, ... and an\n"
        << "                     intercept, over the base-10 logarithms of the matches with\n"
        << "                     positive values in every field (copies~mrna+translation);\n"
        << "                     prints TSV: a header line, a line per term (intercept\n"
        << "                     first: term, coefficient, standard error), then n, R²\n"
        << "                     and adjusted R²\n"
        << "      --fit-linear F the same fit on the values themselves, over the matches\n"
        << "                     with a value in every field\n"
        << "      --id-list FILE list the records carrying one of the identifiers or gene\n"
        << "                     names of FILE (\"-\": standard input; one a line, or separated\n"
        << "                     by tabs, commas, semicolons or blanks); a query narrows the\n"
        << "                     list further; the entries no record carries go to standard error\n"
        << "      --enrich ONT   print the Gene Ontology terms of ONT (bp: biological process,\n"
        << "                     mf: molecular function, cc: cellular component) that the\n"
        << "                     matches hold more often than all records: for each term with\n"
        << "                     5 to 500 records and at least one match, k of the n matches\n"
        << "                     that reach a human gene carry it, K of the N such records;\n"
        << "                     fold = (k/n)/(K/N), p = P(X >= k) (hypergeometric), q the\n"
        << "                     Benjamini-Hochberg q over every term tested; sorted by p\n"
        << "      --groups FIELD print, for each biological-process term with at least 20\n"
        << "                     matches that have a value of FIELD, their number, median, the\n"
        << "                     two-sided Mann-Whitney U p against the other matches that reach\n"
        << "                     a human gene (normal approximation, tie and continuity\n"
        << "                     corrections) and its Benjamini-Hochberg q; sorted by median,\n"
        << "                     largest first. An empty query ('') takes every record\n"
        << "  -h, --help         show this help and exit\n"
        << "Statistics and fits print at most 10 significant digits; with --raw every digit\n"
        << "that reads back the same.\n"
        << "\n"
        << "Fields, named by number, title or alias (as in --sort halflife). The study\n"
        << "measured each quantity in an experiment and a replicate and gives their average;\n"
        << "the aliases name the averages, the last column says which field is which\n"
        << "(\"refseq\" and \"id\" search several fields and name none here):\n";
    for (int field = 0; field < DataFieldCount; ++field) {
        const std::string_view alias = FieldAlias(TDataField(field));
        const std::string_view role = FieldRoleText(TDataField(field));
        std::string line = std::string(field < 10 ? "   " : "  ") + std::to_string(field) + "  ";
        line += DataFieldTitles[field];
        if (!alias.empty() || !role.empty()) {
            line.resize(29, ' ');
            line += alias;
        }
        if (!role.empty()) {
            line.resize(44, ' ');
            line += role;
        }
        out << line << '\n';
    }
    out << "\nThe query language:\n";
    for (const char* line : SearchHelpLines)
        out << (*line ? "  " : "") << line << '\n';
    out << "\nField terms and numeric filters:\n";
    for (const char* line : FilterHelpLines)
        out << (*line ? "  " : "") << line << '\n';
    out << "\nGene Ontology (--enrich, --groups, and the columns \"Human Gene\" and \"GO Terms\" of\n"
        << "--fields: the record's human gene symbol, empty for none, and its gene's direct\n"
        << "biological-process terms, \";\"-joined):\n"
        << "  The annotations are of HUMAN genes. A mouse record reaches one by its first gene\n"
        << "  name in upper case: as an official symbol, else as an alias of exactly one gene\n"
        << "  (4,241 records by symbol, 433 by alias, 354 none). That is a match of symbols, not\n"
        << "  of orthologs: genes named differently in the two species are missed or misplaced.\n"
        << "  A term holds the records annotated to it or to a term below it through \"is a\" and\n"
        << "  \"part of\" (not through the regulates relations).\n"
        << "  Sources: Entrez Gene 2022-09-12 and Gene Ontology 2022-07-01, through Debian's\n"
        << "  r-bioc-org.hs.eg.db and r-bioc-go.db 3.16.0 (Artistic-2.0). The Gene Ontology\n"
        << "  content is from the Gene Ontology Consortium under CC BY 4.0.\n";
    out << "\nA query that lists nothing says why on standard error where a reason can be seen\n"
        << "(an unknown alias, a blank around an operator, a range written high to low).\n"
        << "\nExit status: 0 on success, 1 if the data set cannot be loaded or a list cannot be read,\n"
        << "2 for a bad command line, a field term that cannot be read, or a Gene Ontology\n"
        << "option or term when the annotation is unavailable.\n"
        << "A fit that cannot be made (too few records, collinear fields) gives 1.\n";
}

// The shortest text that reads back as the same double.
std::string ShortestText(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string TermName(const TGeneOntology& ontology, std::uint32_t number)
{
    const TGoTerm* term = ontology.Term(number);
    return term ? term->Name : std::string();
}

void PrintEnrichment(std::ostream& out, const TGeneOntology& ontology, const tInt32s& matches,
                     TOntology which)
{
    std::string text = "go_id\tname\tk\tK\tn\tN\tfold\tp\tq\n";
    for (const TEnrichmentRow& row : ontology.Enrich(matches, which)) {
        text += GoIdText(row.Number) + '\t' + TermName(ontology, row.Number) + '\t' + std::to_string(row.k) +
                '\t' + std::to_string(row.K) + '\t' + std::to_string(row.n) + '\t' + std::to_string(row.N) +
                '\t' + ShortestText(row.Fold) + '\t' + ShortestText(row.P) + '\t' + ShortestText(row.Q) +
                '\n';
    }
    out << text;
}

void PrintGroups(std::ostream& out, const TGeneOntology& ontology, const tInt32s& matches, TDataField measure)
{
    std::string text = "go_id\tname\tn\tmedian\tp\tq\n";
    for (const TGroupRow& row : ontology.Groups(matches, measure)) {
        text += GoIdText(row.Number) + '\t' + TermName(ontology, row.Number) + '\t' + std::to_string(row.N) +
                '\t' + ShortestText(row.Median) + '\t' + ShortestText(row.P) + '\t' + ShortestText(row.Q) +
                '\n';
    }
    out << text;
}

// The "Human Gene" and "GO Terms" columns of an export.
void AddGoColumns(TExportOptions& exportOptions, const TOptions& options, const TGeneOntology* ontology)
{
    for (const auto& [position, goTerms] : options.GoColumns) {
        TExportOptions::TColumn column{position, goTerms ? GoTermsColumn : HumanGeneColumn, {}};
        if (goTerms) {
            column.Text = [ontology](std::int32_t record) {
                std::string text;
                for (const TDirectTerm& term :
                     ontology->DirectTerms(std::size_t(record), TOntology::BiologicalProcess))
                    text += (text.empty() ? "" : ";") + GoIdText(term.Number);
                return text;
            };
        } else {
            column.Text = [ontology](std::int32_t record) {
                return ontology->GeneOf(std::size_t(record)).Symbol;
            };
        }
        exportOptions.Columns.push_back(std::move(column));
    }
}

// The result as the grid lists it, in the listing's shown order.
void PrintList(std::ostream& out, const TListing& listing, const TOptions& options,
               const TGeneOntology* ontology = nullptr)
{
    TExportOptions exportOptions;
    exportOptions.Format = options.Format;
    exportOptions.Values = options.Values;
    exportOptions.Fields = options.Fields;
    exportOptions.Separators = UserNumberSeparators();
    if (ontology)
        AddGoColumns(exportOptions, options, ontology);
    // Written as the pieces are made, none waiting for the whole text.
    WriteExport(listing.Records(), listing.Rows(), exportOptions,
                [&out](std::string_view piece) { out.write(piece.data(), std::streamsize(piece.size())); });
}

// The significant digits of a printed statistic: every one with --raw.
constexpr int ShownDigits = 10;
int StatisticDigits(const TOptions& options)
{
    return options.Values == TExportValues::Raw ? 0 : ShownDigits;
}

// The percentiles follow the columns printed before them, so scripts reading those by
// position read them as before.
void PrintStats(std::ostream& out, const TDataSets& dataSets, const tInt32s& itemIndexes,
                const TDataFields& fields, int digits)
{
    out << "field\tn\tmedian\tgeometric mean\tmin\tmax\tp10\tp25\tp75\tp90\n";
    for (TDataField field : fields) {
        const TFieldValues values = CollectValues(dataSets, itemIndexes, field, TAxisScale::Linear);
        const TSummary summary = Summarize(values.Values);
        out << DataFieldTitles[field] << '\t' << summary.N;
        for (const double value : {summary.Median, summary.GeometricMean, summary.Min, summary.Max,
                                   summary.P10, summary.P25, summary.P75, summary.P90})
            out << '\t' << StatisticText(value, digits);
        out << '\n';
    }
}

void PrintCorrelation(std::ostream& out, const TDataSets& dataSets, const tInt32s& itemIndexes, TDataField x,
                      TDataField y, int digits)
{
    const TPairedValues pairs = CollectPairs(dataSets, itemIndexes, x, TAxisScale::Log, y, TAxisScale::Log);
    const TCorrelation correlation = Correlate(pairs, TAxisScale::Log, TAxisScale::Log);
    out << "n\tpearson log10\tspearman\n"
        << correlation.N << '\t' << StatisticText(correlation.Pearson, digits) << '\t'
        << StatisticText(correlation.Spearman, digits) << '\n';
}

// The fit as TSV; a fit that cannot be made leaves as an exception.
void PrintFit(std::ostream& out, const TDataSets& dataSets, const tInt32s& itemIndexes,
              const TFitFormula& formula, TAxisScale scale, int digits)
{
    TLeastSquares fit;
    std::string error;
    if (!FitFields(dataSets, itemIndexes, formula, scale, fit, error))
        throw std::runtime_error(error);
    const auto termName = [scale](TDataField field) {
        const std::string title = DataFieldTitles[field];
        return scale == TAxisScale::Log ? "log10(" + title + ")" : title;
    };
    out << "term\tcoefficient\tstandard error\n";
    for (std::size_t j = 0; j < fit.Coefficients.size(); ++j)
        out << (j == 0 ? std::string("intercept") : termName(formula.Predictors[j - 1])) << '\t'
            << StatisticText(fit.Coefficients[j], digits) << '\t'
            << StatisticText(fit.StandardErrors[j], digits) << '\n';
    out << "n\t" << fit.N << '\n'
        << "R\u00b2\t" << StatisticText(fit.RSquared, digits) << '\n'
        << "adjusted R\u00b2\t" << StatisticText(fit.AdjustedRSquared, digits) << '\n';
}

// The tool's run is one load and one search, and every page touched for the first time
// costs the kernel a few microseconds, more than parsing a line. Big buffers (the inflated text) are
// taken from the heap instead of being mapped apart, so the search texts built after them reuse their
// pages once they are freed; nothing is handed back to the system before exit. The first 24 MiB of
// the heap are asked for as huge pages: the text, the records and their tens of thousands of small
// blocks then fault in a few 2 MiB pages instead of two thousand 4 KiB ones. Where the system gives
// no huge pages the advice is ignored and the pages come one by one, as before.
void TuneAllocator()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the largest glibc takes
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 4 * 1024 * 1024);
    // Below the mmap threshold, so it comes from the heap's top and, freed, stays there
    // for the blocks that follow.
    constexpr std::size_t HugeReserve = 24u << 20;
    constexpr std::uintptr_t HugePage = 2u << 20;
    if (void* block = std::malloc(HugeReserve)) {
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t begin = (start + HugePage - 1) & ~(HugePage - 1);
        const std::uintptr_t end = (start + HugeReserve) & ~(HugePage - 1);
        if (end > begin)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        std::free(block);
    }
#endif
}

// The bytes of a list, at most IdListMaxBytes of them; "-" is standard input.
std::string ReadListBytes(const std::string& path)
{
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open the list '" + path + "': " + std::strerror(errno));
    std::string bytes;
    std::string failure;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failure = "cannot read the list '" + path + "': " + std::strerror(errno);
            break;
        }
        if (got == 0)
            break;
        // Checked before appending: /dev/zero or a huge sparse file ends here, not in memory.
        if (bytes.size() + std::size_t(got) > IdListMaxBytes) {
            failure = "the list '" + path + "' is longer than 64 MiB";
            break;
        }
        bytes.append(buffer, std::size_t(got));
    }
    if (!standardInput)
        close(fd);
    if (!failure.empty())
        throw std::runtime_error(failure);
    return bytes;
}

// The list file's text as UTF-8 (a UTF-8 byte-order mark is dropped, a NUL separates
// entries like a line break).
std::u16string ReadListFile(const std::string& path)
{
    std::string bytes = ReadListBytes(path);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    std::replace(bytes.begin(), bytes.end(), '\0', '\n');
    return BytesToStr(bytes, cpUtf8);
}

// The fields this run reads, so that the load fills in only those: a count or a statistic of
// a plain search reads the searched names alone. Field terms, lists and listings read more.
TDataFieldSet FieldsRead(const TOptions& options)
{
    const bool listed = !options.CountOnly && options.StatsFields.empty() && options.CorrFields.empty();
    if (listed || !options.IdListFile.empty())
        return AllDataFields;
    TDataFieldSet fields;
    for (const TDataFields* measured : {&options.StatsFields, &options.CorrFields}) {
        for (const TDataField field : *measured)
            fields.set(field);
    }
    const TParsedQuery parsed = ParseQuery(NormalizeQuery(BytesToStr(options.Query, cpUtf8)));
    for (const TKeywords& group : parsed.Groups) {
        for (const TKeyword& keyword : group) {
            if (keyword.Term)
                return AllDataFields;
        }
        for (const TDataField field : SearchedFields(!options.SearchIDs))
            fields.set(field);
    }
    return fields;
}

// Standard output flushed, or the failure to write it said.
int FinishOutput()
{
    std::cout.flush();
    if (std::cout)
        return 0;
    std::cerr << ToolName << ": cannot write the output\n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    TuneAllocator();
    std::ios::sync_with_stdio(false);
    TOptions options;
    try {
        options = ParseArguments(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << ToolName << ": " << e.what() << "\nTry '" << ToolName
                  << " --help' for more information.\n";
        return 2;
    }
    if (options.Help) {
        PrintHelp(std::cout);
        return FinishOutput();
    }

    try {
        // Never freed: the records' 100,000 blocks go with the process, not one by one.
        static TDataSets* const records = new TDataSets;
        TDataSets& dataSets = *records;
        LoadDataSets(dataSets, FieldsRead(options));

        TListing listing(dataSets);
        // Read only when a go: term or an option asks for it.
        const TGeneOntologyOnDemand ontologySource(EmbeddedGeneOntologyArchive(), dataSets);
        listing.SetOntology(&ontologySource);
        listing.SetDoNotSearchIDs(!options.SearchIDs);
        if (options.SortField >= 0)
            listing.SetSortFields(options.SortField, options.SortField);
        // Forced: a one-shot query without keywords matches nothing, unlike one typed
        // into the window while all records are listed.
        if (listing.SetQuery(BytesToStr(options.Query, cpUtf8), TSearchMode::Forced) ==
            TListingOutcome::Rejected) {
            std::cerr << ToolName << ": " << listing.Error() << '\n';
            return 2;
        }
        // Valid text that lists nothing: the status stays 0, the likely slip is named.
        if (!listing.Hint().empty())
            std::cerr << ToolName << ": " << listing.Hint() << '\n';
        if (!options.IdListFile.empty()) {
            listing.SetIdList(ReadIdList(ReadListFile(options.IdListFile)));
            // One write: standard error is unbuffered, and a long list misses many entries.
            std::string unmatched;
            for (const std::u16string& entry : listing.IdListResult()->Unmatched)
                unmatched += StrToUtf8(entry) + '\n';
            std::cerr << unmatched;
        }

        if (options.CountOnly) {
            std::cout << listing.Count() << '\n';
            return FinishOutput();
        }
        // The annotation is read only for the options that use it.
        const TGeneOntology* ontology = nullptr;
        if (options.Enrich || options.GroupsField >= 0 || !options.GoColumns.empty()) {
            std::string error;
            ontology = ontologySource.Get(error);
            if (!ontology) {
                std::cerr << ToolName << ": " << error << '\n';
                return 2;
            }
        }
        if (options.Enrich || options.GroupsField >= 0) {
            if (options.Enrich)
                PrintEnrichment(std::cout, *ontology, listing.Matches(), options.EnrichOntology);
            if (options.GroupsField >= 0)
                PrintGroups(std::cout, *ontology, listing.Matches(), TDataField(options.GroupsField));
            return FinishOutput();
        }
        if (!options.StatsFields.empty() || !options.CorrFields.empty() || options.Fit) {
            const int digits = StatisticDigits(options);
            if (!options.StatsFields.empty())
                PrintStats(std::cout, dataSets, listing.Matches(), options.StatsFields, digits);
            if (!options.CorrFields.empty())
                PrintCorrelation(std::cout, dataSets, listing.Matches(), options.CorrFields[0],
                                 options.CorrFields[1], digits);
            if (options.Fit)
                PrintFit(std::cout, dataSets, listing.Matches(), *options.Fit, options.FitScale, digits);
        } else {
            for (TDataField field : options.ThenSortFields)
                listing.SetSortField(field);
            listing.SetDescending(options.Descending);
            PrintList(std::cout, listing, options, ontology);
        }
        return FinishOutput();
    } catch (const std::exception& e) {
        std::cerr << ToolName << ": " << e.what() << '\n';
        return 1;
    }
}
