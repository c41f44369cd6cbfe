/*
 * Keeps a tree in one growable array of nodes addressed by index, with a parallel block of
 * fixed-size records at the same indexes, and builds a file and folder tree on top. Slot 0 is the
 * root, and a Level of -1 marks a freed slot. Adding takes a slot from AllocNode and lets LinkNode
 * tie it in and raise the ancestors' totals; deleting unlinks first and then frees the subtree.
 * Growing or shrinking can move nodes and records, so references and record pointers do not
 * outlast an add, Clear or Pack, while an index stays good until its node is deleted or Pack moves
 * it. Sorting rewrites only the child and sibling links.
 */
#include "archive/kpDataTree.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

// The record block is raw bytes, so a record's lifetime is started by placement new here and ended
// by the explicit destructor call in DestroyFileRecord.
void ConstructFileRecord(void* record)
{
    new (record) tFileRecord();
}
void DestroyFileRecord(void* record)
{
    static_cast<tFileRecord*>(record)->~tFileRecord();
}
// Both records must already be constructed, since this assigns and does not build.
void MoveFileRecord(void* target, void* source)
{
    auto& s = *static_cast<tFileRecord*>(source);
    *static_cast<tFileRecord*>(target) = std::move(s);
    // A moved-from string has unspecified content and the plain fields would keep their old
    // values, so the source is put back to a default record that can be reused or destroyed.
    s = tFileRecord();
}

const TDataTreeRecordOps FileRecordOps{ConstructFileRecord, DestroyFileRecord, MoveFileRecord};

} // namespace

// Replaces %d and %s by the next argument. The argument's own type decides how it is written, so
// the two letters are interchangeable: "100%% of %s" with "x" gives "100% of x". Inserted text is
// not scanned again.
std::string FormatMessage(const std::string& msg, TMessageArgs args)
{
    // Without arguments the text is returned untouched, so a doubled percent sign stays doubled.
    if (args.size() == 0)
        return msg;
    std::string result;
    result.reserve(msg.size() + 16);
    auto next = args.begin();
    for (std::size_t i = 0; i < msg.size(); ++i) {
        char c = msg[i];
        // A percent sign at the very end has no conversion letter and is copied as it is.
        if (c != '%' || i + 1 >= msg.size()) {
            result += c;
            continue;
        }
        char conversion = msg[i + 1];
        if (conversion == '%') {
            result += '%';
            ++i;
        } else if ((conversion == 'd' || conversion == 's') && next != args.end()) {
            if (const auto* n = std::get_if<std::int64_t>(&*next))
                result += std::to_string(*n);
            else
                result += std::get<std::string>(*next);
            ++next;
            ++i;
        } else {
            // An unknown letter, or a conversion with no argument left, keeps its percent sign;
            // the letter follows as ordinary text on the next pass.
            result += c;
        }
    }
    return result;
}

