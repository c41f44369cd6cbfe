#include "data/KeywordMatcher.h"

#include "text/kpAnsiCodePage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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
    // Each group is built at the end of Keywords and kept only when it is new; groups are
    // told apart by a hash of their sorted keywords.
    // hash -> start and size of a group
    std::unordered_multimap<std::uint64_t, std::pair<std::size_t, std::size_t>> groupsByHash;
    groupsByHash.reserve(query.size());
    for (const TKeywords& group : query) {
        const std::size_t start = c.Keywords.size();
        for (const TKeyword& k : group) {
            if (k.Term) {
                // The same token always reads as the same term.
                const auto [term, newTerm] = fieldTermIds.emplace(k.Text, int(c.Terms.size()));
                if (newTerm) {
                    c.Terms.push_back({-1, false, false, &*k.Term});
                    c.FieldTerms.push_back(term->second);
                }
                c.Keywords.push_back({term->second, k.Excluded});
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
            c.Keywords.push_back({term->second, k.Excluded});
        }
        const auto first = c.Keywords.begin() + std::ptrdiff_t(start);
        std::sort(first, c.Keywords.end());
        c.Keywords.erase(std::unique(first, c.Keywords.end()), c.Keywords.end());
        const std::size_t size = c.Keywords.size() - start;
        bool contradicts = false;
        std::uint64_t hash = size;
        for (std::size_t i = start; i < c.Keywords.size(); ++i) {
            contradicts = contradicts || (i > start && c.Keywords[i].Term == c.Keywords[i - 1].Term);
            hash = (hash ^ (std::uint64_t(c.Keywords[i].Term) * 2 + (c.Keywords[i].Excluded ? 1 : 0))) *
                   0x100000001b3ULL;
        }
        bool seen = contradicts;
        for (auto [it, last] = groupsByHash.equal_range(hash); !seen && it != last; ++it) {
            const auto [otherStart, otherSize] = it->second;
            seen = otherSize == size &&
                   std::equal(first, c.Keywords.end(), c.Keywords.begin() + std::ptrdiff_t(otherStart));
        }
        if (seen) {
            c.Keywords.resize(start);
            continue;
        }
        groupsByHash.emplace(hash, std::pair(start, size));
        c.GroupStarts.push_back(start);
    }
    if (!c.GroupStarts.empty())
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
                    ContainsWord(c.Texts[t], texts.Text(r, doNotSearchIDs), m.WordStart, m.WordEnd))
                    bits.At(term, r / WordBits) |= TWord(1) << (r % WordBits);
            }
        }
    }
}

// Many texts: an Aho-Corasick automaton over the bytes of the search texts (Windows-1252,
// one byte per character), run once over each record. The bytes are first mapped to a
// small alphabet: a symbol for each byte some text holds, symbol 0 for all the others.
class TTextAutomaton
{
  public:
    explicit TTextAutomaton(const TCompiledQuery& c);
    // Sets the bits, at bit, of the terms that hold in the record's bytes; stops as soon as
    // a term holds that decides the record on its own. Returns whether any term holds.
    bool Scan(std::string_view bytes, TTermBits& bits, std::size_t chunk, TWord bit) const;
    // The most texts that can end at one position of a record.
    std::size_t TextsPerPosition() const { return FTextsPerPosition; }

  private:
    // Nodes are numbered breadth first, and the children of a node are consecutive and in
    // symbol order, so a node's edges are just the range of its children.
    struct TNode {
        int FirstChild = 0;
        int ChildCount = 0;
        int Fail = 0;
        int FirstHit = -1; // the texts that end here or down the failure links
    };
    struct THit {
        int Length;    // of the text
        int TermStart; // its terms in FTextTerms
        int TermEnd;
        int Next; // the next hit down the failure links, or -1
    };
    // What a term's holding tells of the whole record.
    enum class TDecides : std::uint8_t {
        Nothing,
        Match,   // it is a group of its own
        NoMatch, // every group excludes it
    };
    struct TTextTerm {
        int Term;
        bool WordStart;
        bool WordEnd;
        TDecides Decides;
        bool HoldsAt(bool startsWord, bool endsWord) const
        {
            return (!WordStart || startsWord) && (!WordEnd || endsWord);
        }
    };
    // Where a scan marks the terms it finds: the record's bit in its chunk.
    struct TRecordBits {
        TTermBits& Bits;
        std::size_t Chunk;
        TWord Bit;
    };
    // What the texts ending at one position of a record told.
    enum class TMarked : std::uint8_t {
        None,     // no term held
        Some,     // terms held
        Decisive, // a term held that decides the record
    };

