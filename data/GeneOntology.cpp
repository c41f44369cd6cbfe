/*
 * Loads zipped Gene Ontology tables from memory, ties data records to genes and answers which
 * terms records belong to, which terms are enriched in a result and how a measure differs between
 * terms. Construction follows a fixed order: genes, the records' genes, the term graph, the
 * annotations, then the ancestors. Each gene that a record reaches gets a dense slot number, and
 * annotations and closures are stored by slot. Queries read this state without changing it, apart
 * from the lower-case term names made on first use. TGeneOntologyOnDemand delays the whole load
 * until the first question.
 */
#include "data/GeneOntology.h"

#include "archive/kpArchiveZip.h"
#include "archive/kpStreams.h"
#include "data/Enrichment.h"
#include "data/UsableCpus.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <exception>
#include <future>
#include <initializer_list>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace
{

constexpr const char16_t* ArchiveName = u"the Gene Ontology annotation";
constexpr const char* ErrorPrefix = "Gene Ontology annotation: ";
// No entry of a sound archive comes near this; a directory claiming more is refused
// before anything is allocated.
constexpr std::int64_t MaxEntrySize = 256 * 1024 * 1024;

// Background terms the enrichment tests, and listed records a group needs.
constexpr int EnrichMinTermSize = 5;
constexpr int EnrichMaxTermSize = 500;
constexpr int GroupMinSize = 20;

// Failures raised here share one exception type, by which ReadEntry and TGeneOntologyOnDemand::Get
// tell them from others.
[[noreturn]] void Fail(const std::string& message)
{
    throw EGeneOntologyError(ErrorPrefix + message);
}

// The archive's bytes in place, for the archive code.
class TSpanStream final : public TReadOnlySeekStream
{
  public:
    explicit TSpanStream(std::span<const std::uint8_t> bytes) : FBytes(bytes)
    {
        FSize = std::int64_t(bytes.size());
    }

    std::int32_t Read(void* buffer, std::int32_t count) override
    {
        // Copies no more than is left and reports that shorter count: at position 90 of 100 bytes
        // a request for 20 gives 10. The outer maximum turns a negative count, or a position past
        // the end, into 0.
        const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(count, FSize - FPosition));
        if (n > 0)
            std::memcpy(buffer, FBytes.data() + FPosition, std::size_t(n));
        FPosition += n;
        return std::int32_t(n);
    }

  private:
    std::span<const std::uint8_t> FBytes;
};

// One entry's inflated text.
struct TEntryText {
    std::unique_ptr<char[]> Data;
    std::size_t Size = 0;
    // The view points into Data, so whatever keeps pieces of it must not outlive this object. The
    // terms copy their names for that reason, while the genes keep views and need their text held.
    std::string_view View() const { return {Data.get(), Size}; }
};

// Each entry through an archive of its own, so that entries can be read on several threads.
TEntryText ReadEntry(std::span<const std::uint8_t> bytes, const char16_t* name)
{
    try {
        TSpanStream stream(bytes);
        tZipArchive archive;
        archive.OpenStream(&stream, ArchiveName);
        std::unique_ptr<tFileArchiveStream> entry = archive.CreateEntryStream(name);
        const std::int64_t size = entry->Size();
        if (size > MaxEntrySize)
            Fail(StrToUtf8(name) + " is too large (" + std::to_string(size) + " bytes)");
        TEntryText text;
        text.Size = std::size_t(size);
        // The buffer is filled right below, so it is allocated without being zeroed first.
        text.Data = std::make_unique_for_overwrite<char[]>(text.Size + 1);
        auto* zipEntry = dynamic_cast<tZipFileArchiveStream*>(entry.get());
        TZipStream* content = zipEntry ? zipEntry->Content() : nullptr;
        // The content stream is asked to fill the buffer in one call. If the entry is no zip
        // stream, or its content declines or fails, the ordinary ReadBuffer does it.
        if (!(content && content->CanReadWhole(size) && content->ReadWhole(text.Data.get(), size)))
            entry->ReadBuffer(text.Data.get(), size);
        return text;
    } catch (const EGeneOntologyError&) {
        // Passed on as it is, since going through Fail again would put the prefix in front twice.
        throw;
    } catch (const std::exception& e) {
        // Other errors are turned into the module's own type, the one that
        // TGeneOntologyOnDemand::Get catches and keeps as a message.
        Fail(e.what());
    }
}

// The rows of a tab-separated table with a known header, each split into its columns.
// Every failure names the entry and the line.
class TTableReader
{
  public:
    TTableReader(std::string_view text, const char* entry, std::initializer_list<std::string_view> header)
        : FText(text), FEntry(entry), FColumnCount(header.size())
    {
        std::string expected;
        for (std::string_view column : header)
            expected += (expected.empty() ? "" : "\t") + std::string(column);
        // The header is consumed here, so the caller's first Next gives the first data row. Only
        // the line feed is cut from a line, so a table with CR LF line ends already fails at this
        // comparison.
        if (!Next() || Line() != expected)
            Fail("the header is not \"" + expected + "\" (tabs between the names)");
    }
    // The rows of text from begin to end (both at line starts), past the header.
    TTableReader(std::string_view text, std::size_t begin, std::size_t end, const char* entry,
                 std::size_t columnCount)
        : FText(text.substr(0, end)), FEntry(entry), FColumnCount(columnCount), FPos(begin)
    {
    }

    // Where the rows after the current line start.
    std::size_t Position() const { return FPos; }

    // The next line; false at the end of the text (a last line end is optional).
    bool Next()
    {
        // After "a\nb\n" the position equals the size once b is read, so the last line end adds no
        // empty row. A blank line in the middle does count as a row and then fails in Split.
        if (FPos >= FText.size())
            return false;
        const std::size_t end = FText.find('\n', FPos);
        const std::size_t stop = end == FText.npos ? FText.size() : end;
        FLine = FText.substr(FPos, stop - FPos);
        FLineStart = FPos;
        FPos = end == FText.npos ? FText.size() : end + 1;
        return true;
    }

    // The current line split into exactly the header's number of columns.
    void Split(std::string_view* columns)
    {
        // columns must have room for FColumnCount views, which point into the table's text. With
        // three columns the loop cuts at two tabs, what remains is the third column, and one more
        // tab in it is an error.
        std::string_view rest = FLine;
        for (std::size_t i = 0; i + 1 < FColumnCount; ++i) {
            const std::size_t tab = rest.find('\t');
            if (tab == rest.npos)
                Fail("the row has " + std::to_string(i + 1) + " columns, not " +
                     std::to_string(FColumnCount));
            columns[i] = rest.substr(0, tab);
            rest.remove_prefix(tab + 1);
        }
        if (rest.find('\t') != rest.npos)
            Fail("the row has more than " + std::to_string(FColumnCount) + " columns");
        columns[FColumnCount - 1] = rest;
    }

    std::string_view Line() const { return FLine; }
    [[noreturn]] void Fail(const std::string& message) const
    {
        // Counted only now: the rows may be read in parts.
        const auto lineNumber =
            std::count(FText.begin(), FText.begin() + std::ptrdiff_t(FLineStart), '\n') + 1;
        ::Fail(std::string(FEntry) + ", line " + std::to_string(lineNumber) + ": " + message);
    }

