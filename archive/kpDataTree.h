#pragma once

// An ordered tree whose nodes live in one growable table and are addressed by
// index, with an optional fixed-size data record per node; on top of it the
// file trees that resolve and create backslash-separated paths.

#include "text/kpBasic.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

class EDataTreeError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Message texts of the tree.
inline constexpr const char* SNodeNotFound = "Data tree error: node not found (%d)";
inline constexpr const char* SCapacityOutOfBounds = "Data tree error: capacity out of bounds (%d)";
inline constexpr const char* SDataTreeInternalError = "Data tree internal error";
inline constexpr const char* SNotAFolder = " is not a folder";

// One argument of a message: a number for "%d", a text for "%s".
using TMessageArg = std::variant<std::int64_t, std::string>;
using TMessageArgs = std::initializer_list<TMessageArg>;

// Fills "%d" and "%s" of a fixed message text from args ("%%" is a percent
// sign). Without args the text is returned as it is, so a message built from
// outside text (a file name holding "%") never acts as a template.
std::string FormatMessage(const std::string& msg, TMessageArgs args);

inline constexpr std::int32_t DataTreeMaxCapacity = 14510024;

struct tDataTreeNode {
    std::int32_t Level = 0; // -1: free slot
    std::int32_t ChildCount = 0;
    std::int32_t Total = 0; // all descendants
    std::int32_t Parent = -1;
    std::int32_t FirstChild = -1;
    std::int32_t LastChild = -1;
    std::int32_t PrevSibling = -1;
    std::int32_t NextSibling = -1;
    std::int32_t Data = 0; // payload when the tree has no records
    std::uint8_t Populated = 0;
};

using tDataTreeNodeArray = std::vector<tDataTreeNode>;
using tDataTreeNodes = tInt32s;

enum TInsertMode : int { imFirstChild = 0, imLastChild = 1, imBefore = 2, imAfter = 3 };

// How a tree's records are made, emptied and moved. Records of plain bytes
// need none (zero-filled, copied bytewise); a record holding a string does.
struct TDataTreeRecordOps {
    void (*Construct)(void* record); // a zero record in raw memory
    void (*Destroy)(void* record);
    void (*MoveAssign)(void* target, void* source); // source left as a zero record
};

class tCustomDataTree
{
  public:
    using TPopulateEvent = std::function<void(tCustomDataTree* sender, int index)>;
    using TNodeCompare = std::function<int(int a, int b)>;

    explicit tCustomDataTree(int recordSize);
    virtual ~tCustomDataTree();
    tCustomDataTree(const tCustomDataTree&) = delete;
    tCustomDataTree& operator=(const tCustomDataTree&) = delete;

    virtual const char* ClassName() const { return "tCustomDataTree"; }

    int AddNode(int index, int mode);
    void DeleteNode(int index);
    void* NodeRecord(int index);
    const void* NodeRecord(int index) const;
    bool IsValidNode(int index) const;

    // Node fields, read directly by the file trees and archives.
    const tDataTreeNode& Node(int index) const; // raises node-not-found for a bad index
    const tDataTreeNodeArray& Nodes() const { return FNodes; }
    int HighIndex() const { return FHighIndex; }
    int Capacity() const { return FCapacity; }
    int RecordSize() const { return FRecordSize; }
    int Count() const { return FNodes[0].Total; } // nodes in use below the root

    bool PopulateOnDemand = false;
    TPopulateEvent OnPopulate;

    void SortChildren(const TNodeCompare& compare);

    virtual void InitRoot();
    virtual void Grow();
    virtual void SetCapacity(int n);
    virtual void DoPopulate(int index);
    virtual void SetNodeData(int index, const void* value);
    virtual void ClearNodeData(int index);
    virtual bool SameNodeData(int index, const void* value) const;
    virtual int CompareNodes(int a, int b);
    virtual bool CanPrune(int index);
    [[noreturn]] virtual void Error(const std::string& msg, TMessageArgs args = {});
    virtual void Clear();
    virtual void Prune();
    virtual void Pack();
    virtual void Sort();

    [[noreturn]] void ErrorRes(const char* msg, TMessageArgs args = {});
    [[noreturn]] void NodeNotFound(int index);