    std::vector<std::string> MakeAlphabet(const TCompiledQuery& c, std::vector<int>& live);
    std::vector<int> BuildTrie(const std::vector<std::string>& symbols, const std::vector<int>& live);
    void LinkNodes(const TCompiledQuery& c, const std::vector<int>& textNodes, const std::vector<int>& live);
    static std::vector<TDecides> TermDecisions(const TCompiledQuery& c);
    std::vector<int> AddTextHits(const TCompiledQuery& c, const std::vector<int>& textNodes,
                                 const std::vector<int>& live);
    void ChainHits(std::size_t node, int ownHit);
    std::size_t CountOwnHits(std::size_t node, int ownHit) const;
    void FillDenseRow(std::size_t node);
    void LinkChildren(std::size_t node);
    void MarkDenseHits();
    int Child(int node, std::uint8_t symbol) const;
    int Step(int node, std::uint8_t symbol) const;
    std::size_t NextStartByte(const std::uint8_t* s, std::size_t i, std::size_t n) const;
    bool StepToHits(int& node, std::uint8_t symbol) const;
    TMarked MarkHits(int node, const std::uint8_t* s, std::size_t i, std::size_t n,
                     const TRecordBits& record) const;

    std::array<std::uint8_t, 256> FSymbolOf{};
    int FSymbols = 1;
    std::array<bool, 256> FWordByte{}; // bytes whose character is a word character
    // Bytes that leave the root: at the root every other byte is skipped without a step,
    // and with a single such byte by memchr.
    std::array<bool, 256> FStartByte{};
    int FStartBytes = 0;
    std::uint8_t FOnlyStartByte = 0;
    std::vector<TNode> FNodes;
    std::vector<std::uint8_t> FSymbol; // of the edge into each node
    std::vector<std::uint8_t> FHasHit; // FNodes[node].FirstHit >= 0, in a compact array
    // Complete transitions of the first FDenseRows nodes (the shallow ones, where a scan
    // spends most of its steps): FDense[node * FSymbols + symbol]. A bounded number. Once
    // built, an entry is ~node where the node has hits, so a step costs one look-up.
    int FDenseRows = 0;
    std::vector<int> FDense;
    std::vector<THit> FHits;
    std::vector<TTextTerm> FTextTerms;
    std::size_t FTextsPerPosition = 0;
};

constexpr std::size_t DenseEntries = 1 << 16;
// At most this many quick scans rule out records before a one-pass search.
constexpr std::size_t WitnessScans = 4;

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

TTextAutomaton::TTextAutomaton(const TCompiledQuery& c)
{
    for (int b = 0; b < 256; ++b)
        FWordByte[std::size_t(b)] = IsWordChar(AnsiCharToStr(char(b)));
    std::vector<int> live;
    const std::vector<std::string> symbols = MakeAlphabet(c, live);
    const std::vector<int> textNodes = BuildTrie(symbols, live);
    LinkNodes(c, textNodes, live);
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t symbol = FSymbolOf[std::size_t(b)];
        if (symbol != 0 && Child(0, symbol) >= 0) {
            FStartByte[std::size_t(b)] = true;
            FOnlyStartByte = std::uint8_t(b);
            ++FStartBytes;
        }
    }
}

// The texts spelt in symbols (one char each). live gets the texts that can occur at all:
// a text with a character no byte decodes to is never found.
std::vector<std::string> TTextAutomaton::MakeAlphabet(const TCompiledQuery& c, std::vector<int>& live)
{
    std::vector<std::string> texts(c.Texts.size());
    std::array<bool, 256> used{};
    for (std::size_t t = 0; t < c.Texts.size(); ++t) {
        for (const char16_t ch : c.Texts[t]) {
            const std::optional<std::uint8_t> b = ByteOf(ch);
            if (!b) {
                texts[t].clear();
                break;
            }
            texts[t] += char(*b);
        }
        for (const char b : texts[t])
            used[std::uint8_t(b)] = true;
        if (!texts[t].empty())
            live.push_back(int(t));
    }
    // In byte order, so that symbol order is byte order.
    for (int b = 0; b < 256; ++b)
        if (used[std::size_t(b)])
            FSymbolOf[std::size_t(b)] = std::uint8_t(FSymbols++);
    for (const int t : live)
        for (char& b : texts[std::size_t(t)])
            b = char(FSymbolOf[std::uint8_t(b)]);
    return texts;
}