    // Seven digits give at most 9999999, which fits easily, and the fixed width makes numeric
    // order equal to the order of the IDs. "GO:0008150" gives 8150, and GoIdText turns it back.
    std::uint32_t GoNumber(std::string_view text) const
    {
        if (text.size() != 10 || !text.starts_with("GO:"))
            Fail("'" + std::string(text) + "' is no GO ID (GO: and seven digits)");
        std::uint32_t number = 0;
        for (char c : text.substr(3)) {
            if (c < '0' || c > '9')
                Fail("'" + std::string(text) + "' is no GO ID (GO: and seven digits)");
            number = number * 10 + std::uint32_t(c - '0');
        }
        return number;
    }

    std::uint32_t GeneId(std::string_view text) const
    {
        std::uint32_t id = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        // from_chars stops at the first character that is no digit and reports a number beyond 32
        // bits. Comparing end with the text's end refuses "12a", which would otherwise pass as 12.
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            Fail("'" + std::string(text) + "' is no gene ID (a number)");
        return id;
    }

    TOntology Ontology(std::string_view text) const
    {
        if (text == "BP")
            return TOntology::BiologicalProcess;
        if (text == "MF")
            return TOntology::MolecularFunction;
        if (text != "CC")
            Fail("'" + std::string(text) + "' is no ontology (BP, MF or CC)");
        return TOntology::CellularComponent;
    }

  private:
    // For a part of a table this runs from the start of the table, not of the part, to the part's
    // end. Fail counts the line ends before FLineStart, so the number it reports is right for the
    // whole table.
    std::string_view FText;
    const char* FEntry;
    std::size_t FColumnCount;
    std::size_t FPos = 0;
    std::string_view FLine;
    std::size_t FLineStart = 0;
};

