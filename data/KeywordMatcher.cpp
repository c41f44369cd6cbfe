#include "data/KeywordMatcher.h"

#include "text/kpAnsiCodePage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

using TWord = std::uint64_t;
constexpr std::size_t WordBits = 64;

// A keyword's text with its word conditions, or a field term: what a record is tested for.
struct TTerm {
    int Text = 0; // -1 for a field term
    bool WordStart = false;
    bool WordEnd = false;
    const TFieldTerm* Field = nullptr;
};

struct TGroupKeyword {
    int Term = 0;
    bool Excluded = false;
    friend auto operator<=>(const TGroupKeyword&, const TGroupKeyword&) = default;
};

// The query with every repetition folded: distinct texts, distinct terms, and groups of
// distinct keywords, each group once. A group that wants a term both present and absent
// can never hold and is left out.
struct TCompiledQuery {
    std::vector<std::u16string_view> Texts;
    std::vector<TTerm> Terms;
    std::vector<std::vector<int>> TermsOfText;
    std::vector<int> FieldTerms; // the terms with a Field
    // The groups back to back: group g is Keywords[GroupStarts[g] .. GroupStarts[g + 1]).
    std::vector<TGroupKeyword> Keywords;
    std::vector<std::size_t> GroupStarts;
    bool Empty() const { return GroupStarts.size() < 2; }
};

TCompiledQuery Compile(const TKeywordGroups& query)
{
    TCompiledQuery c;
    std::unordered_map<std::u16string_view, int> textIds;
    std::unordered_map<int, int> termIds; // text * 4 + word conditions
    std::unordered_map<std::u16string_view, int> fieldTermIds;
    std::vector<std::vector<TGroupKeyword>> groups;
    for (const TKeywords& group : query) {
        std::vector<TGroupKeyword> keywords;
        keywords.reserve(group.size());
        for (const TKeyword& k : group) {
            if (k.Term) {
                // The same token always reads as the same term.
                const auto [term, newTerm] = fieldTermIds.emplace(k.Text, int(c.Terms.size()));
                if (newTerm) {
                    c.Terms.push_back({-1, false, false, &*k.Term});
                    c.FieldTerms.push_back(term->second);
                }
                keywords.push_back({term->second, k.Excluded});
                continue;
            }
            const auto [text, newText] = textIds.emplace(k.Text, int(c.Texts.size()));
            if (newText) {
                c.Texts.push_back(k.Text);
                c.TermsOfText.emplace_back();
            }
            const int key = text->second * 4 + (k.WordStart ? 2 : 0) + (k.WordEnd ? 1 : 0);
            const auto [term, newTerm] = termIds.emplace(key, int(c.Terms.size()));
            if (newTerm) {
                c.Terms.push_back({text->second, k.WordStart, k.WordEnd});
                c.TermsOfText[std::size_t(text->second)].push_back(term->second);
            }
            keywords.push_back({term->second, k.Excluded});
        }
        std::sort(keywords.begin(), keywords.end());
        keywords.erase(std::unique(keywords.begin(), keywords.end()), keywords.end());
        bool contradicts = false;
        for (std::size_t i = 1; i < keywords.size(); ++i)
            contradicts = contradicts || keywords[i].Term == keywords[i - 1].Term;
        if (!contradicts)
            groups.push_back(std::move(keywords));
    }
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    for (const std::vector<TGroupKeyword>& group : groups) {
        c.GroupStarts.push_back(c.Keywords.size());
        c.Keywords.insert(c.Keywords.end(), group.begin(), group.end());
    }
    if (!groups.empty())
        c.GroupStarts.push_back(c.Keywords.size());
    return c;
}

// Per term, one bit per record of a run of 64 records: the term holds there.
class TTermBits
{
  public:
    TTermBits(std::size_t terms, std::size_t chunks) : FChunks(chunks), FBits(terms * chunks, 0) {}
    TWord& At(int term, std::size_t chunk) { return FBits[std::size_t(term) * FChunks + chunk]; }
    TWord At(int term, std::size_t chunk) const { return FBits[std::size_t(term) * FChunks + chunk]; }
    void Clear() { std::fill(FBits.begin(), FBits.end(), 0); }

