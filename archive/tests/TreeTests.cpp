/*
 * Builds small trees, changes them and compares the outcome with the expected links, counts and
 * errors. The node tree keeps its nodes in numbered slots joined by parent and sibling links, with
 * the root in slot 0; the file trees add named records, paths and sorting on top. Most structural
 * changes are followed by a walk that checks the links and totals against each other, so a wrong
 * result is caught even where the visible order looks right. Slot numbers matter: freed slots are
 * reused, and packing may move nodes, so an index kept from before need not lead to the same node.
 */
#include "archive/kpDataTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Follows NextSibling from the first child until a negative index, so the result is in sibling
// order, not slot order.
std::vector<int> Children(const tCustomDataTree& t, int parent)
{
    std::vector<int> result;
    for (int c = t.Node(parent).FirstChild; c >= 0; c = t.Node(c).NextSibling)
        result.push_back(c);
    return result;
}

std::vector<std::u16string> ChildNames(const tSimpleFileTree& t, int parent)
{
    std::vector<std::u16string> result;
    for (int c : Children(t, parent))
        result.push_back(t.Record(c).Name);
    return result;
}

// Checks links, counts, levels and totals of every node in use against each other.
void ExpectConsistent(const tCustomDataTree& t)
{
    int used = 0;
    for (int i = 0; i <= t.HighIndex(); ++i) {
        // Freed slots lie between used ones up to HighIndex and have no links worth checking.
        if (!t.IsValidNode(i))
            continue;
        ++used;
        const tDataTreeNode& n = t.Node(i);
        std::vector<int> kids = Children(t, i);
        EXPECT_EQ(int(kids.size()), n.ChildCount) << i;
        // The first child must have -1 as PrevSibling, which is also the LastChild of a node
        // without children.
        int total = 0, prev = -1;
        for (int k : kids) {
            EXPECT_EQ(t.Node(k).Parent, i);
            EXPECT_EQ(t.Node(k).PrevSibling, prev);
            EXPECT_EQ(t.Node(k).Level, n.Level + 1);
            // Total counts all descendants but not the node itself, so each child adds its own
            // Total and one more.
            total += t.Node(k).Total + 1;
            prev = k;
        }
        EXPECT_EQ(n.LastChild, prev) << i;
        EXPECT_EQ(n.Total, total) << i;
    }
    // The root is not in its own Total, hence the one. A slot marked as used but not reachable
    // from the root makes the two sides differ.
    EXPECT_EQ(used, t.Node(0).Total + 1);
}

// Expects exactly this message from an EDataTreeError. A missing error is recorded without ending
// the test, and another exception type passes through to the test framework.
void ExpectTreeError(const std::function<void()>& f, const std::string& message)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const EDataTreeError& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

TEST(DataTree, GrowsInTheDocumentedSteps)
{
    tCustomDataTree t(0);
    EXPECT_EQ(t.Capacity(), 0);
    // Capacity leaves out the root. It grows by 4 up to 12, then by 16 up to 76, and after that by
    // a quarter rounded down: 76 + 19 = 95 and 95 + 23 = 118. Each step stops at a count that has
    // just filled or just passed a limit.
    struct {
        int nodes;
        int capacity;
    } const steps[] = {{1, 4},   {4, 4},   {5, 8},   {9, 12},  {13, 28},
                       {29, 44}, {45, 60}, {61, 76}, {77, 95}, {96, 118}};
    int added = 0;
    for (const auto& s : steps) {
        while (added < s.nodes) {
            t.AddNode(0, imLastChild);
            ++added;
        }
        EXPECT_EQ(t.Capacity(), s.capacity) << "after " << s.nodes << " nodes";
    }
}