// Runs part(i) for i in 0..count-1, part 0 on this thread, the others on threads of their
// own; the first failure leaves once all parts are done.
template <class TPart> void RunInParts(std::size_t count, const TPart& part)
{
    std::vector<std::future<void>> others;
    // The callable is copied for each thread, but what it captured by reference is shared. A part
    // may therefore write only to places of its own, such as its element of a vector sized
    // beforehand.
    for (std::size_t i = 1; i < count; ++i)
        others.push_back(std::async(std::launch::async, part, i));
    std::exception_ptr failure;
    try {
        part(0);
    } catch (...) {
        failure = std::current_exception();
    }
    // Waiting in index order also decides which failure wins: part 0's, else that of the lowest
    // part. As the annotation parts follow the table and each stops at its first bad row, the row
    // reported is the first bad one in the table.
    for (std::future<void>& other : others) {
        try {
            other.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// How many parts the big loops are split into: at most four, and one without a second CPU.
std::size_t PartCount()
{
    return std::min<std::size_t>(4, UsableCpuCount());
}

// GO number -> term index, open addressing: built once, read often.
class TTermIndex
{
  public:
    void Build(const std::vector<TGoTerm>& terms)
    {
        // The table is at least twice as large as the number of terms, so free slots remain and
        // the probing in Find comes to an end. For 20 terms the size is 64, FMask 63 and FShift
        // 58, which leaves the top 6 bits as a slot from 0 to 63.
        std::size_t size = 16;
        while (size < terms.size() * 2)
            size *= 2;
        FMask = size - 1;
        FShift = 64 - std::countr_zero(size);
        FSlots.assign(size, {0, -1});
        for (std::size_t i = 0; i < terms.size(); ++i) {
            std::size_t slot = Hash(terms[i].Number);
            // A taken slot sends the entry to the next one, wrapping at the end through the mask.
            // Find must step in the same way, or it would miss entries that were moved on.
            while (FSlots[slot].Index >= 0)
                slot = (slot + 1) & FMask;
            FSlots[slot] = {terms[i].Number, std::int32_t(i)};
        }
    }
    std::int32_t Find(std::uint32_t number) const
    {
        // An index that was not built has FShift 64, which is no valid shift of a 64-bit value, so
        // this has to come before Hash.
        if (FSlots.empty())
            return -1;
        for (std::size_t slot = Hash(number);; slot = (slot + 1) & FMask) {
            const TSlot& s = FSlots[slot];
            // A free slot holds -1, so returning its Index already means "not found".
            if (s.Index < 0 || s.Number == number)
                return s.Index;
        }
    }

  private:
    struct TSlot {
        std::uint32_t Number;
        std::int32_t Index;
    };
    // Fibonacci hashing: the top bits of the product spread neighbouring numbers apart.
    std::size_t Hash(std::uint32_t number) const
    {
        return std::size_t((std::uint64_t(number) * 0x9E3779B97F4A7C15ull) >> FShift);
    }
    std::vector<TSlot> FSlots;
    std::size_t FMask = 0;
    int FShift = 64;
};

// The terms and their parents through "isa" and "part of" within one ontology.
struct TGraph {
    std::vector<TGoTerm> Terms; // sorted by number
    TTermIndex Index;
    // The parents of term t are Parents[ParentStart[t]] up to, but not including,
    // Parents[ParentStart[t + 1]]. Equal starts mean a term without followed parents.
    std::vector<std::uint32_t> ParentStart; // Terms.size() + 1
    std::vector<std::int32_t> Parents;
};

std::vector<TGoTerm> ParseTerms(std::string_view text)
{
    TTableReader table(text, "terms.tsv", {"go_id", "ontology", "name"});
    std::vector<TGoTerm> terms;
    // The divisor is a guess at the bytes per row. A poor one costs memory or a reallocation and
    // does not change the result.
    terms.reserve(text.size() / 56 + 1);
    std::string_view columns[3];
    while (table.Next()) {
        table.Split(columns);
        TGoTerm term;
        term.Number = table.GoNumber(columns[0]);
        term.Ontology = table.Ontology(columns[1]);
        term.Name.assign(columns[2]);
        // Requiring strictly rising numbers catches duplicates as well as disorder, so a GO number
        // stands for one term index.
        if (!terms.empty() && term.Number <= terms.back().Number)
            table.Fail(GoIdText(term.Number) + " is out of order or repeated (the terms go by GO ID)");
        terms.push_back(std::move(term));
    }
    return terms;
}

void ParseParents(std::string_view text, TGraph& graph)
{
    TTableReader table(text, "parents.tsv", {"go_id", "parent_go_id", "relationship"});
    std::vector<std::pair<std::int32_t, std::int32_t>> edges;
    edges.reserve(text.size() / 30 + 1);
    std::string_view columns[3];
    while (table.Next()) {
        table.Split(columns);
        const std::uint32_t child = table.GoNumber(columns[0]);
        const std::uint32_t parent = table.GoNumber(columns[1]);
        const std::string_view relation = columns[2];
        // The three regulating relationships are known and their rows are checked like the others,
        // but they add no edge: a gene of the regulating term does not become a gene of the
        // regulated one.
        const bool followed = relation == "isa" || relation == "part of";
        if (!followed && relation != "regulates" && relation != "positively regulates" &&
            relation != "negatively regulates")
            table.Fail("unknown relationship '" + std::string(relation) + "'");
        const std::int32_t c = graph.Index.Find(child);
        if (c < 0)
            table.Fail(GoIdText(child) + " is not in terms.tsv");
        const std::int32_t p = graph.Index.Find(parent);
        if (p < 0)
            table.Fail("the parent " + GoIdText(parent) + " of " + GoIdText(child) + " is not in terms.tsv");
        // A parent in another ontology is dropped, so going up from a term stays within that
        // term's ontology.
        if (followed && graph.Terms[std::size_t(c)].Ontology == graph.Terms[std::size_t(p)].Ontology)
            edges.emplace_back(c, p);
    }
    const std::size_t count = graph.Terms.size();
    // Counts the parents of each child one place further on, so that the running sum turns the
    // counts into starts. Edges 0-2, 2-3 and 0-3 among four terms give the starts 0, 2, 2, 3, 3
    // and the parents 2, 3, 3.
    graph.ParentStart.assign(count + 1, 0);
    for (const auto& [c, p] : edges)
        ++graph.ParentStart[std::size_t(c) + 1];
    for (std::size_t i = 0; i < count; ++i)
        graph.ParentStart[i + 1] += graph.ParentStart[i];
    graph.Parents.resize(edges.size());
    // A copy of the starts serves as write positions that move on with each parent, while
    // ParentStart itself stays as the finished table.
    std::vector<std::uint32_t> fill(graph.ParentStart.begin(), graph.ParentStart.end() - 1);
    for (const auto& [c, p] : edges)
        graph.Parents[fill[std::size_t(c)]++] = p;
}

// Refuses a graph in which a term is its own ancestor: propagation would never end.
void CheckAcyclic(const TGraph& graph)
{
    const std::size_t count = graph.Terms.size();
    // Kahn's order from the leaves: a term is done once every child of it is.
    std::vector<std::uint32_t> children(count, 0);
    // An edge listed twice is counted twice here and taken off twice below, so repeated rows do
    // not make a term look unfinished.
    for (std::int32_t p : graph.Parents)
        ++children[std::size_t(p)];
    std::vector<std::int32_t> ready;
    ready.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (children[i] == 0)
            ready.push_back(std::int32_t(i));
    // ready is the queue and the result in one: terms are appended while the loop walks it. On a
    // cycle no term's count reaches 0, so the terms of a cycle, and the ancestors above them, do
    // not enter it.
    for (std::size_t next = 0; next < ready.size(); ++next) {
        const std::size_t t = std::size_t(ready[next]);
        for (std::uint32_t e = graph.ParentStart[t]; e < graph.ParentStart[t + 1]; ++e)
            if (--children[std::size_t(graph.Parents[e])] == 0)
                ready.push_back(graph.Parents[e]);
    }
    if (ready.size() == count)
        return;
    // A term left over has a child left over (that is why it is left); going down from
    // child to left-over child must come round to a term already passed, which is on a cycle.
    std::vector<std::int32_t> leftChild(count, -1);
    for (std::size_t c = 0; c < count; ++c) {
        if (children[c] == 0)
            continue;
        for (std::uint32_t e = graph.ParentStart[c]; e < graph.ParentStart[c + 1]; ++e)
            if (children[std::size_t(graph.Parents[e])] != 0)
                leftChild[std::size_t(graph.Parents[e])] = std::int32_t(c);
    }
    // The first term left over may just be an ancestor of a cycle, so it is not named straight
    // away. Take a cycle of 5 and 6 with 2 a parent of 6: the walk goes 2, 6, 5 and back to 6, and
    // names 6.
    std::size_t t = 0;
    while (children[t] == 0)
        ++t;
    std::vector<char> seen(count, 0);
    while (!seen[t] && leftChild[t] >= 0) {
        seen[t] = 1;
        t = std::size_t(leftChild[t]);
    }
    Fail("parents.tsv: " + GoIdText(graph.Terms[t].Number) + " is its own ancestor (a cycle of parents)");
}

TGraph LoadGraph(std::span<const std::uint8_t> archive, std::future<TEntryText>& parentsText)
{
    TGraph graph;
    graph.Terms = ParseTerms(ReadEntry(archive, u"terms.tsv").View());
    // The index must be ready before the parents are read, as both ends of an edge are looked up
    // in it. The texts of both entries can go afterwards, since the graph holds names and numbers
    // of its own.
    graph.Index.Build(graph.Terms);
    ParseParents(parentsText.get().View(), graph);
    CheckAcyclic(graph);
    return graph;
}

struct TGene {
    std::uint32_t Id = 0;
    // Symbol and Name are views into the text of genes.tsv, which the constructor holds as long as
    // it uses the genes.
    std::string_view Symbol;
    std::string_view Name;
};

std::vector<TGene> ParseGenes(std::string_view text)
{
    TTableReader table(text, "genes.tsv", {"gene_id", "symbol", "name"});
    std::vector<TGene> genes;
    genes.reserve(text.size() / 40 + 1);
    std::string_view columns[3];
    while (table.Next()) {
        table.Split(columns);
        TGene gene{table.GeneId(columns[0]), columns[1], columns[2]};
        if (gene.Symbol.empty())
            table.Fail("the gene " + std::to_string(gene.Id) + " has no symbol");
        // The rising order is what the binary search in FindGene depends on. Strictly rising also
        // means that an ID leads to one gene.
        if (!genes.empty() && gene.Id <= genes.back().Id)
            table.Fail("the gene " + std::to_string(gene.Id) +
                       " is out of order or repeated (the genes go by gene ID)");
        genes.push_back(gene);
    }
    return genes;
}

std::int32_t FindGene(const std::vector<TGene>& genes, std::uint32_t id)
{
    const auto at = std::lower_bound(genes.begin(), genes.end(), id,
                                     [](const TGene& g, std::uint32_t i) { return g.Id < i; });
    return at != genes.end() && at->Id == id ? std::int32_t(at - genes.begin()) : -1;
}

std::string UpperAscii(std::string_view text)
{
    std::string upper(text);
    // Only the ASCII letters change, so the bytes of other UTF-8 characters pass through as they
    // are. Names and symbols both go through here before they are compared.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

// The direct annotation of a gene the records reach.
struct TAnnotation {
    // An index into the graph's terms, not a GO number.
    std::int32_t Term;
    // Numbers the code in the list of the part that read the row, until ReadAnnotations replaces
    // it with the index into EvidenceCodes.
    std::uint8_t Evidence;
};

// GeneOf returns a reference, so its answer for a record out of range needs an object that lasts.
const TRecordGene NoGene{};

} // namespace

const char* OntologyTitle(TOntology ontology)
{
    switch (ontology) {
    case TOntology::BiologicalProcess:
        return "biological process";
    case TOntology::MolecularFunction:
        return "molecular function";
    case TOntology::CellularComponent:
        return "cellular component";
    }
    return "";
}

bool ParseOntologyAbbreviation(std::string_view text, TOntology& ontology)
{
    if (text.size() != 2)
        return false;
    const std::string upper = UpperAscii(text);
    if (upper == "BP")
        ontology = TOntology::BiologicalProcess;
    else if (upper == "MF")
        ontology = TOntology::MolecularFunction;
    else if (upper == "CC")
        ontology = TOntology::CellularComponent;
    else
        return false;
    return true;
}

std::string GoIdText(std::uint32_t goNumber)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, goNumber).ptr;
    const std::size_t length = std::size_t(end - digits);
    // Pads to seven digits, so 8150 reads GO:0008150. A longer number is written in full, with no
    // zeros.
    return "GO:" + std::string(length < 7 ? 7 - length : 0, '0') + std::string(digits, length);
}

struct TGeneOntology::TImpl {
    // Points to the caller's records, which must outlive this object: Groups reads their values
    // long after the load.
    const TDataSets* Records = nullptr;
    TGraph Graph;
    std::vector<TRecordGene> RecordGenes;
    // Records of the same gene share a slot. Work per gene is thus done once, and counts per
    // record have to add the number of records in the slot.
    std::vector<std::int32_t> RecordSlot; // the gene's slot among those reached, -1 for none
    // Indexed by the value of TGeneMatch.
    std::array<int, 3> Counts{};
    // Direct annotations per reached gene slot, by term number.
    std::vector<std::uint32_t> AnnotationStart;
    std::vector<TAnnotation> Annotations;
    std::vector<std::string> EvidenceCodes;
    // Per reached gene slot its terms with all their ancestors; per term the records in it.
    std::vector<std::uint32_t> ClosureStart;
    std::vector<std::int32_t> Closure;
    // Counts records, not genes, and includes those that reach the term through a descendant.
    std::vector<std::int32_t> TermSize;
    tInt32s Unmapped;
    // Term names as the search reads them, made on first use.
    mutable std::once_flag NamesMade;
    mutable std::vector<std::u16string> LowerNames;

    std::span<const std::int32_t> ClosureOf(std::int32_t slot) const
    {
        const std::size_t s = std::size_t(slot);
        // The view stays good once the load is over, since Closure is not changed after Propagate.
        // The slot must not be negative, so callers test RecordSlot first.
        return {Closure.data() + ClosureStart[s], ClosureStart[s + 1] - ClosureStart[s]};
    }
    // The records of the slots that the mark says, in record order.
    tInt32s RecordsOfSlots(const std::vector<char>& slotMarked) const
    {
        tInt32s records;
        for (std::size_t r = 0; r < RecordSlot.size(); ++r)
            if (RecordSlot[r] >= 0 && slotMarked[std::size_t(RecordSlot[r])])
                records.push_back(std::int32_t(r));
        return records;
    }

    void MapRecords(const std::vector<TGene>& genes, std::string_view aliasesText,
                    std::vector<std::int32_t>& slotGene);
    void ReadAnnotations(std::string_view text, const std::vector<TGene>& genes,
                         const std::vector<std::int32_t>& slotGene);
    void ReadAnnotationRows(TTableReader table, const std::vector<TGene>& genes,
                            const std::vector<std::int32_t>& slotOfGene,
                            std::vector<std::pair<std::int32_t, TAnnotation>>& found,
                            std::vector<std::string_view>& codes) const;
    void Propagate();
};

// Keys are the records' first gene names in upper case; each learns the gene of that symbol
// and the one gene of that alias (-2: several).
void TGeneOntology::TImpl::MapRecords(const std::vector<TGene>& genes, std::string_view aliasesText,
                                      std::vector<std::int32_t>& slotGene)
{
    const std::size_t recordCount = Records->size();
    std::unordered_map<std::string, std::int32_t> keys;
    keys.reserve(recordCount * 2);
    std::vector<std::int32_t> recordKey(recordCount, -1);
    for (std::size_t r = 0; r < recordCount; ++r) {
        const tArrayOfAnsiString& names = (*Records)[r].TextList(dfGeneNames);
        // Such a record keeps the key -1 and ends among the unmapped ones.
        if (names.empty() || names.front().empty())
            continue;
        // keys.size() is read before the insertion, so new names are numbered 0, 1, 2 and so on. A
        // name met before returns its old number, and its records share one entry in the two lists
        // below.
        recordKey[r] = keys.try_emplace(UpperAscii(names.front()), std::int32_t(keys.size())).first->second;
    }
    std::vector<std::int32_t> symbolGene(keys.size(), -1), aliasGene(keys.size(), -1);
    std::string upper;
    for (std::size_t g = 0; g < genes.size(); ++g) {
        upper = UpperAscii(genes[g].Symbol);
        const auto key = keys.find(upper);
        // The test for a free entry lets the first gene win where two symbols differ only in case.
        // As the genes rise by ID, that is the one with the lowest ID.
        if (key != keys.end() && symbolGene[std::size_t(key->second)] < 0)
            symbolGene[std::size_t(key->second)] = std::int32_t(g);
    }
    TTableReader table(aliasesText, "aliases.tsv", {"gene_id", "alias"});
    std::string_view columns[2];
    std::uint32_t lastId = 0;
    std::int32_t lastGene = -1;
    while (table.Next()) {
        table.Split(columns);
        const std::uint32_t id = table.GeneId(columns[0]);
        // Successive rows of one gene reuse the last search. A changed ID is searched anew, so the
        // order of the rows affects speed and not the result.
        if (lastGene < 0 || id != lastId) {
            lastGene = FindGene(genes, id);
            lastId = id;
            if (lastGene < 0)
                table.Fail("the gene " + std::to_string(id) + " is not in genes.tsv");
        }
        upper = UpperAscii(columns[1]);
        const auto key = keys.find(upper);
        if (key == keys.end())
            continue;
        std::int32_t& gene = aliasGene[std::size_t(key->second)];
        // An alias repeated for the same gene keeps that gene, and one for a second gene turns the
        // entry to -2. From there it stays -2, as lastGene is not negative here: genes 7, 7, 9, 7
        // end as -2.
        gene = gene == -1 || gene == lastGene ? lastGene : -2;
    }

    RecordGenes.assign(recordCount, TRecordGene{});
    RecordSlot.assign(recordCount, -1);
    std::vector<std::int32_t> geneSlot(genes.size(), -1);
    for (std::size_t r = 0; r < recordCount; ++r) {
        const std::int32_t key = recordKey[r];
        TRecordGene& gene = RecordGenes[r];
        std::int32_t g = -1;
        // A symbol wins over an alias, even if another gene lists the name as its alias. The value
        // -2 fails the test for an alias, so an ambiguous one leaves the record unmapped instead
        // of picking a gene.
        if (key >= 0 && symbolGene[std::size_t(key)] >= 0) {
            g = symbolGene[std::size_t(key)];
            gene.Match = TGeneMatch::Symbol;
        } else if (key >= 0 && aliasGene[std::size_t(key)] >= 0) {
            g = aliasGene[std::size_t(key)];
            gene.Match = TGeneMatch::Alias;
        }
        // Each record adds to exactly one count, the unmapped included, so the counts sum to the
        // number of records.
        ++Counts[std::size_t(gene.Match)];
        if (g < 0) {
            Unmapped.push_back(std::int32_t(r));
            continue;
        }
        // Copied, because the genes' text is released when the constructor ends.
        gene.Symbol.assign(genes[std::size_t(g)].Symbol);
        gene.GeneName.assign(genes[std::size_t(g)].Name);
        // A gene gets its slot from the first record that reaches it. Records of the genes 40, 12,
        // 40 get the slots 0, 1, 0, and slotGene then holds the places of 40 and 12.
        if (geneSlot[std::size_t(g)] < 0) {
            geneSlot[std::size_t(g)] = std::int32_t(slotGene.size());
            slotGene.push_back(g);
        }
        RecordSlot[r] = geneSlot[std::size_t(g)];
    }
}

// One part of the annotation rows; codes numbers the evidence codes met.
void TGeneOntology::TImpl::ReadAnnotationRows(TTableReader table, const std::vector<TGene>& genes,
                                              const std::vector<std::int32_t>& slotOfGene,
                                              std::vector<std::pair<std::int32_t, TAnnotation>>& found,
                                              std::vector<std::string_view>& codes) const
{
    std::string_view columns[4];
    std::uint32_t lastId = 0;
    std::int32_t lastSlot = -1;
    bool haveLast = false;
    std::uint8_t lastEvidence = 0;
    while (table.Next()) {
        // Most rows are read here in one pass; anything unusual goes through the checked
        // split below, which names the fault.
        const std::string_view line = table.Line();
        std::size_t i = 0;
        std::uint32_t id = 0;
        // Nine digits at most keep id below 2^32 without an overflow test. A longer ID leaves a
        // digit where the tab is expected, so the row goes to the checked split.
        while (i < line.size() && i < 9 && line[i] >= '0' && line[i] <= '9')
            id = id * 10 + std::uint32_t(line[i++] - '0');
        // The minimum keeps substr within the line when it ends right after the digits, where i +
        // 1 would throw.
        const std::string_view rest = line.substr(std::min(i + 1, line.size()));
        // After the first tab a plain row has the GO ID at 0 to 9, a tab at 10, the ontology at 11
        // and 12, a tab at 13 and the evidence code from 14. In "1\tGO:0003674\tMF\tND" the rest
        // is 16 characters long and fits. A size above 14 also means that the code is not empty.
        const bool plain = i > 0 && i < line.size() && line[i] == '\t' && rest.size() > 14 &&
                           rest[10] == '\t' && rest[13] == '\t' && rest.find('\t', 14) == rest.npos;
        if (!plain) {
            table.Split(columns);
            id = table.GeneId(columns[0]);
        } else {
            columns[1] = rest.substr(0, 10);
            columns[2] = rest.substr(11, 2);
            columns[3] = rest.substr(14);
        }
        if (!haveLast || id != lastId) {
            const std::int32_t g = FindGene(genes, id);
            if (g < 0)
                table.Fail("the gene " + std::to_string(id) + " is not in genes.tsv");
            // Kept for the rows of the same gene that follow. It is -1 for a gene that no record
            // reaches.
            lastSlot = slotOfGene[std::size_t(g)];
            lastId = id;
            haveLast = true;
        }
        // The ID, the ontology and the evidence are checked before the slot is looked at, so a
        // malformed row stops the load whichever genes the records use.
        const std::uint32_t number = table.GoNumber(columns[1]);
        const TOntology ontology = table.Ontology(columns[2]);
        if (columns[3].empty())
            table.Fail("the annotation has no evidence code");
        // Only the genes the records reach are looked up further.
        if (lastSlot < 0)
            continue;
        const std::int32_t term = Graph.Index.Find(number);
        if (term < 0)
            table.Fail(GoIdText(number) + " is not in terms.tsv");
        if (Graph.Terms[std::size_t(term)].Ontology != ontology)
            table.Fail(GoIdText(number) + " is not a term of " + OntologyTitle(ontology));
        // Neighbouring rows often carry the same code, so the last one is tried before the list is
        // searched. The test for an empty list protects the read of codes[lastEvidence] on the
        // first row.
        if (codes.empty() || codes[lastEvidence] != columns[3]) {
            auto known = std::find(codes.begin(), codes.end(), columns[3]);
            if (known == codes.end()) {
                // The limit keeps the number within the eight bits of Evidence.
                if (codes.size() == 255)
                    table.Fail("more than 255 evidence codes");
                codes.push_back(columns[3]);
                known = codes.end() - 1;
            }
            lastEvidence = std::uint8_t(known - codes.begin());
        }
        found.push_back({lastSlot, {term, lastEvidence}});
    }
}

void TGeneOntology::TImpl::ReadAnnotations(std::string_view text, const std::vector<TGene>& genes,
                                           const std::vector<std::int32_t>& slotGene)
{
    // The inverse of slotGene: from a gene's place in genes to its slot, or -1.
    std::vector<std::int32_t> slotOfGene(genes.size(), -1);
    for (std::size_t s = 0; s < slotGene.size(); ++s)
        slotOfGene[std::size_t(slotGene[s])] = std::int32_t(s);
    // The header is checked once here. The readers of the parts start behind it and are told the
    // number of columns instead.
    const std::size_t bodyStart =
        TTableReader(text, "annotations.tsv", {"gene_id", "go_id", "ontology", "evidence"}).Position();
    // The rows in parts of about equal size, each starting a line, read side by side.
    const std::size_t partCount = PartCount();
    std::vector<std::size_t> bounds{bodyStart};
    for (std::size_t i = 1; i < partCount; ++i) {
        // Starting no earlier than the last bound keeps the bounds in order when one line spans
        // several guesses. A part may then be empty, which is fine, as its reader gives no rows.
        const std::size_t guess =
            std::max(bounds.back(), bodyStart + (text.size() - bodyStart) * i / partCount);
        const std::size_t lineEnd = text.find('\n', guess);
        bounds.push_back(lineEnd == text.npos ? text.size() : lineEnd + 1);
    }
    bounds.push_back(text.size());
    struct TPart {
        std::vector<std::pair<std::int32_t, TAnnotation>> Found; // (slot, annotation) in table order
        std::vector<std::string_view> Codes;                     // evidence codes as the part numbers them
    };
    std::vector<TPart> parts(partCount);
    RunInParts(partCount, [&](std::size_t p) {
        // Needs the finished graph, and reads it, genes and slotOfGene from several threads at
        // once. What a part writes goes to its own element of parts.
        ReadAnnotationRows(TTableReader(text, bounds[p], bounds[p + 1], "annotations.tsv", 4), genes,
                           slotOfGene, parts[p].Found, parts[p].Codes);
    });
    // One numbering of the codes, then the annotations by slot, each slot's in table order.
    AnnotationStart.assign(slotGene.size() + 1, 0);
    std::size_t total = 0;
    for (TPart& part : parts) {
        // Translates a part's numbers into the common ones. If part 0 met IEA and IDA and part 1
        // met IDA first, part 1's code 0 becomes 1.
        std::vector<std::uint8_t> code(part.Codes.size());
        for (std::size_t c = 0; c < part.Codes.size(); ++c) {
            auto known = std::find(EvidenceCodes.begin(), EvidenceCodes.end(), part.Codes[c]);
            if (known == EvidenceCodes.end()) {
                if (EvidenceCodes.size() == 255)
                    Fail("annotations.tsv: more than 255 evidence codes");
                EvidenceCodes.emplace_back(part.Codes[c]);
                known = EvidenceCodes.end() - 1;
            }
            code[c] = std::uint8_t(known - EvidenceCodes.begin());
        }
        for (auto& [slot, annotation] : part.Found) {
            // Renumbered in the same pass that counts the annotations per slot, so the copy into
            // Annotations further down needs no translation.
            annotation.Evidence = code[annotation.Evidence];
            ++AnnotationStart[std::size_t(slot) + 1];
        }
        total += part.Found.size();
    }
    for (std::size_t s = 0; s < slotGene.size(); ++s)
        AnnotationStart[s + 1] += AnnotationStart[s];
    Annotations.resize(total);
    std::vector<std::uint32_t> fill(AnnotationStart.begin(), AnnotationStart.end() - 1);
    // Going through the parts in order keeps each slot's annotations in table order. DirectTerms
    // relies on this to join the evidence of neighbouring rows for one term.
    for (const TPart& part : parts)
        for (const auto& [slot, annotation] : part.Found)
            Annotations[fill[std::size_t(slot)]++] = annotation;
}

// Each reached gene's terms and all their ancestors, and the size of each term.
void TGeneOntology::TImpl::Propagate()
{
    const std::size_t termCount = Graph.Terms.size();
    const std::size_t slots = AnnotationStart.empty() ? 0 : AnnotationStart.size() - 1;
    std::vector<std::int32_t> recordsOfSlot(slots, 0);
    for (std::int32_t slot : RecordSlot)
        if (slot >= 0)
            ++recordsOfSlot[std::size_t(slot)];
    // The slots in parts, each walked up on a thread of its own with its own marks.
    struct TPart {
        std::vector<std::uint32_t> Ends; // closure end of each slot of the part
        std::vector<std::int32_t> Closure;
        std::vector<std::int32_t> TermSize;
    };
    // Aims at 64 slots or more per part, so a small set stays on this thread: 100 slots give one
    // part, and 200 give three if the CPUs allow it. The outer maximum keeps the divisions below
    // from dividing by zero.
    const std::size_t partCount = std::max<std::size_t>(1, std::min(PartCount(), slots / 64));
    std::vector<TPart> parts(partCount);
    RunInParts(partCount, [&](std::size_t p) {
        TPart& part = parts[p];
        // Both limits come from the same formula, so the parts join without a gap or an overlap.
        // Ten slots in three parts give 0 to 3, 3 to 6 and 6 to 10, each without its end.
        const std::size_t first = slots * p / partCount, last = slots * (p + 1) / partCount;
        part.Closure.reserve((last - first) * 128);
        part.TermSize.assign(termCount, 0);
        std::vector<std::uint32_t> stamp(termCount, 0);
        std::vector<std::int32_t> stack;
        for (std::size_t s = first; s < last; ++s) {
            // A mark of its own per slot saves clearing stamp between slots. It starts at 1
            // because 0 stands for a term not yet met.
            const std::uint32_t mark = std::uint32_t(s + 1);
            for (std::uint32_t a = AnnotationStart[s]; a < AnnotationStart[s + 1]; ++a) {
                const std::int32_t t = Annotations[a].Term;
                // A gene may have the same term under several evidence codes, and stamping when
                // pushing lets the term onto the stack once.
                if (stamp[std::size_t(t)] != mark) {
                    stamp[std::size_t(t)] = mark;
                    stack.push_back(t);
                }
            }
            const std::int32_t records = recordsOfSlot[s];
            while (!stack.empty()) {
                const std::size_t t = std::size_t(stack.back());
                stack.pop_back();
                part.Closure.push_back(std::int32_t(t));
                // A gene that two records share adds 2 to each of its terms, since the sizes count
                // records.
                part.TermSize[t] += records;
                for (std::uint32_t e = Graph.ParentStart[t]; e < Graph.ParentStart[t + 1]; ++e) {
                    const std::int32_t parent = Graph.Parents[e];
                    // A term with two parents that share a grandparent reaches that grandparent
                    // twice, and the stamp lets it in once. Otherwise the closure would hold
                    // duplicates and the sizes would be too high.
                    if (stamp[std::size_t(parent)] != mark) {
                        stamp[std::size_t(parent)] = mark;
                        stack.push_back(parent);
                    }
                }
            }
            part.Ends.push_back(std::uint32_t(part.Closure.size()));
        }
    });
    ClosureStart.assign(1, 0);
    ClosureStart.reserve(slots + 1);
    TermSize.assign(termCount, 0);
    for (const TPart& part : parts) {
        // Read before the loop, as push_back changes back(). A part's ends count from its own
        // closure: ends 5, 9 and then 4, 6 give the starts 0, 5, 9, 13, 15.
        const std::uint32_t base = ClosureStart.back();
        for (std::uint32_t end : part.Ends)
            ClosureStart.push_back(base + end);
        Closure.insert(Closure.end(), part.Closure.begin(), part.Closure.end());
        for (std::size_t t = 0; t < termCount; ++t)
            TermSize[t] += part.TermSize[t];
    }
}

TGeneOntology::TGeneOntology(std::span<const std::uint8_t> archive, const TDataSets& records)
    : FImpl(std::make_unique<TImpl>())
{
    // Kept as a pointer, so records must live as long as this object.
    FImpl->Records = &records;
    if (archive.empty())
        Fail("this program was built without it");
    // The big entries inflate on threads of their own while the small ones are parsed here.
    const auto policy = UsableCpuCount() > 1 ? std::launch::async : std::launch::deferred;
    // With a single usable CPU the policy is deferred, and the work then runs on this thread
    // inside get().
    std::future<TEntryText> annotationsText = std::async(policy, ReadEntry, archive, u"annotations.tsv");
    std::future<TEntryText> parentsText = std::async(policy, ReadEntry, archive, u"parents.tsv");
    // LoadGraph waits for parentsText by reference, so graph is declared after it. If a later step
    // throws, graph is destroyed first, and its destructor waits for a running thread while
    // parentsText still exists.
    std::future<TGraph> graph = std::async(policy, LoadGraph, archive, std::ref(parentsText));

    // Held in a variable, because the genes parsed from it are views into this text.
    const TEntryText genesText = ReadEntry(archive, u"genes.tsv");
    const std::vector<TGene> genes = ParseGenes(genesText.View());
    std::vector<std::int32_t> slotGene;
    // Matching the records needs no graph, so it can go on while the graph is still loading. The
    // text of the aliases may end with this statement, as nothing from it is kept.
    FImpl->MapRecords(genes, ReadEntry(archive, u"aliases.tsv").View(), slotGene);
    // The graph must be in place before the annotations are read, which look up their terms in it.
    // Propagate in turn needs both.
    FImpl->Graph = graph.get();
    FImpl->ReadAnnotations(annotationsText.get().View(), genes, slotGene);
    FImpl->Propagate();
}

// Defined here, where TImpl is complete and the unique_ptr can delete it.
TGeneOntology::~TGeneOntology() = default;

std::size_t TGeneOntology::RecordCount() const
{
    return FImpl->RecordGenes.size();
}

const TRecordGene& TGeneOntology::GeneOf(std::size_t record) const
{
    return record < FImpl->RecordGenes.size() ? FImpl->RecordGenes[record] : NoGene;
}

std::vector<TDirectTerm> TGeneOntology::DirectTerms(std::size_t record, TOntology ontology) const
{
    std::vector<TDirectTerm> result;
    if (record >= FImpl->RecordSlot.size() || FImpl->RecordSlot[record] < 0)
        return result;
    const std::size_t slot = std::size_t(FImpl->RecordSlot[record]);
    for (std::uint32_t a = FImpl->AnnotationStart[slot]; a < FImpl->AnnotationStart[slot + 1]; ++a) {
        const TAnnotation& annotation = FImpl->Annotations[a];
        const TGoTerm& term = FImpl->Graph.Terms[std::size_t(annotation.Term)];
        if (term.Ontology != ontology)
            continue;
        const std::string& evidence = FImpl->EvidenceCodes[annotation.Evidence];
        // Joins rows of one term that follow each other, so IDA and IPI for the same term read
        // "IDA, IPI". Ancestors are not listed: this walks the annotations and not the closure.
        if (!result.empty() && result.back().Number == term.Number) {
            result.back().Evidence += ", " + evidence;
        } else {
            result.push_back({term.Number, evidence});
        }
    }
    return result;
}

const TGoTerm* TGeneOntology::Term(std::uint32_t goNumber) const
{
    const std::int32_t t = FImpl->Graph.Index.Find(goNumber);
    // The pointer leads into the graph's own list and is good as long as this object lives.
    return t < 0 ? nullptr : &FImpl->Graph.Terms[std::size_t(t)];
}

int TGeneOntology::MappedCount(TGeneMatch match) const
{
    return FImpl->Counts[std::size_t(match)];
}

std::vector<TEnrichmentRow> TGeneOntology::Enrich(std::span<const std::int32_t> result,
                                                  TOntology ontology) const
{
    const TImpl& impl = *FImpl;
    const std::size_t recordCount = impl.RecordSlot.size();
    const std::vector<TGoTerm>& terms = impl.Graph.Terms;
    // k per term from the result's records alone: a result is mostly far smaller than a term list.
    std::vector<char> inResult(recordCount, 0);
    std::vector<std::int32_t> k(terms.size(), 0);
    int n = 0;
    for (std::int32_t r : result) {
        // Repeats and numbers out of range are skipped, so a record listed twice does not raise n
        // or k.
        if (r < 0 || std::size_t(r) >= recordCount || inResult[std::size_t(r)])
            continue;
        inResult[std::size_t(r)] = 1;
        const std::int32_t slot = impl.RecordSlot[std::size_t(r)];
        // A record without a gene has no terms and is left out of n as well, because it could not
        // be found in a term.
        if (slot < 0)
            continue;
        ++n;
        for (std::int32_t t : impl.ClosureOf(slot))
            ++k[std::size_t(t)];
    }
    const int N = impl.Counts[1] + impl.Counts[2];
    std::vector<TEnrichmentRow> tested;
    for (std::size_t t = 0; t < terms.size(); ++t) {
        // The limits apply to the term's size among all the records, not in the result, so the set
        // of tested terms is the same for each result.
        const int K = impl.TermSize[t];
        if (terms[t].Ontology != ontology || K < EnrichMinTermSize || K > EnrichMaxTermSize)
            continue;
        TEnrichmentRow row;
        row.Number = terms[t].Number;
        row.k = k[t];
        row.K = K;
        row.n = n;
        row.N = N;
        // With k = 5 of n = 20 against K = 50 of N = 1000 this is 0.25 / 0.05 = 5. A result
        // without mapped records gives 0 instead of a division by zero.
        row.Fold = n > 0 ? (double(row.k) / n) / (double(K) / N) : 0;
        // The chance of finding at least none is 1, so the tail is not computed for k = 0.
        row.P = row.k > 0 ? HypergeometricUpperTail(row.k, K, n, N) : 1;
        tested.push_back(row);
    }
    std::vector<double> p(tested.size());
    for (std::size_t i = 0; i < tested.size(); ++i)
        p[i] = tested[i].P;
    const std::vector<double> q = BenjaminiHochberg(p);
    std::vector<TEnrichmentRow> rows;
    for (std::size_t i = 0; i < tested.size(); ++i) {
        // Terms without a record in the result are dropped only after the correction. They were
        // tested too, and removing them earlier would make the q values too small.
        if (tested[i].k < 1)
            continue;
        tested[i].Q = q[i];
        rows.push_back(tested[i]);
    }
    std::sort(rows.begin(), rows.end(), [](const TEnrichmentRow& a, const TEnrichmentRow& b) {
        // The GO number settles ties, as std::sort does not keep the order of equal elements.
        return a.P != b.P ? a.P < b.P : a.Number < b.Number;
    });
    return rows;
}

std::vector<TGroupRow> TGeneOntology::Groups(std::span<const std::int32_t> listed, TDataField measure) const
{
    const TImpl& impl = *FImpl;
    const std::size_t recordCount = impl.RecordSlot.size();
    const std::vector<TGoTerm>& terms = impl.Graph.Terms;
    // The pool: the listed mapped records with a value, each ranked among them.
    std::vector<char> inPool(recordCount, 0);
    std::vector<std::int32_t> pool;
    std::vector<double> values;
    for (std::int32_t r : listed) {
        // A repeated record would count twice in the ranks and medians, and one without a slot
        // belongs to no term.
        if (r < 0 || std::size_t(r) >= recordCount || inPool[std::size_t(r)] ||
            impl.RecordSlot[std::size_t(r)] < 0)
            continue;
        const double value = MeasureValue((*impl.Records)[std::size_t(r)], measure);
        if (IsMissing(value))
            continue;
        inPool[std::size_t(r)] = 1;
        pool.push_back(r);
        // values[i] belongs to pool[i], and after ranking ranks.Ranks[i] does as well. The loops
        // below rely on this.
        values.push_back(value);
    }
    const TRanks ranks = MidRanks(values);
    // Each biological-process term's pooled values, gathered in one pass over the pool.
    std::vector<std::uint32_t> start(terms.size() + 1, 0);
    for (std::int32_t r : pool)
        for (std::int32_t t : impl.ClosureOf(impl.RecordSlot[std::size_t(r)]))
            if (terms[std::size_t(t)].Ontology == TOntology::BiologicalProcess)
                ++start[std::size_t(t) + 1];
    // Turns the counts into starts, so the values of term t will lie from start[t] up to start[t +
    // 1]. Terms of the other ontologies get an empty stretch and fall out by their size.
    for (std::size_t t = 0; t < terms.size(); ++t)
        start[t + 1] += start[t];
    std::vector<double> termValues(start.back());
    std::vector<double> rankSum(terms.size(), 0);
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < pool.size(); ++i) {
        for (std::int32_t t : impl.ClosureOf(impl.RecordSlot[std::size_t(pool[i])])) {
            // Small terms have room in termValues but are not filled. The loop that builds the
            // rows must use the same limit, or it would take the median of zeros.
            if (terms[std::size_t(t)].Ontology != TOntology::BiologicalProcess ||
                start[std::size_t(t) + 1] - start[std::size_t(t)] < std::uint32_t(GroupMinSize))
                continue;
            termValues[fill[std::size_t(t)]++] = values[i];
            rankSum[std::size_t(t)] += ranks.Ranks[i];
        }
    }
    std::vector<TGroupRow> rows;
    for (std::size_t t = 0; t < terms.size(); ++t) {
        const std::uint32_t count = start[t + 1] - start[t];
        if (count < std::uint32_t(GroupMinSize))
            continue;
        TGroupRow row;
        row.Number = terms[t].Number;
        row.N = int(count);
        // May reorder the term's stretch, which is no loss: the rank sums are already taken, and
        // the other terms have stretches of their own.
        row.Median = MedianInPlace(std::span(termValues).subspan(start[t], count));
        row.P = MannWhitneyP(rankSum[t], count, pool.size(), ranks.TieSum);
        rows.push_back(row);
    }
    // The correction covers the terms that reached the minimum size, as no others were tested.
    std::vector<double> p(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        p[i] = rows[i].P;
    const std::vector<double> q = BenjaminiHochberg(p);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].Q = q[i];
    std::sort(rows.begin(), rows.end(), [](const TGroupRow& a, const TGroupRow& b) {
        // The highest median comes first, and equal medians go by GO number so that the order is
        // fixed.
        return a.Median != b.Median ? a.Median > b.Median : a.Number < b.Number;
    });
    return rows;
}