  private:
    std::size_t FChunks;
    std::vector<TWord> FBits;
};

// The records of one chunk that match: each group narrows the records not matched yet,
// and stops at the first keyword that leaves none.
TWord MatchChunk(const TCompiledQuery& c, const TTermBits& bits, std::size_t chunk, TWord records)
{
    TWord matched = 0;
    const TGroupKeyword* keywords = c.Keywords.data();
    for (std::size_t g = 0; g + 1 < c.GroupStarts.size(); ++g) {
        TWord holds = records & ~matched;
        for (std::size_t k = c.GroupStarts[g]; k < c.GroupStarts[g + 1]; ++k) {
            const TWord present = bits.At(keywords[k].Term, chunk);
            holds &= keywords[k].Excluded ? ~present : present;
            if (holds == 0)
                break;
        }
        matched |= holds;
        if (matched == records)
            break;
    }
    return matched;
}

TWord ChunkRecords(std::size_t chunk, std::size_t count)
{
    const std::size_t n = std::min(WordBits, count - chunk * WordBits);
    return n == WordBits ? ~TWord(0) : (TWord(1) << n) - 1;
}

// The field terms of the records first .. last - 1, whose chunks count from firstChunk.
void FillFieldTerms(const TCompiledQuery& c, const TSearchTexts& texts, std::size_t first, std::size_t last,
                    std::size_t firstChunk, TTermBits& bits)
{
    std::vector<char> present;
    for (const int term : c.FieldTerms) {
        const TFieldTerm& field = *c.Terms[std::size_t(term)].Field;
        // Over all records, the one keyword of a "name:" or "desc:" term is first looked for in
        // the names-only texts, which hold it wherever the term can hold.
        const bool scanned = last - first == texts.Count() && field.Alias->Kind == TTermKind::Keyword &&
                             field.Values.size() == 1 && !field.Values.front().Missing &&
                             texts.MarkRecordsContaining(field.Values.front().Word, true, present);
        for (std::size_t r = first; r < last; ++r)
            if ((!scanned || present[r]) && FieldTermHolds(field, texts, r))
                bits.At(term, r / WordBits - firstChunk) |= TWord(1) << (r % WordBits);
    }
}

// Few texts: one fast scan of all records per text, then the word conditions checked in
// the records the scan found.
void FillByScans(const TCompiledQuery& c, const TSearchTexts& texts, bool doNotSearchIDs, TTermBits& bits)
{
    std::vector<char> present;
    for (std::size_t t = 0; t < c.Texts.size(); ++t) {
        const bool exact = texts.MarkRecordsContaining(c.Texts[t], doNotSearchIDs, present);
        for (std::size_t r = 0; r < texts.Count(); ++r) {
            if (exact && !present[r])
                continue;
            for (const int term : c.TermsOfText[t]) {
                const TTerm& m = c.Terms[std::size_t(term)];
                const bool plain = !m.WordStart && !m.WordEnd;
                if ((exact && plain) ||
                    FindWord(c.Texts[t], texts.Text(r, doNotSearchIDs), m.WordStart, m.WordEnd, 1) >= 1)
                    bits.At(term, r / WordBits) |= TWord(1) << (r % WordBits);
            }
        }
    }
}

// Many texts: an Aho-Corasick automaton over the bytes of the search texts (Windows-1252,
// one byte per character), run once over each record.
class TTextAutomaton
{
  public:
    explicit TTextAutomaton(const TCompiledQuery& c);
    // Sets the bits, at bit, of the terms that hold in the record's bytes.
    void Scan(std::string_view bytes, TTermBits& bits, std::size_t chunk, TWord bit) const;

  private:
    struct TNode {
        int Fail = 0;
        int Text = -1; // the text that ends here
        int Next = -1; // the nearest node down the failure links where a text ends
        int Edges = 0; // first edge in FEdges
        int EdgeCount = 0;
    };
    struct TEdge {
        std::uint8_t Byte;
        int Child;
    };
    int Child(int node, std::uint8_t b) const;
    int Step(int node, std::uint8_t b) const;
    void MakeDenseRows(std::size_t shallowNodes);