TEST(DataTree, InsertModesLinkAndCount)
{
    tCustomDataTree t(0);
    int a = t.AddNode(0, imLastChild);
    int b = t.AddNode(0, imLastChild);
    int first = t.AddNode(0, imFirstChild);
    EXPECT_THAT(Children(t, 0), ElementsAre(first, a, b));
    // For imAfter and imBefore the first argument is the sibling to insert beside, not the parent.
    int after = t.AddNode(a, imAfter);
    int before = t.AddNode(first, imBefore);
    int beyond = t.AddNode(b, 7); // above 3 acts as imAfter
    EXPECT_THAT(Children(t, 0), ElementsAre(before, first, a, after, b, beyond));
    int grandchild = t.AddNode(a, imLastChild);
    EXPECT_EQ(t.Node(grandchild).Level, 2);
    // Six children of the root and one grandchild.
    EXPECT_EQ(t.Node(0).Total, 7);
    EXPECT_EQ(t.Node(a).Total, 1);
    ExpectConsistent(t);

    t.DeleteNode(a); // with its child
    EXPECT_THAT(Children(t, 0), ElementsAre(before, first, after, b, beyond));
    EXPECT_EQ(t.Node(0).Total, 5);
    ExpectConsistent(t);
    int reused = t.AddNode(0, imLastChild);
    // Slots 1 and 7 were freed together and 1 is taken; slot 7 stays free yet still counts in
    // HighIndex.
    EXPECT_EQ(reused, std::min(a, grandchild)) << "the lowest free slot is taken first";
    EXPECT_EQ(t.HighIndex(), 7);
}

TEST(DataTree, BadIndexesAndBoundsRaise)
{
    tCustomDataTree t(8);
    int a = t.AddNode(0, imLastChild);
    t.DeleteNode(a);
    // Covers a negative index, one never used, a freed slot and a capacity above the limit. The
    // root has no siblings, so inserting before or after it is refused with the root's own index.
    struct {
        std::function<void()> f;
        const char* message;
    } const cases[] = {
        {[&] { t.AddNode(-1, imLastChild); }, "Data tree error: node not found (-1)"},
        {[&] { t.AddNode(5, imLastChild); }, "Data tree error: node not found (5)"},
        {[&] { t.NodeRecord(a); }, "Data tree error: node not found (1)"}, // a freed slot
        {[&] { t.AddNode(0, imBefore); }, "Data tree error: node not found (0)"},
        {[&] { t.AddNode(0, imAfter); }, "Data tree error: node not found (0)"},
        {[&] { t.DeleteNode(9); }, "Data tree error: node not found (9)"},
        {[&] { t.SetCapacity(DataTreeMaxCapacity + 1); },
         "Data tree error: capacity out of bounds (14510025)"},
    };
    for (const auto& c : cases)
        ExpectTreeError(c.f, c.message);
    // With two nodes in use a capacity of 1 cannot hold them, so the change must be refused.
    t.AddNode(0, imLastChild);
    t.AddNode(0, imLastChild);
    ExpectTreeError([&] { t.SetCapacity(1); }, "Data tree error: capacity out of bounds (1)");
    EXPECT_EQ(t.Capacity(), 4) << "a refused change leaves the tree as it was";
    ExpectConsistent(t);
}

TEST(DataTree, RecordsSurviveGrowthAndPacking)
{
    tCustomDataTree t(int(sizeof(std::int64_t)));
    std::vector<int> nodes;
    for (std::int64_t i = 0; i < 100; ++i) {
        // Every third node goes under the root and the others under the node before, giving chains
        // of three: 0, 1 below 0, 2 below 1.
        int n = t.AddNode(i % 3 == 0 || nodes.empty() ? 0 : nodes.back(), imLastChild);
        t.SetNodeData(n, &i);
        nodes.push_back(n);
    }
    // Deleting a node takes its subtree too, so a later index may already be gone; deleting 0
    // removes 1 and 2 as well.
    for (int i = 0; i < 100; i += 7)
        if (t.IsValidNode(nodes[i]) && nodes[i] != 0)
            t.DeleteNode(nodes[i]);
    std::vector<std::int64_t> before;
    for (int i = 0; i <= t.HighIndex(); ++i)
        if (t.IsValidNode(i))
            before.push_back(*static_cast<std::int64_t*>(t.NodeRecord(i)));
    // Taken before packing, with one added for the root; packed nodes must fill exactly slots 0 to
    // used - 1.
    int used = t.Node(0).Total + 1;
    t.Pack();
    ExpectConsistent(t);
    std::vector<std::int64_t> after;
    for (int i = 0; i < used; ++i) {
        ASSERT_TRUE(t.IsValidNode(i));
        after.push_back(*static_cast<std::int64_t*>(t.NodeRecord(i)));
    }
    for (int i = used; i <= t.HighIndex(); ++i)
        EXPECT_FALSE(t.IsValidNode(i));
    // Packing may change which slot holds which record, so only the set of values is compared.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
    EXPECT_EQ(t.Capacity(), t.HighIndex());
}

class TPrunableTree : public tCustomDataTree
{
  public:
    TPrunableTree() : tCustomDataTree(0) {}
    // Accepts nodes by their stored number; with a record size of 0 it is read back from Data.
    bool CanPrune(int index) override { return Node(index).Data == 1; }
};