// The trie of the live texts, built from the texts in sorted order one depth after the
// other: the nodes at a depth are the distinct prefixes of that length, in sorted order,
// which numbers them breadth first with each node's children side by side. A prefix is
// new exactly where a text shares less than that with the text before it. Linear in the
// length of the query, after the sort. Returns the node where each text ends.
std::vector<int> TTextAutomaton::BuildTrie(const std::vector<std::string>& symbols,
                                           const std::vector<int>& live)
{
    std::vector<int> order = live;
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return symbols[std::size_t(a)] < symbols[std::size_t(b)]; });
    const std::size_t n = order.size();
    std::vector<std::size_t> shared(n, 0); // with the text before, in the sorted order
    for (std::size_t i = 1; i < n; ++i) {
        const std::string& a = symbols[std::size_t(order[i - 1])];
        const std::string& b = symbols[std::size_t(order[i])];
        const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        shared[i] = std::size_t(ia - a.begin());
    }

    std::vector<int> textNodes(symbols.size(), 0);
    FNodes.emplace_back();
    FSymbol.push_back(0);
    std::vector<int> at(n, 0); // the node each sorted text has reached
    std::vector<std::size_t> active(n), longer;
    for (std::size_t i = 0; i < n; ++i)
        active[i] = i;
    for (std::size_t depth = 0; !active.empty(); ++depth) {
        longer.clear();
        for (const std::size_t i : active) {
            const std::string& text = symbols[std::size_t(order[i])];
            if (i == 0 || shared[i] <= depth) {
                const int node = int(FNodes.size());
                TNode& parent = FNodes[std::size_t(at[i])];
                if (parent.ChildCount++ == 0)
                    parent.FirstChild = node;
                FNodes.emplace_back();
                FSymbol.push_back(std::uint8_t(text[depth]));
                at[i] = node;
            } else {
                at[i] = at[i - 1]; // the text before has reached the same prefix
            }
            if (text.size() == depth + 1)
                textNodes[std::size_t(order[i])] = at[i];
            else
                longer.push_back(i);
        }
        std::swap(active, longer);
    }
    return textNodes;
}

// Failure links, the texts found at each node, and the dense rows, all in one pass in
// breadth-first order: whatever a node needs of shallower nodes is then known.
void TTextAutomaton::LinkNodes(const TCompiledQuery& c, const std::vector<int>& textNodes,
                               const std::vector<int>& live)
{
    const std::vector<int> ownHits = AddTextHits(c, textNodes, live);
    const std::size_t symbols = std::size_t(FSymbols);
    FDenseRows = int(std::min(FNodes.size(), DenseEntries / symbols));
    FDense.assign(std::size_t(FDenseRows) * symbols, 0);
    FHasHit.assign(FNodes.size(), 0);
    std::vector<std::size_t> textsHere(FNodes.size(), 0); // along the failure links
    for (std::size_t node = 0; node < FNodes.size(); ++node) {
        ChainHits(node, ownHits[node]);
        textsHere[node] = CountOwnHits(node, ownHits[node]);
        if (node != 0)
            textsHere[node] += textsHere[std::size_t(FNodes[node].Fail)];
        FTextsPerPosition = std::max(FTextsPerPosition, textsHere[node]);
        if (node < std::size_t(FDenseRows))
            FillDenseRow(node);
        LinkChildren(node);
    }
    MarkDenseHits();
}

// What each term's holding tells of the whole record.
std::vector<TTextAutomaton::TDecides> TTextAutomaton::TermDecisions(const TCompiledQuery& c)
{
    std::vector<TDecides> decides(c.Terms.size(), TDecides::Nothing);
    std::vector<std::size_t> excludedBy(c.Terms.size(), 0);
    const std::size_t groups = c.GroupStarts.size() - 1;
    for (std::size_t g = 0; g < groups; ++g) {
        const TGroupKeyword& first = c.Keywords[c.GroupStarts[g]];
        if (c.GroupStarts[g + 1] - c.GroupStarts[g] == 1 && !first.Excluded)
            decides[std::size_t(first.Term)] = TDecides::Match;
        for (std::size_t k = c.GroupStarts[g]; k < c.GroupStarts[g + 1]; ++k)
            if (c.Keywords[k].Excluded && ++excludedBy[std::size_t(c.Keywords[k].Term)] == groups)
                decides[std::size_t(c.Keywords[k].Term)] = TDecides::NoMatch;
    }
    return decides;
}