// Orders by UTF-16 code unit after folding ASCII letters only, so "a" sorts before "B" (65 - 66 =
// -1). When one text is a prefix of the other, the shorter comes first. Only the sign of the
// result matters, not its size.
int CompareText(std::u16string_view a, std::u16string_view b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int d = int(UpperAscii(a[i])) - int(UpperAscii(b[i]));
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareStr(std::u16string_view a, std::u16string_view b)
{
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// tCustomDataTree

tCustomDataTree::tCustomDataTree(int recordSize) : tCustomDataTree(recordSize, nullptr) {}

// A negative size counts as 0, and without records the operations are dropped too; a node's value
// then lives in its Data field. FRecordSize must be declared before FOps in the class, because the
// initialiser of FOps reads it.
tCustomDataTree::tCustomDataTree(int recordSize, const TDataTreeRecordOps* ops)
    : FRecordSize(std::max(recordSize, 0)), FOps(FRecordSize > 0 ? ops : nullptr)
{
    SetCapacity(0); // the root's record is made zero here
    InitRoot();
}

tCustomDataTree::~tCustomDataTree()
{
    // Records release what they hold when the block goes; derived payloads
    // have been released by the derived destructors.
    if (FRecords)
        DestroyRecords(FRecords.get(), 0, FCapacity);
}

// Both ends of the range are inclusive. Slots 0 to FCapacity hold constructed records whether or
// not a node uses them, which is why the destructor and SetCapacity destroy that full range and
// not just the live nodes.
void tCustomDataTree::ConstructRecords(unsigned char* block, int first, int last)
{
    if (first > last)
        return;
    if (!FOps) {
        std::memset(block + std::size_t(first) * FRecordSize, 0, std::size_t(last - first + 1) * FRecordSize);
        return;
    }
    for (int i = first; i <= last; ++i)
        FOps->Construct(block + std::size_t(i) * FRecordSize);
}

void tCustomDataTree::DestroyRecords(unsigned char* block, int first, int last)
{
    if (!FOps)
        return;
    for (int i = first; i <= last; ++i)
        FOps->Destroy(block + std::size_t(i) * FRecordSize);
}

tDataTreeNode& tCustomDataTree::NodeRef(int index)
{
    return FNodes[std::size_t(index)];
}

// Does no check of the index, unlike NodeRecord; callers must pass a slot that exists.
void* tCustomDataTree::RawRecord(int index)
{
    return FRecordSize > 0 ? RecordAt(index) : nullptr;
}

// An index inside the array is not enough: a freed slot below FHighIndex stays in place with Level
// -1 until AllocNode hands it out again.
bool tCustomDataTree::IsValidNode(int index) const
{
    return index >= 0 && index <= FHighIndex && FNodes[std::size_t(index)].Level >= 0;
}

// The cast only reaches the non-const NodeNotFound, which throws, so a const tree is not changed.
const tDataTreeNode& tCustomDataTree::Node(int index) const
{
    if (!IsValidNode(index))
        const_cast<tCustomDataTree*>(this)->NodeNotFound(index);
    return FNodes[std::size_t(index)];
}

void* tCustomDataTree::NodeRecord(int index)
{
    if (!IsValidNode(index))
        NodeNotFound(index);
    return FRecordSize > 0 ? RecordAt(index) : nullptr;
}

const void* tCustomDataTree::NodeRecord(int index) const
{
    return const_cast<tCustomDataTree*>(this)->NodeRecord(index);
}

void tCustomDataTree::InitRoot()
{
    FNodes[0] = tDataTreeNode{};
}

// Adds 4 slots while small, then 16, then a quarter: capacities run 0, 4, 8, 12, 28, 44, 60, 76,
// 95. The quarter keeps the number of block moves low in large trees.
void tCustomDataTree::Grow()
{
    int step = FCapacity > 64 ? FCapacity / 4 : (FCapacity >= 9 ? 16 : 4);
    SetCapacity(FCapacity + step);
}

// Capacity is the highest usable index, so n means n + 1 slots with the root included. It cannot
// go below FHighIndex, as slots in use would be cut off.
void tCustomDataTree::SetCapacity(int n)
{
    if (n < FHighIndex || n > DataTreeMaxCapacity)
        ErrorRes(SCapacityOutOfBounds, {std::int64_t(n)});
    if (n == FCapacity)
        return;
    std::unique_ptr<unsigned char[]> block;
    if (FRecordSize > 0) {
        block.reset(new unsigned char[std::size_t(n + 1) * FRecordSize]);
        int kept = std::min(FCapacity, n);
        if (!FOps) {
            // A negative count means there is no old block to copy from, and then each slot from 0
            // up is zeroed below.
            if (kept >= 0)
                std::memcpy(block.get(), FRecords.get(), std::size_t(kept + 1) * FRecordSize);
            ConstructRecords(block.get(), kept + 1, n);
        } else {
            // MoveAssign needs a live target, so the whole new block is constructed before the
            // kept records are moved in.
            ConstructRecords(block.get(), 0, n);
            for (int i = 0; i <= kept; ++i)
                FOps->MoveAssign(block.get() + std::size_t(i) * FRecordSize, RecordAt(i));
        }
    }
    FNodes.resize(std::size_t(n) + 1);
    if (n < FCapacity)
        FNodes.shrink_to_fit();
    if (FRecordSize > 0) {
        // Moved-from records are still constructed objects, so they have to be destroyed before
        // the assignment below releases their block.
        if (FRecords)
            DestroyRecords(FRecords.get(), 0, FCapacity);
        FRecords = std::move(block);
    }
    FCapacity = n;
}

void tCustomDataTree::DoPopulate(int index)
{
    if (OnPopulate)
        OnPopulate(this, index);
}

// Copies raw bytes, which suits plain records only; tSimpleFileTree replaces this with an
// assignment because its records own strings. With no records, value must point to at least four
// bytes for the Data field.
void tCustomDataTree::SetNodeData(int index, const void* value)
{
    if (!IsValidNode(index))
        NodeNotFound(index);
    if (FRecordSize > 0)
        std::memmove(RecordAt(index), value, std::size_t(FRecordSize));
    else
        std::memcpy(&FNodes[std::size_t(index)].Data, value, sizeof(std::int32_t));
}

// Hook that FreeSubtree calls for each node it frees. The base leaves the bytes alone, and AddNode
// resets the node but not its record, so a reused slot shows the old record until it is written.
void tCustomDataTree::ClearNodeData(int) {}

bool tCustomDataTree::SameNodeData(int index, const void* value) const
{
    if (!IsValidNode(index))
        const_cast<tCustomDataTree*>(this)->NodeNotFound(index);
    if (FRecordSize > 0)
        return std::memcmp(RecordAt(index), value, std::size_t(FRecordSize)) == 0;
    std::int32_t v;
    std::memcpy(&v, value, sizeof v);
    return FNodes[std::size_t(index)].Data == v;
}

// Base order is by slot number, which stops matching the order of insertion once freed slots are
// reused. Indexes are not negative, so the subtraction cannot overflow.
int tCustomDataTree::CompareNodes(int a, int b)
{
    return a - b;
}

bool tCustomDataTree::CanPrune(int)
{
    return false;
}

void tCustomDataTree::Error(const std::string& msg, TMessageArgs args)
{
    throw EDataTreeError(FormatMessage(msg, args));
}

void tCustomDataTree::ErrorRes(const char* msg, TMessageArgs args)
{
    Error(msg, args);
    // An override of Error must raise; should one return, the plain tree error still leaves.
    throw EDataTreeError(FormatMessage(msg, args));
}

// Does not return, because ErrorRes throws even if an override of Error comes back. Callers rely
// on this and go on without an else.
void tCustomDataTree::NodeNotFound(int index)
{
    ErrorRes(SNodeNotFound, {std::int64_t(index)});
}

int tCustomDataTree::AllocNode()
{
    int slot = -1;
    // The root's Total counts the live nodes below it, so a smaller value than FHighIndex proves
    // there is a hole: with FHighIndex 5 and Total 4, one of slots 1 to 5 is free. The lowest one
    // is taken; without holes the scan is skipped.
    if (FNodes[0].Total < FHighIndex) {
        for (int i = 1; i <= FHighIndex; ++i)
            if (FNodes[std::size_t(i)].Level == -1) {
                slot = i;
                break;
            }
    }
    if (slot < 0) {
        if (FHighIndex == FCapacity)
            Grow();
        slot = ++FHighIndex;
    }
    FNodes[std::size_t(slot)].Populated = 0;
    return slot;
}

// Adds an empty node as a child of index, or beside it. An unknown mode counts as imAfter, and the
// root is refused as a sibling target because it has no parent to hold a second node.
int tCustomDataTree::AddNode(int index, int mode)
{
    if (!IsValidNode(index))
        NodeNotFound(index);
    if (mode != imFirstChild && mode != imLastChild && mode != imBefore)
        mode = imAfter;
    bool asChild = mode == imFirstChild || mode == imLastChild;
    if (!asChild && index == 0)
        NodeNotFound(0);
    if (asChild && PopulateOnDemand && !FNodes[std::size_t(index)].Populated) {
        // Marked before the handler runs, so that children the handler adds to this same node do
        // not call it again.
        FNodes[std::size_t(index)].Populated = 1;
        DoPopulate(index);
        if (!IsValidNode(index)) // the handler may have removed it
            NodeNotFound(index);
    }
    if (!asChild) {
        int parent = FNodes[std::size_t(index)].Parent;
        if (!IsValidNode(parent))
            NodeNotFound(parent);
    }
    int node = AllocNode();
    FNodes[std::size_t(node)] = tDataTreeNode{};
    LinkNode(node, index, mode);
    return node;
}

// Ties in a node whose slot is already allocated. References into the node array are fine here
// because nothing in this method can grow it.
void tCustomDataTree::LinkNode(int index, int target, int mode)
{
    tDataTreeNode& n = NodeRef(index);
    int parent;
    if (mode == imFirstChild || mode == imLastChild) {
        parent = target;
        tDataTreeNode& p = NodeRef(parent);
        n.Parent = parent;
        if (p.ChildCount == 0 || p.FirstChild < 0) {
            p.ChildCount = 1;
            // The new subtree is added to this total by the loop at the end, so a first child
            // starts it from zero.
            p.Total = 0;
            p.FirstChild = p.LastChild = index;
            n.PrevSibling = n.NextSibling = -1;
        } else if (mode == imFirstChild) {
            ++p.ChildCount;
            n.NextSibling = p.FirstChild;
            NodeRef(p.FirstChild).PrevSibling = index;
            p.FirstChild = index;
        } else {
            ++p.ChildCount;
            n.PrevSibling = p.LastChild;
            NodeRef(p.LastChild).NextSibling = index;
            p.LastChild = index;
        }
    } else {
        tDataTreeNode& t = NodeRef(target);
        parent = t.Parent;
        tDataTreeNode& p = NodeRef(parent);
        ++p.ChildCount;
        n.Parent = parent;
        if (mode == imBefore) {
            n.PrevSibling = t.PrevSibling;
            n.NextSibling = target;
            if (t.PrevSibling >= 0)
                NodeRef(t.PrevSibling).NextSibling = index;
            else
                p.FirstChild = index;
            t.PrevSibling = index;
        } else {
            n.NextSibling = t.NextSibling;
            n.PrevSibling = target;
            if (t.NextSibling >= 0)
                NodeRef(t.NextSibling).PrevSibling = index;
            else
                p.LastChild = index;
            t.NextSibling = index;
        }
    }
    n.Level = NodeRef(parent).Level + 1;
    // The node counts itself along with whatever hangs below it: a leaf adds 1 to each ancestor up
    // to the root, a node with three descendants adds 4.
    int add = n.Total + 1;
    for (int a = parent; a >= 0; a = NodeRef(a).Parent)
        NodeRef(a).Total += add;
}

void tCustomDataTree::FreeSubtree(int index)
{
    // Post-order without recursion: deep trees must not exhaust the stack.
    int cur = index;
    while (NodeRef(cur).FirstChild >= 0)
        cur = NodeRef(cur).FirstChild;
    for (;;) {
        tDataTreeNode& n = NodeRef(cur);
        // Both links are read before ClearNodeData, an overridable step; the node is then looked
        // up afresh and not through the old reference.
        int sibling = n.NextSibling;
        int parent = n.Parent;
        ClearNodeData(cur);
        NodeRef(cur).Level = -1;
        // Stops before the sibling link is followed, otherwise the walk would go on into the
        // neighbours of the subtree.
        if (cur == index)
            return;
        if (sibling >= 0) {
            cur = sibling;
            while (NodeRef(cur).FirstChild >= 0)
                cur = NodeRef(cur).FirstChild;
        } else {
            // The parent's children are all freed by now, so it is handled next without descending
            // again.
            cur = parent;
        }
    }
}

// Needs a node other than the root, since it reads the parent's slot. The node's own children stay
// attached, and each ancestor loses the node plus its descendants from Total.
void tCustomDataTree::UnlinkNode(int index)
{
    tDataTreeNode& n = NodeRef(index);
    tDataTreeNode& p = NodeRef(n.Parent);
    if (p.FirstChild == index)
        p.FirstChild = n.NextSibling;
    if (p.LastChild == index)
        p.LastChild = n.PrevSibling;
    if (n.PrevSibling >= 0)
        NodeRef(n.PrevSibling).NextSibling = n.NextSibling;
    if (n.NextSibling >= 0)
        NodeRef(n.NextSibling).PrevSibling = n.PrevSibling;
    --p.ChildCount;
    int sub = n.Total + 1;
    for (int a = n.Parent; a >= 0; a = NodeRef(a).Parent)
        NodeRef(a).Total -= sub;
    n.PrevSibling = n.NextSibling = -1;
}

void tCustomDataTree::DeleteNode(int index)
{
    if (!IsValidNode(index))
        NodeNotFound(index);
    // The root itself cannot be removed; deleting it empties the tree.
    if (index == 0) {
        Clear();
        return;
    }
    UnlinkNode(index);
    FreeSubtree(index);
}

void tCustomDataTree::Clear()
{
    for (int c = FNodes[0].FirstChild; c >= 0;) {
        int next = NodeRef(c).NextSibling;
        FreeSubtree(c);
        c = next;
    }
    FNodes[0].ChildCount = FNodes[0].Total = 0;
    FNodes[0].FirstChild = FNodes[0].LastChild = -1;
    // Must come before SetCapacity(0), which refuses a capacity below FHighIndex. Record 0 is
    // carried over to the new block, so the root's record survives.
    FHighIndex = 0;
    SetCapacity(0);
    InitRoot();
}

// Visits children before their parent, so a node left childless by earlier deletions is itself
// offered to CanPrune when its turn comes. The root is not offered.
void tCustomDataTree::Prune()
{
    if (FNodes[0].FirstChild < 0)
        return;
    int cur = FNodes[0].FirstChild;
    while (NodeRef(cur).FirstChild >= 0)
        cur = NodeRef(cur).FirstChild;
    while (cur != 0) {
        // Read before the possible deletion, after which the node's links must not be relied on.
        int sibling = NodeRef(cur).NextSibling;
        int parent = NodeRef(cur).Parent;
        if (NodeRef(cur).ChildCount == 0 && CanPrune(cur))
            DeleteNode(cur);
        if (sibling >= 0) {
            cur = sibling;
            while (NodeRef(cur).FirstChild >= 0)
                cur = NodeRef(cur).FirstChild;
        } else {
            cur = parent;
        }
    }
}

// Moves live nodes from the tail into holes nearer the front. With live slots 0, 1, 3 and 5, used
// is 4 and node 5 moves to slot 2. Indexes of moved nodes held by callers become stale.
void tCustomDataTree::Pack()
{
    int used = FNodes[0].Total + 1;
    if (used - 1 >= FHighIndex)
        return;
    int count = 0;
    for (int i = 0; i <= FHighIndex; ++i)
        if (FNodes[std::size_t(i)].Level >= 0)
            ++count;
    // The live count must agree with the root's Total. This also guarantees as many holes below
    // used as live nodes at or above it, so the search for a free slot cannot run past the end.
    if (count != used)
        ErrorRes(SDataTreeInternalError);
    std::vector<std::int32_t> map(std::size_t(FHighIndex) + 1);
    for (int i = 0; i <= FHighIndex; ++i)
        map[std::size_t(i)] = i;
    int freeSlot = 1;
    for (int j = used; j <= FHighIndex; ++j) {
        if (FNodes[std::size_t(j)].Level < 0)
            continue;
        while (FNodes[std::size_t(freeSlot)].Level >= 0)
            ++freeSlot;
        FNodes[std::size_t(freeSlot)] = FNodes[std::size_t(j)];
        FNodes[std::size_t(j)] = tDataTreeNode{};
        FNodes[std::size_t(j)].Level = -1;
        if (FRecordSize > 0) {
            if (FOps) {
                FOps->MoveAssign(RecordAt(freeSlot), RecordAt(j));
            } else {
                std::memcpy(RecordAt(freeSlot), RecordAt(j), std::size_t(FRecordSize));
                std::memset(RecordAt(j), 0, std::size_t(FRecordSize));
            }
        }
        map[std::size_t(j)] = freeSlot;
    }
    // The map starts as the identity, so links to unmoved nodes come out unchanged, and negative
    // links, meaning none, are left alone.
    auto translate = [&](std::int32_t& link) {
        if (link >= 0)
            link = map[std::size_t(link)];
    };
    for (int i = 0; i < used; ++i) {
        tDataTreeNode& n = FNodes[std::size_t(i)];
        translate(n.Parent);
        translate(n.FirstChild);
        translate(n.LastChild);
        translate(n.PrevSibling);
        translate(n.NextSibling);
    }
    SetCapacity(FHighIndex);
}

// Sorts the children of each node in the whole tree, not just those of the root. The compare
// function must not start another sort on the same tree, because both would use FSortList.
void tCustomDataTree::SortChildren(const TNodeCompare& compare)
{
    if (!compare)
        return;
    // Empties the shared list on every way out, including when compare throws.
    struct TClearList {
        tDataTreeNodes& List;
        ~TClearList() { List.clear(); }
    } clearList{FSortList};
    int cur = 0;
    for (;;) {
        tDataTreeNode& n = NodeRef(cur);
        if (n.ChildCount >= 2) {
            FSortList.clear();
            for (int c = n.FirstChild; c >= 0; c = NodeRef(c).NextSibling)
                FSortList.push_back(c);
            QuickSortIndexes(
                0, int(FSortList.size()) - 1,
                [&](int a, int b) { return compare(FSortList[std::size_t(a)], FSortList[std::size_t(b)]); },
                [&](int a, int b) { std::swap(FSortList[std::size_t(a)], FSortList[std::size_t(b)]); });
            tDataTreeNode& p = NodeRef(cur);
            int last = int(FSortList.size()) - 1;
            p.FirstChild = FSortList.front();
            p.LastChild = FSortList.back();
            for (int i = 0; i <= last; ++i) {
                tDataTreeNode& c = NodeRef(FSortList[std::size_t(i)]);
                c.PrevSibling = i > 0 ? FSortList[std::size_t(i - 1)] : -1;
                c.NextSibling = i < last ? FSortList[std::size_t(i + 1)] : -1;
            }
        }
        // Next node in pre-order, without recursion.
        if (NodeRef(cur).FirstChild >= 0) {
            cur = NodeRef(cur).FirstChild;
            continue;
        }
        // Climbs until an ancestor has a next sibling; reaching the root means that the whole tree
        // has been visited.
        while (cur != 0 && NodeRef(cur).NextSibling < 0)
            cur = NodeRef(cur).Parent;
        if (cur == 0)
            break;
        cur = NodeRef(cur).NextSibling;
    }
}

void tCustomDataTree::Sort()
{
    SortChildren([this](int a, int b) { return CompareNodes(a, b); });
}

// ---------------------------------------------------------------------------
// tSimpleFileTree

tSimpleFileTree::tSimpleFileTree() : tCustomDataTree(int(sizeof(tFileRecord)), &FileRecordOps)
{
    // The base constructor leaves record 0 with default fields, so the root has to be marked as a
    // folder here for IsFolder and path lookups to accept it.
    RecordRef(0).Flags |= frfFolder;
}

tFileRecord& tSimpleFileTree::RecordRef(int index)
{
    return *static_cast<tFileRecord*>(RawRecord(index));
}

// Clears only the name and leaves the other fields, so the root is still a folder after Clear.
void tSimpleFileTree::InitRoot()
{
    RecordRef(0).Name.clear();
    tCustomDataTree::InitRoot();
}

void tSimpleFileTree::SetNodeData(int index, const void* value)
{
    Record(index) = *static_cast<const tFileRecord*>(value);
}

// Releases the name at once; the other fields stay until AddRecord or AddNamed overwrites the
// slot.
void tSimpleFileTree::ClearNodeData(int index)
{
    RecordRef(index).Name.clear();
}

bool tSimpleFileTree::SameNodeData(int index, const void* value) const
{
    const tFileRecord& a = Record(index);
    const tFileRecord& b = *static_cast<const tFileRecord*>(value);
    return a.Name == b.Name && a.CreationTime == b.CreationTime && a.LastWriteTime == b.LastWriteTime &&
           a.LastAccessTime == b.LastAccessTime && a.Size == b.Size && a.PackedSize == b.PackedSize &&
           a.Offset == b.Offset && a.Attributes == b.Attributes && a.Flags == b.Flags &&
           a.Reserved == b.Reserved && a.Crc32 == b.Crc32;
}

int tSimpleFileTree::CompareNodes(int a, int b)
{
    const std::u16string& x = Record(a).Name;
    const std::u16string& y = Record(b).Name;
    return CaseSensitive ? CompareStr(x, y) : CompareText(x, y);
}

bool tSimpleFileTree::SameName(std::u16string_view a, std::u16string_view b) const
{
    return CaseSensitive ? a == b : EqualsIgnoringAsciiCase(a, b);
}

// A kind of 0 finds plain files and frfFolder finds folders; children with frfReserved set match
// neither. Returns the first match in sibling order, or -1. The parent index is not checked here.
int tSimpleFileTree::FindChild(int parent, std::u16string_view name, std::uint8_t kind) const
{
    const tDataTreeNodeArray& nodes = Nodes();
    for (int c = nodes[std::size_t(parent)].FirstChild; c >= 0; c = nodes[std::size_t(c)].NextSibling) {
        const tFileRecord& r =
            *static_cast<const tFileRecord*>(const_cast<tSimpleFileTree*>(this)->RawRecord(c));
        if ((r.Flags & (frfReserved | frfFolder)) == kind && SameName(r.Name, name))
            return c;
    }
    return -1;
}

// Returns -1 when nothing matches, and start itself for an empty path. Empty components are
// skipped, so the leading backslash that PathOf produces is accepted. In "docs\a.txt", docs must
// be a folder, while the last name may be either kind.
int tSimpleFileTree::FindPath(int start, std::u16string_view path) const
{
    if (!IsValidNode(start))
        const_cast<tSimpleFileTree*>(this)->NodeNotFound(start);
    int cur = start;
    std::u16string_view rest = path;
    while (!rest.empty()) {
        // A lone backslash left over asks for the current node as a folder.
        if (rest == u"\\")
            return IsFolder(cur) ? cur : -1;
        std::size_t p = rest.find(u'\\');
        if (p == std::u16string_view::npos) {
            // When a file and a folder share the name, the file wins.
            int c = FindChild(cur, rest, 0);
            return c >= 0 ? c : FindChild(cur, rest, frfFolder);
        }
        std::u16string_view component = rest.substr(0, p);
        rest.remove_prefix(p + 1);
        if (component.empty())
            continue;
        cur = FindChild(cur, component, frfFolder);
        if (cur < 0)
            return -1;
    }
    return cur;
}

// Walks the path one component at a time and adds the folders that are missing: for "a\b" with a
// present, only b is created beneath it. Returns the last folder, or start for an empty path.
// Folders made before an error stay in the tree.
int tSimpleFileTree::ForceFolders(int start, std::u16string_view path)
{
    if (!IsValidNode(start))
        NodeNotFound(start);
    int cur = start;
    std::u16string_view rest = path;
    while (!rest.empty()) {
        std::size_t p = rest.find(u'\\');
        std::u16string_view component = rest.substr(0, p);
        rest.remove_prefix(p == std::u16string_view::npos ? rest.size() : p + 1);
        if (component.empty())
            continue;
        int found = FindPath(cur, component);
        if (found < 0) {
            tFileRecord r;
            r.Name = std::u16string(component);
            r.Flags = frfFolder;
            found = AddRecord(cur, r);
        } else if (!IsFolder(found)) {
            // A file already using the name blocks the path, even if a folder of that name exists
            // too, since FindPath prefers files.
            Error(StrToUtf8(Record(found).Name) + SNotAFolder);
        }
        cur = found;
    }
    return cur;
}

int tSimpleFileTree::AddRecord(int parent, const tFileRecord& record)
{
    tFileRecord copy = record; // record may live in this tree's block, which AddNode can move
    int node = AddNode(parent, imLastChild);
    RecordRef(node) = std::move(copy);
    return node;
}

int tSimpleFileTree::AddNamed(int parent, std::u16string_view name)
{
    // The view may point at a name stored in this tree, which AddNode can move, so the text is
    // copied first.
    std::u16string copy(name);
    int node = AddNode(parent, imLastChild);
    tFileRecord& r = RecordRef(node);
    // A reused slot still holds the old size, offset and other fields.
    r = tFileRecord();
    r.Name = std::move(copy);
    return node;
}

bool tSimpleFileTree::IsFolder(int index) const
{
    return (Record(index).Flags & frfFolder) != 0;
}

// Gives the names of the folders above a node without a leading backslash: for c inside a\b it is
// "a\b", and for a node directly under the root it is empty.
std::u16string tSimpleFileTree::FolderPathOf(int index) const
{
    if (!IsValidNode(index))
        const_cast<tSimpleFileTree*>(this)->NodeNotFound(index);
    std::vector<int> chain;
    // Collected from the nearest folder upwards and stopped short of the root, so the names are
    // joined in reverse.
    for (int a = Nodes()[std::size_t(index)].Parent; a > 0; a = Nodes()[std::size_t(a)].Parent)
        chain.push_back(a);
    std::u16string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty() || it != chain.rbegin())
            path += u'\\';
        path += Record(*it).Name;
    }
    return path;
}