TEST(DataTree, PruneRemovesAcceptedLeavesBottomUp)
{
    TPrunableTree t;
    auto add = [&](int parent, int data) {
        int n = t.AddNode(parent, imLastChild);
        t.SetNodeData(n, &data);
        return n;
    };
    int keep = add(0, 0);
    // The three nodes from here down are all accepted, but chain and inner become leaves only once
    // their children are gone, so one pass from the top would not be enough. Below keep, the
    // accepted child goes and the refused one holds its place.
    int chain = add(0, 1);
    int inner = add(chain, 1);
    add(inner, 1);
    add(keep, 1);
    int kept = add(keep, 0);
    t.Prune();
    EXPECT_THAT(Children(t, 0), ElementsAre(keep));
    EXPECT_THAT(Children(t, keep), ElementsAre(kept));
    ExpectConsistent(t);
}

TEST(DataTree, PopulateOnDemandRunsOncePerNodeFirst)
{
    tCustomDataTree t(0);
    std::vector<int> calls;
    t.PopulateOnDemand = true;
    t.OnPopulate = [&](tCustomDataTree* sender, int index) {
        calls.push_back(index);
        // Adding under the same node from inside the callback must not call it again, or calls
        // would hold more than one entry for that node.
        sender->AddNode(index, imLastChild); // an existing child, added first
    };
    int a = t.AddNode(0, imLastChild);
    t.AddNode(0, imLastChild);
    // The callback's child is added before b, and b then goes in front of it, which makes two
    // children with b first.
    int b = t.AddNode(a, imFirstChild);
    EXPECT_THAT(calls, ElementsAre(0, a));
    EXPECT_EQ(Children(t, a).size(), 2u);
    EXPECT_EQ(Children(t, a).front(), b);
}

TEST(DataTree, DeepTreesNeedNoRecursion)
{
    tFileTree t;
    int n = 0;
    // Each node goes under the one before, so a walk that called itself for each level would need
    // 30000 nested calls.
    for (int i = 0; i < 30000; ++i)
        n = t.AddNamed(n, u"d");
    EXPECT_EQ(t.Node(n).Level, 30000);
    t.SortMode = smName;
    t.Sort();
    t.Prune();
    // Slot 1 is the top of the chain, so everything still below it goes too.
    t.DeleteNode(1);
    EXPECT_EQ(t.Node(0).Total, 0);
    ExpectConsistent(t);
}

TEST(FileTree, ForceFoldersFindsOrCreatesChains)
{
    tSimpleFileTree t;
    int c = t.ForceFolders(0, u"a\\b\\c\\");
    EXPECT_EQ(t.PathOf(c), u"a\\b\\c");
    EXPECT_EQ(t.Node(0).Total, 3);
    // Doubled separators count as one, and existing folders are reused.
    EXPECT_EQ(t.ForceFolders(0, u"a\\\\b\\c"), c);
    EXPECT_EQ(t.Node(0).Total, 3) << "nothing new";
    EXPECT_EQ(t.ForceFolders(c, u""), c);
    int a = t.FindPath(0, u"a");
    // A node added by name alone is a file, so no folder can be made below it.
    t.AddNamed(a, u"x");
    ExpectTreeError([&] { t.ForceFolders(0, u"a\\x\\y"); }, "x is not a folder");
    // A name is never a message template.
    t.AddNamed(0, u"100%d %s");
    ExpectTreeError([&] { t.ForceFolders(0, u"100%d %s\\z"); }, "100%d %s is not a folder");
}

TEST(FileTree, FindPathResolvesFilesBeforeFolders)
{
    tSimpleFileTree t;
    int a = t.ForceFolders(0, u"a");
    int b = t.ForceFolders(a, u"b");
    int file = t.AddNamed(a, u"b"); // a file beside the folder of the same name
    int f = t.AddNamed(0, u"f");
    tFileRecord hidden;
    hidden.Name = u"h";
    // A record with this flag is not found by its name, as the case for h shows.
    hidden.Flags = frfReserved;
    t.AddRecord(0, hidden);
    // Without a closing backslash the file b wins over the folder b; with one, only a folder
    // matches, so f with a backslash gives -1. An empty path or a lone backslash gives the start
    // node, and case is ignored by default.
    struct {
        const char16_t* path;
        int found;
    } const cases[] = {
        {u"", 0},         {u"\\", 0},    {u"a\\b", file}, {u"A\\B", file}, {u"a\\b\\", b},
        {u"a\\\\b\\", b}, {u"\\f", f},   {u"f\\", -1},    {u"f\\\\", -1},  {u"a\\c", -1},
        {u"h", -1},       {u"x\\b", -1}, {u"a\\", a},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.FindPath(0, c.path), c.found)
            << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    EXPECT_EQ(t.FindPath(a, u"b\\"), b);
    t.CaseSensitive = true;
    EXPECT_EQ(t.FindPath(0, u"A\\B"), -1);
    EXPECT_EQ(t.FindFile(u"a\\b"), file);
    ExpectTreeError([&] { t.FindPath(42, u"a"); }, "Data tree error: node not found (42)");
}