// The hits of the texts that end at each node, chained; returns each node's first own hit
// (-1 for none). ChainHits links the chain's end on to the failure node's hits.
std::vector<int> TTextAutomaton::AddTextHits(const TCompiledQuery& c, const std::vector<int>& textNodes,
                                             const std::vector<int>& live)
{
    const std::vector<TDecides> decides = TermDecisions(c);
    std::vector<int> ownHits(FNodes.size(), -1);
    for (const int t : live) {
        const int node = textNodes[std::size_t(t)];
        const int start = int(FTextTerms.size());
        for (const int term : c.TermsOfText[std::size_t(t)]) {
            const TTerm& m = c.Terms[std::size_t(term)];
            FTextTerms.push_back({term, m.WordStart, m.WordEnd, decides[std::size_t(term)]});
        }
        FHits.push_back(
            {int(c.Texts[std::size_t(t)].size()), start, int(FTextTerms.size()), ownHits[std::size_t(node)]});
        ownHits[std::size_t(node)] = int(FHits.size()) - 1;
    }
    return ownHits;
}

// The node's hits: its own, then those of its failure node (whose are known by now).
void TTextAutomaton::ChainHits(std::size_t node, int ownHit)
{
    TNode& n = FNodes[node];
    const int failHit = FNodes[std::size_t(n.Fail)].FirstHit;
    if (ownHit >= 0) {
        int last = ownHit;
        while (FHits[std::size_t(last)].Next >= 0)
            last = FHits[std::size_t(last)].Next;
        FHits[std::size_t(last)].Next = node == 0 ? -1 : failHit;
        n.FirstHit = ownHit;
    } else if (node != 0) {
        n.FirstHit = failHit;
    }
    FHasHit[node] = n.FirstHit >= 0;
}

// The texts that end at the node itself, not down its failure links.
std::size_t TTextAutomaton::CountOwnHits(std::size_t node, int ownHit) const
{
    const int failHit = FNodes[std::size_t(FNodes[node].Fail)].FirstHit;
    std::size_t count = 0;
    for (int hit = ownHit; hit >= 0 && hit != failHit; hit = FHits[std::size_t(hit)].Next)
        ++count;
    return count;
}

// A missing edge goes where the failure node's would (the root's: to the root).
void TTextAutomaton::FillDenseRow(std::size_t node)
{
    const std::size_t symbols = std::size_t(FSymbols);
    const TNode& n = FNodes[node];
    int* row = FDense.data() + node * symbols;
    if (node != 0)
        std::copy_n(FDense.data() + std::size_t(n.Fail) * symbols, symbols, row);
    for (int child = n.FirstChild; child < n.FirstChild + n.ChildCount; ++child)
        row[FSymbol[std::size_t(child)]] = child;
}

// The failure links of the node's children: where the failure node steps on their symbol.
void TTextAutomaton::LinkChildren(std::size_t node)
{
    const TNode& n = FNodes[node];
    for (int child = n.FirstChild; child < n.FirstChild + n.ChildCount; ++child)
        FNodes[std::size_t(child)].Fail = node == 0 ? 0 : Step(n.Fail, FSymbol[std::size_t(child)]);
}

// Dense entries into nodes with hits become ~node, so a step needs no second look-up.
void TTextAutomaton::MarkDenseHits()
{
    for (int& entry : FDense)
        if (FHasHit[std::size_t(entry)])
            entry = ~entry;
}

int TTextAutomaton::Child(int node, std::uint8_t symbol) const
{
    const TNode& n = FNodes[std::size_t(node)];
    const std::uint8_t* first = FSymbol.data() + n.FirstChild;
    const std::uint8_t* last = first + n.ChildCount;
    const std::uint8_t* it =
        n.ChildCount <= 8 ? std::find(first, last, symbol) : std::lower_bound(first, last, symbol);
    return it != last && *it == symbol ? int(it - FSymbol.data()) : -1;
}