    std::vector<TNode> FNodes;
    std::vector<TEdge> FEdges;
    std::array<int, 256> FRoot{};      // the root's transitions, dense
    std::array<bool, 256> FUsed{};     // bytes that occur in some text
    std::array<bool, 256> FWordByte{}; // bytes whose character is a word character
    std::vector<int> FLength;
    // Complete transitions of the shallow nodes, where a scan spends most of its steps:
    // FDense[node * FSymbols + FSymbolOf[byte]] for the first FDenseRows nodes (breadth
    // first), a bounded number.
    int FDenseRows = 0;
    std::vector<int> FDense;
    std::array<std::uint8_t, 256> FSymbolOf{};
    int FSymbols = 0;
    struct THit {
        int Length;    // of the text that ends at the node
        int TermStart; // its terms in FTextTerms
        int TermEnd;
        int Next; // the next hit down the failure links, or -1
    };
    std::vector<THit> FHits;
    std::vector<int> FFirstHit;        // the node itself or its Next, when a text ends there
    std::vector<std::uint8_t> FHasHit; // FFirstHit is a node
    struct TTextTerm {
        int Term;
        bool WordStart;
        bool WordEnd;
    };
    std::vector<TTextTerm> FTextTerms; // the terms of each text, text after text
    std::vector<int> FTextTermStart;
};

constexpr int DenseDepth = 3;
constexpr std::size_t DenseEntries = 1 << 16;

// The byte of a character in the search texts; none when no byte decodes to it.
std::optional<std::uint8_t> ByteOf(char16_t c)
{
    static const std::unordered_map<char16_t, std::uint8_t> bytes = [] {
        std::unordered_map<char16_t, std::uint8_t> map;
        for (int b = 0; b < 256; ++b)
            map.emplace(AnsiCharToStr(char(b)), std::uint8_t(b));
        return map;
    }();
    const auto it = bytes.find(c);
    if (it == bytes.end())
        return std::nullopt;
    return it->second;
}