bool TGeneOntology::Available(std::string& error) const
{
    // An object that exists has loaded in full, since the constructor throws on a failure.
    error.clear();
    return true;
}

tInt32s TGeneOntology::RecordsInTerm(std::uint32_t goNumber) const
{
    const TImpl& impl = *FImpl;
    const std::int32_t term = impl.Graph.Index.Find(goNumber);
    if (term < 0 || impl.TermSize[std::size_t(term)] == 0)
        return {};
    // Propagate begins ClosureStart with a 0, so it has one entry more than there are slots, and
    // the subtraction is good even without a slot.
    std::vector<char> slotMarked(impl.ClosureStart.size() - 1, 0);
    for (std::size_t s = 0; s < slotMarked.size(); ++s) {
        const std::span<const std::int32_t> closure = impl.ClosureOf(std::int32_t(s));
        // The closure is in the order of the walk and not sorted, so it has to be searched from
        // end to end.
        slotMarked[s] = std::find(closure.begin(), closure.end(), term) != closure.end();
    }
    return impl.RecordsOfSlots(slotMarked);
}

tInt32s TGeneOntology::RecordsInTermsNamed(std::u16string_view word, bool wordStart, bool wordEnd) const
{
    const TImpl& impl = *FImpl;
    if (word.empty())
        return {};
    // The object is const and may be searched from several threads, so call_once lets one of them
    // make the names while the others wait. If making them throws, the next search tries again.
    std::call_once(impl.NamesMade, [&] {
        impl.LowerNames.resize(impl.Graph.Terms.size());
        for (std::size_t t = 0; t < impl.Graph.Terms.size(); ++t) {
            impl.LowerNames[t] = BytesToStr(impl.Graph.Terms[t].Name, cpUtf8);
            LowerAsciiInPlace(std::span(impl.LowerNames[t]));
        }
    });
    std::vector<char> termMarked(impl.LowerNames.size(), 0);
    bool any = false;
    for (std::size_t t = 0; t < impl.LowerNames.size(); ++t) {
        // Sets the mark and any together. A term without records is not compared, as it could not
        // add to the answer.
        if (impl.TermSize[t] > 0 && ContainsWord(word, impl.LowerNames[t], wordStart, wordEnd))
            termMarked[t] = any = true;
    }
    if (!any)
        return {};
    std::vector<char> slotMarked(impl.ClosureStart.size() - 1, 0);
    for (std::size_t s = 0; s < slotMarked.size(); ++s)
        for (std::int32_t t : impl.ClosureOf(std::int32_t(s)))
            if (termMarked[std::size_t(t)]) {
                // One marked term is enough for the gene, and the records of its slot then appear
                // once however many names match.
                slotMarked[s] = 1;
                break;
            }
    return impl.RecordsOfSlots(slotMarked);
}