  protected:
    tCustomDataTree(int recordSize, const TDataTreeRecordOps* ops);
    tDataTreeNode& NodeRef(int index); // unchecked
    void* RawRecord(int index);        // unchecked; nullptr without records

  private:
    int AllocNode();
    void LinkNode(int index, int target, int mode);
    void FreeSubtree(int index); // frees the nodes, leaves the links of index's parent
    void UnlinkNode(int index);
    unsigned char* RecordAt(int index) const { return FRecords.get() + std::size_t(index) * FRecordSize; }
    void ConstructRecords(unsigned char* block, int first, int last);
    void DestroyRecords(unsigned char* block, int first, int last);

    std::unique_ptr<unsigned char[]> FRecords;
    int FRecordSize = 0;
    tDataTreeNodeArray FNodes;
    tDataTreeNodes FSortList;
    int FHighIndex = 0;
    int FCapacity = -1;
    const TDataTreeRecordOps* FOps = nullptr;
};

// TDateTime: days since 1899-12-30, the fraction the time of day.
using TDateTime = double;

inline constexpr std::uint8_t frfReserved = 1; // matched by neither file nor folder lookups
inline constexpr std::uint8_t frfFolder = 2;
inline constexpr std::uint8_t frfEncrypted = 4;

struct tFileRecord {
    std::u16string Name; // one path component
    TDateTime CreationTime = 0;
    TDateTime LastWriteTime = 0;
    TDateTime LastAccessTime = 0;
    std::int64_t Size = 0;       // archive entry: uncompressed size
    std::int64_t PackedSize = 0; // archive entry: stored size
    std::int64_t Offset = 0;     // archive entry: offset of its local header
    std::int32_t Attributes = 0;
    std::uint8_t Flags = 0;
    std::uint32_t Reserved = 0;
    std::uint32_t Crc32 = 0; // archive entry: CRC-32 of its content
};

class tSimpleFileTree : public tCustomDataTree
{
  public:
    tSimpleFileTree();
    const char* ClassName() const override { return "tSimpleFileTree"; }

    bool CaseSensitive = false;

    tFileRecord& Record(int index) { return *static_cast<tFileRecord*>(NodeRecord(index)); }
    const tFileRecord& Record(int index) const { return *static_cast<const tFileRecord*>(NodeRecord(index)); }

    int ForceFolders(int start, std::u16string_view path);
    int FindPath(int start, std::u16string_view path) const;
    int FindFile(std::u16string_view path) const { return FindPath(0, path); }
    int AddRecord(int parent, const tFileRecord& record);
    int AddNamed(int parent, std::u16string_view name);
    bool IsFolder(int index) const;
    std::u16string FolderPathOf(int index) const;
    std::u16string PathOf(int index) const;

    // Whether a and b name the same entry under the tree's case rule.
    bool SameName(std::u16string_view a, std::u16string_view b) const;

    void InitRoot() override;
    void SetNodeData(int index, const void* value) override;
    void ClearNodeData(int index) override;
    bool SameNodeData(int index, const void* value) const override;
    int CompareNodes(int a, int b) override;

  private:
    tFileRecord& RecordRef(int index); // unchecked
    int FindChild(int parent, std::u16string_view name, std::uint8_t kind) const;
};

enum TFileSortMode : std::uint8_t { smNone, smName, smExtension, smTime, smSize, smCustom };

using TFileRecordCompare = int (*)(void* userData, const tFileRecord* a, const tFileRecord* b);

class tFileTree : public tSimpleFileTree
{
  public:
    const char* ClassName() const override { return "tFileTree"; }

    TFileSortMode SortMode = smNone;
    bool NaturalOrder = false;
    TFileRecordCompare OnCompare = nullptr;
    void* OnCompareData = nullptr;

    void Sort() override;

  private:
    int CompareNames(std::u16string_view a, std::u16string_view b) const;
    tArrayOfUnicodeString FSortKeys;
};

// ASCII case folding, as the platform's CompareText: <0, 0 or >0.
int CompareText(std::u16string_view a, std::u16string_view b);
// Exact code-unit order, as CompareStr.
int CompareStr(std::u16string_view a, std::u16string_view b);