TEST(FileTree, PathsAndClearing)
{
    tSimpleFileTree t;
    int f = t.AddNamed(0, u"f");
    int deep = t.AddNamed(t.ForceFolders(0, u"a\\b"), u"f");
    // A file directly under the root gets a leading backslash, while deeper paths have none;
    // FindFile accepts the result.
    EXPECT_EQ(t.PathOf(f), u"\\f");
    EXPECT_EQ(t.FindFile(t.PathOf(f)), f);
    EXPECT_EQ(t.PathOf(deep), u"a\\b\\f");
    EXPECT_EQ(t.FolderPathOf(deep), u"a\\b");
    EXPECT_EQ(t.PathOf(0), u"");
    EXPECT_FALSE(t.IsFolder(f));
    // Deleting the root empties the tree but keeps the root itself, so the next node gets slot 1
    // again.
    t.DeleteNode(0);
    EXPECT_EQ(t.HighIndex(), 0);
    EXPECT_EQ(t.Capacity(), 0);
    EXPECT_TRUE(t.IsFolder(0)) << "the root keeps its folder bit";
    EXPECT_EQ(t.AddNamed(0, u"g"), 1);
}

struct TSortCase {
    TFileSortMode mode;
    bool natural;
    std::vector<std::u16string> expected;
};

TEST(FileTree, SortModesOrderChildren)
{
    auto fill = [](tFileTree& t) {
        struct {
            const char16_t* name;
            std::int64_t size;
            double time;
        } const files[] = {{u"b10.txt", 3, 5}, {u"B2.TXT", 1, 9}, {u"a.zip", 2, 1}, {u"c", 4, 2}};
        for (const auto& f : files) {
            tFileRecord r;
            r.Name = f.name;
            r.Size = f.size;
            r.LastWriteTime = f.time;
            t.AddRecord(0, r);
        }
    };
    // By extension, c comes first for having none, and the two txt names are then ordered by name.
    // In natural order the capital B sorts before a.
    const TSortCase cases[] = {
        {smNone, false, {u"b10.txt", u"B2.TXT", u"a.zip", u"c"}},
        {smName, false, {u"a.zip", u"b10.txt", u"B2.TXT", u"c"}},
        {smName, true, {u"B2.TXT", u"a.zip", u"b10.txt", u"c"}}, // natural order is case-sensitive
        {smExtension, false, {u"c", u"b10.txt", u"B2.TXT", u"a.zip"}},
        {smTime, false, {u"a.zip", u"c", u"b10.txt", u"B2.TXT"}},
        {smSize, false, {u"B2.TXT", u"a.zip", u"b10.txt", u"c"}},
    };
    for (const TSortCase& c : cases) {
        // A fresh tree for each case, so that no sort starts from the order left by another.
        tFileTree t;
        fill(t);
        t.SortMode = c.mode;
        t.NaturalOrder = c.natural;
        t.Sort();
        EXPECT_EQ(ChildNames(t, 0), c.expected) << int(c.mode) << " natural " << c.natural;
        ExpectConsistent(t);
    }
    tFileTree t;
    fill(t);
    t.SortMode = smCustom;
    int calls = 0;
    t.OnCompareData = &calls;
    // Reaches the counter through the data pointer instead of capturing it. Taking a from b puts
    // the largest size first.
    t.OnCompare = [](void* data, const tFileRecord* a, const tFileRecord* b) {
        ++*static_cast<int*>(data);
        return int(b->Size - a->Size);
    };
    t.Sort();
    EXPECT_EQ(ChildNames(t, 0), (std::vector<std::u16string>{u"c", u"b10.txt", u"a.zip", u"B2.TXT"}));
    EXPECT_GT(calls, 0);
}

} // namespace