int TTextAutomaton::Step(int node, std::uint8_t symbol) const
{
    if (symbol == 0)
        return 0;
    for (;;) {
        if (node < FDenseRows) {
            const int entry = FDense[std::size_t(node) * std::size_t(FSymbols) + symbol];
            return entry < 0 ? ~entry : entry;
        }
        const int child = Child(node, symbol);
        if (child >= 0)
            return child;
        node = FNodes[std::size_t(node)].Fail;
    }
}

bool TTextAutomaton::Scan(std::string_view bytes, TTermBits& bits, std::size_t chunk, TWord bit) const
{
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    const TRecordBits record{bits, chunk, bit};
    bool any = false;
    int node = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (node == 0) {
            i = NextStartByte(s, i, n);
            if (i == n)
                break;
        }
        if (!StepToHits(node, FSymbolOf[s[i]]))
            continue;
        const TMarked marked = MarkHits(node, s, i, n, record);
        if (marked == TMarked::Decisive)
            return true;
        any = any || marked == TMarked::Some;
    }
    return any;
}

// The position of the first byte from i on that leaves the root, or n.
std::size_t TTextAutomaton::NextStartByte(const std::uint8_t* s, std::size_t i, std::size_t n) const
{
    if (FStartBytes == 1) {
        const void* next = std::memchr(s + i, FOnlyStartByte, n - i);
        return next ? std::size_t(static_cast<const std::uint8_t*>(next) - s) : n;
    }
    while (i < n && !FStartByte[s[i]])
        ++i;
    return i;
}

// One step of the automaton; whether the node reached has hits.
bool TTextAutomaton::StepToHits(int& node, std::uint8_t symbol) const
{
    if (node < FDenseRows) {
        const int entry = FDense[std::size_t(node) * std::size_t(FSymbols) + symbol];
        if (entry >= 0) {
            node = entry;
            return false;
        }
        node = ~entry;
        return true;
    }
    node = Step(node, symbol);
    return FHasHit[std::size_t(node)];
}

// Marks the terms of the texts that end at position i of the record s[0 .. n) whose word
// conditions hold there, every one of them, even after one that decides the record.
TTextAutomaton::TMarked TTextAutomaton::MarkHits(int node, const std::uint8_t* s, std::size_t i,
                                                 std::size_t n, const TRecordBits& record) const
{
    const bool endsWord = i + 1 == n || !FWordByte[s[i + 1]];
    TMarked marked = TMarked::None;
    for (int hit = FNodes[std::size_t(node)].FirstHit; hit >= 0; hit = FHits[std::size_t(hit)].Next) {
        const THit& h = FHits[std::size_t(hit)];
        const std::size_t start = i + 1 - std::size_t(h.Length);
        const bool startsWord = start == 0 || !FWordByte[s[start - 1]];
        const TTextTerm* end = FTextTerms.data() + h.TermEnd;
        for (const TTextTerm* t = FTextTerms.data() + h.TermStart; t != end; ++t) {
            if (!t->HoldsAt(startsWord, endsWord))
                continue;
            record.Bits.At(t->Term, record.Chunk) |= record.Bit;
            if (t->Decides != TDecides::Nothing)
                marked = TMarked::Decisive;
            else if (marked == TMarked::None)
                marked = TMarked::Some;
        }
    }
    return marked;
}