TTextAutomaton::TTextAutomaton(const TCompiledQuery& c) : FNodes(1), FLength(c.Texts.size(), 0)
{
    for (int b = 0; b < 256; ++b)
        FWordByte[std::size_t(b)] = IsWordChar(AnsiCharToStr(char(b)));
    // The texts as bytes; a text with a character no byte decodes to is never found.
    std::vector<std::basic_string<std::uint8_t>> texts(c.Texts.size());
    std::vector<int> live;
    std::size_t longest = 0;
    for (std::size_t t = 0; t < c.Texts.size(); ++t) {
        for (const char16_t ch : c.Texts[t]) {
            const std::optional<std::uint8_t> b = ByteOf(ch);
            if (!b) {
                texts[t].clear();
                break;
            }
            texts[t] += *b;
        }
        if (texts[t].empty())
            continue;
        FLength[t] = int(texts[t].size());
        longest = std::max(longest, texts[t].size());
        live.push_back(int(t));
    }
    // The trie, one depth after the other, so that nodes are numbered breadth first and the
    // shallow ones (those with dense rows) come first.
    std::map<std::pair<int, std::uint8_t>, int> children;
    std::vector<int> at(c.Texts.size(), 0);
    std::size_t shallow = 0;
    for (std::size_t depth = 0; depth < longest; ++depth) {
        for (const int t : live) {
            const std::basic_string<std::uint8_t>& bytes = texts[std::size_t(t)];
            if (depth >= bytes.size())
                continue;
            const std::uint8_t b = bytes[depth];
            FUsed[b] = true;
            const auto [it, added] = children.emplace(std::pair(at[std::size_t(t)], b), int(FNodes.size()));
            if (added)
                FNodes.emplace_back();
            at[std::size_t(t)] = it->second;
            if (depth + 1 == bytes.size())
                FNodes[std::size_t(it->second)].Text = t;
        }
        if (depth + 1 == std::size_t(DenseDepth))
            shallow = FNodes.size();
    }
    if (longest < std::size_t(DenseDepth))
        shallow = FNodes.size();
    // Edges grouped by node, in byte order (the map's order).
    FEdges.reserve(children.size());
    for (const auto& [key, child] : children) {
        TNode& parent = FNodes[std::size_t(key.first)];
        if (parent.EdgeCount == 0)
            parent.Edges = int(FEdges.size());
        ++parent.EdgeCount;
        FEdges.push_back({key.second, child});
    }
    children.clear();
    FRoot.fill(0);
    for (int e = 0; e < FNodes[0].EdgeCount; ++e)
        FRoot[FEdges[std::size_t(e)].Byte] = FEdges[std::size_t(e)].Child;
    // Failure links breadth first: a node's link is known before its children's.
    std::vector<int> queue;
    queue.reserve(FNodes.size());
    for (int e = 0; e < FNodes[0].EdgeCount; ++e)
        queue.push_back(FEdges[std::size_t(FNodes[0].Edges + e)].Child);
    for (std::size_t q = 0; q < queue.size(); ++q) {
        const int node = queue[q];
        const TNode& n = FNodes[std::size_t(node)];
        for (int e = 0; e < n.EdgeCount; ++e) {
            const TEdge edge = FEdges[std::size_t(n.Edges + e)];
            TNode& child = FNodes[std::size_t(edge.Child)];
            child.Fail = Step(n.Fail, edge.Byte);
            const TNode& fail = FNodes[std::size_t(child.Fail)];
            child.Next = fail.Text >= 0 ? child.Fail : fail.Next;
            queue.push_back(edge.Child);
        }
    }
    for (const std::vector<int>& terms : c.TermsOfText) {
        FTextTermStart.push_back(int(FTextTerms.size()));
        for (const int term : terms)
            FTextTerms.push_back(
                {term, c.Terms[std::size_t(term)].WordStart, c.Terms[std::size_t(term)].WordEnd});
    }
    FTextTermStart.push_back(int(FTextTerms.size()));
    // One hit record per node where a text ends, chained as the Next links run.
    std::vector<int> hitOf(FNodes.size(), -1);
    for (std::size_t i = 0; i < FNodes.size(); ++i) {
        const int text = FNodes[i].Text;
        if (text < 0)
            continue;
        hitOf[i] = int(FHits.size());
        FHits.push_back({FLength[std::size_t(text)], FTextTermStart[std::size_t(text)],
                         FTextTermStart[std::size_t(text) + 1], -1});
    }
    for (std::size_t i = 0; i < FNodes.size(); ++i)
        if (hitOf[i] >= 0 && FNodes[i].Next >= 0)
            FHits[std::size_t(hitOf[i])].Next = hitOf[std::size_t(FNodes[i].Next)];
    FFirstHit.resize(FNodes.size());
    FHasHit.resize(FNodes.size());
    for (std::size_t i = 0; i < FNodes.size(); ++i) {
        const int first = FNodes[i].Text >= 0 ? int(i) : FNodes[i].Next;
        FFirstHit[i] = first >= 0 ? hitOf[std::size_t(first)] : -1;
        FHasHit[i] = FFirstHit[i] >= 0;
    }
    MakeDenseRows(shallow);
}

void TTextAutomaton::MakeDenseRows(std::size_t shallowNodes)
{
    // Symbol 0 stands for every byte no text holds: back to the root.
    FSymbols = 1;
    for (int b = 0; b < 256; ++b)
        if (FUsed[std::size_t(b)])
            FSymbolOf[std::size_t(b)] = std::uint8_t(FSymbols++);
    const std::size_t rows = std::min(shallowNodes, DenseEntries / std::size_t(FSymbols));
    // Built from the sparse transitions; the rows take over once all are there.
    std::vector<int> dense(rows * std::size_t(FSymbols));
    for (std::size_t node = 0; node < rows; ++node)
        for (int b = 0; b < 256; ++b)
            if (FUsed[std::size_t(b)])
                dense[node * std::size_t(FSymbols) + FSymbolOf[std::size_t(b)]] =
                    Step(int(node), std::uint8_t(b));
    FDense = std::move(dense);
    FDenseRows = int(rows);
}