// The result begins with a backslash, as in "\a\b\c" or "\x" for a node directly under the root;
// the root itself gives an empty text.
std::u16string tSimpleFileTree::PathOf(int index) const
{
    std::u16string folder = FolderPathOf(index);
    if (index == 0)
        return {};
    return folder + u'\\' + Record(index).Name;
}

// ---------------------------------------------------------------------------
// tFileTree

int tFileTree::CompareNames(std::u16string_view a, std::u16string_view b) const
{
    return NaturalOrder ? CompareNatural(a, b) : CompareText(a, b);
}

// Sorts by the current SortMode. The built-in modes do not put folders ahead of files, and the
// time and size modes leave equal values without a tie-break by name.
void tFileTree::Sort()
{
    auto rec = [this](int i) -> const tFileRecord& { return Record(i); };
    // Returns a sign and not a difference, as the difference of two large sizes or times need not
    // fit an int.
    auto order = [](auto x, auto y) { return x > y ? 1 : (x < y ? -1 : 0); };
    switch (SortMode) {
    case smNone:
        return;
    case smName:
        SortChildren([&](int a, int b) { return CompareNames(rec(a).Name, rec(b).Name); });
        return;
    case smExtension: {
        struct TClearKeys {
            tArrayOfUnicodeString& Keys;
            ~TClearKeys() { Keys.clear(); }
        } clearKeys{FSortKeys};
        // Keys are worked out once per node and stored by node index, so comparisons only look
        // them up. Freed slots keep an empty key that is not used.
        FSortKeys.assign(std::size_t(HighIndex()) + 1, std::u16string());
        for (int i = 0; i <= HighIndex(); ++i) {
            if (!IsValidNode(i))
                continue;
            const std::u16string& name = rec(i).Name;
            std::size_t sep = name.find_last_of(u"\\:");
            std::size_t dot = name.rfind(u'.');
            // A dot before the last separator belongs to a folder part, so "v1.2\readme" has no
            // extension. Such names keep an empty key and sort first.
            if (dot == std::u16string::npos || (sep != std::u16string::npos && dot < sep))
                continue;
            // The key runs from the last dot and includes it: "a.tar.GZ" gives ".gz".
            std::u16string key = name.substr(dot);
            LowerAsciiInPlace(key);
            FSortKeys[std::size_t(i)] = std::move(key);
        }
        SortChildren([&](int a, int b) {
            int r = CompareNames(FSortKeys[std::size_t(a)], FSortKeys[std::size_t(b)]);
            return r != 0 ? r : CompareNames(rec(a).Name, rec(b).Name);
        });
        return;
    }
    case smTime:
        SortChildren([&](int a, int b) { return order(rec(a).LastWriteTime, rec(b).LastWriteTime); });
        return;
    case smSize:
        SortChildren([&](int a, int b) { return order(rec(a).Size, rec(b).Size); });
        return;
    case smCustom:
        // Without a handler the order stays as it is. The handler gets pointers straight into the
        // record block, so it must not keep them or add nodes.
        if (OnCompare)
            SortChildren([&](int a, int b) { return OnCompare(OnCompareData, &rec(a), &rec(b)); });
        return;
    }
}