// Every group needs all of its keywords that are not exclusions, and a record holds each
// such keyword's text wherever it holds the keyword. So a record that lacks a few chosen
// texts can be ruled out by quick scans before the automaton runs: the longest few texts
// of a single group (all of them needed), or with several groups, one text per group
// (any of them needed), picked among those most groups share. None when that would take
// too many scans or a group needs no text (it only excludes, or holds by field terms).
std::optional<std::vector<char>> Candidates(const TCompiledQuery& c, const TSearchTexts& texts,
                                            bool doNotSearchIDs)
{
    const std::size_t groups = c.GroupStarts.size() - 1;
    std::vector<int> sharedBy(c.Texts.size(), 0);
    for (const TGroupKeyword& k : c.Keywords)
        if (!k.Excluded && c.Terms[std::size_t(k.Term)].Text >= 0)
            ++sharedBy[std::size_t(c.Terms[std::size_t(k.Term)].Text)];
    std::vector<int> chosen;
    for (std::size_t g = 0; g < groups; ++g) {
        std::vector<int> needed;
        for (std::size_t k = c.GroupStarts[g]; k < c.GroupStarts[g + 1]; ++k)
            if (!c.Keywords[k].Excluded && c.Terms[std::size_t(c.Keywords[k].Term)].Text >= 0)
                needed.push_back(c.Terms[std::size_t(c.Keywords[k].Term)].Text);
        if (needed.empty())
            return std::nullopt;
        const auto better = [&](int a, int b) {
            const std::size_t ia = std::size_t(a), ib = std::size_t(b);
            if (sharedBy[ia] != sharedBy[ib])
                return sharedBy[ia] > sharedBy[ib];
            return c.Texts[ia].size() > c.Texts[ib].size();
        };
        std::sort(needed.begin(), needed.end(), better);
        needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
        needed.resize(groups == 1 ? std::min(needed.size(), WitnessScans) : 1);
        chosen.insert(chosen.end(), needed.begin(), needed.end());
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        if (chosen.size() > WitnessScans)
            return std::nullopt;
    }
    std::vector<char> out(texts.Count(), groups == 1 ? 1 : 0);
    std::vector<char> present;
    for (const int text : chosen) {
        if (!texts.MarkRecordsContaining(c.Texts[std::size_t(text)], doNotSearchIDs, present))
            return std::nullopt;
        for (std::size_t r = 0; r < out.size(); ++r)
            out[r] = groups == 1 ? char(out[r] & present[r]) : char(out[r] | present[r]);
    }
    return out;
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
    const std::optional<std::vector<char>> candidates = Candidates(c, searchTexts, doNotSearchIDs);
    const TTextAutomaton automaton(c);
    TTermBits bits(c.Terms.size(), 1);
    // Without a hit in a chunk (field terms count as hits) only a group of exclusions alone
    // can hold there; most chunks of a query of rare words need neither the clearing of the
    // bits nor the groups.
    bool onlyExclusions = false;
    for (std::size_t g = 0; g + 1 < c.GroupStarts.size(); ++g)
        onlyExclusions =
            onlyExclusions || std::all_of(c.Keywords.begin() + std::ptrdiff_t(c.GroupStarts[g]),
                                          c.Keywords.begin() + std::ptrdiff_t(c.GroupStarts[g + 1]),
                                          [](const TGroupKeyword& k) { return k.Excluded; });
    // A group that excludes one text alone holds where that text is missing. A record too
    // short to hold all these texts at once (at most so many end at each position) matches
    // without a scan.
    std::vector<bool> excludedAlone(c.Texts.size(), false);
    std::size_t excludedAloneCount = 0;
    for (std::size_t g = 0; g + 1 < c.GroupStarts.size(); ++g) {
        const TGroupKeyword& k = c.Keywords[c.GroupStarts[g]];
        const int text = c.Terms[std::size_t(k.Term)].Text;
        if (c.GroupStarts[g + 1] - c.GroupStarts[g] == 1 && k.Excluded && text >= 0 &&
            !excludedAlone[std::size_t(text)]) {
            excludedAlone[std::size_t(text)] = true;
            ++excludedAloneCount;
        }
    }
    const std::size_t textsPerPosition = std::max<std::size_t>(automaton.TextsPerPosition(), 1);
    bool dirty = false;
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        TWord records = 0;
        TWord tooShort = 0;
        for (std::size_t r = chunk * WordBits; r < count && r < (chunk + 1) * WordBits; ++r) {
            if (candidates && !(*candidates)[r])
                continue;
            const std::size_t length = searchTexts.Bytes(r, doNotSearchIDs).size();
            (length * textsPerPosition < excludedAloneCount ? tooShort : records) |= TWord(1)
                                                                                     << (r % WordBits);
        }
        if (records == 0) {
            collect(chunk, tooShort);
            continue;
        }
        if (dirty)
            bits.Clear();
        dirty = false;
        for (TWord left = records; left != 0; left &= left - 1) {
            const std::size_t r = chunk * WordBits + std::size_t(std::countr_zero(left));
            dirty =
                automaton.Scan(searchTexts.Bytes(r, doNotSearchIDs), bits, 0, TWord(1) << (r % WordBits)) ||
                dirty;
        }
        FillFieldTerms(c, searchTexts, chunk * WordBits, std::min(count, (chunk + 1) * WordBits), chunk,
                       bits);
        dirty = dirty || !c.FieldTerms.empty();
        if (dirty || onlyExclusions)
            collect(chunk, tooShort | MatchChunk(c, bits, 0, records));
        else
            collect(chunk, tooShort);
    }
    return matches;
}