tInt32s TGeneOntology::UnmappedRecords() const
{
    return FImpl->Unmapped;
}

// Keeps what it is given and reads nothing yet, so errors in the archive show at the first Get and
// not here. The bytes behind the span must last until then.
TGeneOntologyOnDemand::TGeneOntologyOnDemand(std::span<const std::uint8_t> archive, const TDataSets& records)
    : FArchive(archive), FRecords(records)
{
}

TGeneOntologyOnDemand::~TGeneOntologyOnDemand() = default;

const TGeneOntology* TGeneOntologyOnDemand::Get(std::string& error) const
{
    if (!FTried) {
        // Set before the attempt, so a failed load is not repeated: later calls return null with
        // the stored message.
        FTried = true;
        try {
            FOntology = std::make_unique<TGeneOntology>(FArchive, FRecords);
        } catch (const EGeneOntologyError& e) {
            FError = e.what();
        }
    }
    // error is written only on failure. After a success it still holds what the caller had in it.
    if (!FOntology)
        error = FError;
    return FOntology.get();
}

const TGeneOntology* TGeneOntologyOnDemand::Loaded() const
{
    // Drops the message, so the queries below that go through here fail silently. Available is the
    // call that passes the reason on.
    std::string error;
    return Get(error);
}

bool TGeneOntologyOnDemand::Available(std::string& error) const
{
    return Get(error) != nullptr;
}

tInt32s TGeneOntologyOnDemand::RecordsInTerm(std::uint32_t goNumber) const
{
    const TGeneOntology* ontology = Loaded();
    // An empty list can mean a term without records or a load that failed, and Available tells the
    // two apart. The first such query also pays for the load.
    return ontology ? ontology->RecordsInTerm(goNumber) : tInt32s();
}

tInt32s TGeneOntologyOnDemand::RecordsInTermsNamed(std::u16string_view word, bool wordStart,
                                                   bool wordEnd) const
{
    const TGeneOntology* ontology = Loaded();
    return ontology ? ontology->RecordsInTermsNamed(word, wordStart, wordEnd) : tInt32s();
}

tInt32s TGeneOntologyOnDemand::UnmappedRecords() const
{
    const TGeneOntology* ontology = Loaded();
    // After a failed load this is empty too, which does not mean that the records were all
    // matched.
    return ontology ? ontology->UnmappedRecords() : tInt32s();
}