int TTextAutomaton::Child(int node, std::uint8_t b) const
{
    const TNode& n = FNodes[std::size_t(node)];
    const TEdge* first = FEdges.data() + n.Edges;
    const TEdge* last = first + n.EdgeCount;
    if (n.EdgeCount <= 4) {
        for (const TEdge* e = first; e != last; ++e)
            if (e->Byte == b)
                return e->Child;
        return -1;
    }
    const TEdge* it =
        std::lower_bound(first, last, b, [](const TEdge& e, std::uint8_t v) { return e.Byte < v; });
    return it != last && it->Byte == b ? it->Child : -1;
}

int TTextAutomaton::Step(int node, std::uint8_t b) const
{
    if (!FUsed[b])
        return 0;
    for (;;) {
        if (node < FDenseRows)
            return FDense[std::size_t(node) * std::size_t(FSymbols) + FSymbolOf[b]];
        if (node == 0)
            break;
        const int child = Child(node, b);
        if (child >= 0)
            return child;
        node = FNodes[std::size_t(node)].Fail;
    }
    return FRoot[b];
}

void TTextAutomaton::Scan(std::string_view bytes, TTermBits& bits, std::size_t chunk, TWord bit) const
{
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    int node = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = s[i];
        node = node < FDenseRows ? FDense[std::size_t(node) * std::size_t(FSymbols) + FSymbolOf[b]]
                                 : Step(node, b);
        if (!FHasHit[std::size_t(node)])
            continue;
        for (int hit = FFirstHit[std::size_t(node)]; hit >= 0; hit = FHits[std::size_t(hit)].Next) {
            const THit& h = FHits[std::size_t(hit)];
            const std::size_t start = i + 1 - std::size_t(h.Length);
            const bool startsWord = start == 0 || !FWordByte[s[start - 1]];
            const bool endsWord = i + 1 == n || !FWordByte[s[i + 1]];
            const TTextTerm* t = FTextTerms.data() + h.TermStart;
            const TTextTerm* end = FTextTerms.data() + h.TermEnd;
            for (; t != end; ++t)
                if ((!t->WordStart || startsWord) && (!t->WordEnd || endsWord))
                    bits.At(t->Term, chunk) |= bit;
        }
    }
}

} // namespace

tInt32s MatchKeywordGroups(const TSearchTexts& searchTexts, const TKeywordGroups& query, bool doNotSearchIDs)
{
    tInt32s matches;
    const TCompiledQuery c = Compile(query);
    const std::size_t count = searchTexts.Count();
    if (c.Empty() || count == 0)
        return matches;
    const std::size_t chunks = (count + WordBits - 1) / WordBits;
    auto collect = [&](std::size_t chunk, TWord matched) {
        for (; matched != 0; matched &= matched - 1)
            matches.push_back(std::int32_t(chunk * WordBits + std::size_t(std::countr_zero(matched))));
    };

    if (c.Texts.size() <= KeywordScanLimit) {
        TTermBits bits(c.Terms.size(), chunks);
        FillByScans(c, searchTexts, doNotSearchIDs, bits);
        FillFieldTerms(c, searchTexts, 0, count, 0, bits);
        for (std::size_t chunk = 0; chunk < chunks; ++chunk)
            collect(chunk, MatchChunk(c, bits, chunk, ChunkRecords(chunk, count)));
        return matches;
    }

    // One chunk of bits at a time: memory stays a word per term.
    const TTextAutomaton automaton(c);
    TTermBits bits(c.Terms.size(), 1);
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        bits.Clear();
        const TWord records = ChunkRecords(chunk, count);
        for (std::size_t r = chunk * WordBits; r < count && r < (chunk + 1) * WordBits; ++r)
            automaton.Scan(searchTexts.Bytes(r, doNotSearchIDs), bits, 0, TWord(1) << (r % WordBits));
        FillFieldTerms(c, searchTexts, chunk * WordBits, std::min(count, (chunk + 1) * WordBits), chunk,
                       bits);
        collect(chunk, MatchChunk(c, bits, 0, records));
    }
    return matches;
}
