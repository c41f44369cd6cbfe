// Writes the seed corpora of the fuzz targets: small ZIP archives of every shape the
// reader knows (and the real data-set archive), slices of the data-set text, queries
// encoded as the query and list targets decode them, and settings files.
// Usage: fuzz_make_seeds <output folder>; one subfolder per target.
#include "archive/tests/ZipFixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// A file that cannot be opened gives an empty string, not an error. ZipSeeds and ParseSeeds take
// that as "no data set" and leave out the seeds that depend on it.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The folder must already exist, because an output stream creates files but not directories; main
// makes them all first. Binary mode keeps each CR, LF and NUL as given, and the length comes from
// the view, so bytes after a NUL are written too.
void WriteSeed(const fs::path& folder, const std::string& name, std::string_view bytes)
{
    std::ofstream out(folder / name, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A text that deflates to very little: block-mode entries in a few kilobytes.
std::string Compressible(std::size_t size)
{
    std::string text;
    text.reserve(size);
    // 61 and 7 share no factor, so the lines repeat only after 427 of them, about 7 KB. That lies
    // within deflate's 32 KB window, which lets nearly everything become long back references.
    for (std::size_t line = 0; text.size() < size; ++line)
        text += "line " + std::to_string(line % 61) + "\tvalue " + std::to_string(line % 7) + "\r\n";
    // The loop stops at or past the size, so the text is cut to it exactly and may end in the
    // middle of a line.
    text.resize(size);
    return text;
}

// The real archive with its one entry's stored bytes cut to the first `keep`, the
// directory following them: the same headers and extra fields in a seed small enough to
// mutate quickly. The entry still declares its whole content (block mode).
std::string DataSetArchiveHead(const std::string& archive, std::uint32_t keep)
{
    // 30 bytes is the fixed part of a local file header. An empty archive, as from a failed
    // ReadFile, ends here too, and the empty result tells the caller to write no seed.
    if (archive.size() < 30 || GetLe32(archive, 0) != 0x04034b50)
        return {};
    // The name and the extra field, whose lengths are at 26 and 28, stand between the fixed header
    // and the data. With a 16-byte name and no extra field, the data starts at 46.
    const std::size_t dataStart = 30 + GetLe16(archive, 26) + GetLe16(archive, 28);
    const std::uint32_t packed = GetLe32(archive, 18);
    const std::size_t central = dataStart + packed;
    // Nothing is cut when the stored bytes already fit in `keep`. The signature test also makes
    // sure that the directory follows the first entry's data directly, which the splice below
    // relies on.
    if (packed <= keep || central + 46 > archive.size() || GetLe32(archive, central) != 0x02014b50)
        return {};
    std::string head = archive.substr(0, dataStart + keep);
    // The packed size is held twice, here and at offset 20 of the directory entry. Both must say
    // `keep`, or the two headers would contradict each other.
    SetLe32(head, 18, keep);
    std::string directory = archive.substr(central);
    SetLe32(directory, 20, keep);
    // Searched from the back, since the end record is the last structure of an archive and the
    // same four bytes could occur earlier by chance.
    const std::size_t end = directory.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > directory.size())
        return {};
    // The directory now starts right after the shortened data, so its recorded offset must move
    // with it: data at 46 and 16384 bytes kept give 16430. Its size and entry count stay valid
    // because it was only patched in place.
    SetLe32(directory, end + 16, std::uint32_t(head.size()));
    return head + directory;
}

void ZipSeeds(const fs::path& folder, const std::string& realArchive)
{
    if (!realArchive.empty())
        WriteSeed(folder, "dataset.zip", realArchive);
    const std::string head = DataSetArchiveHead(realArchive, 16384);
    if (!head.empty())
        WriteSeed(folder, "dataset-head.zip", head);
    WriteSeed(folder, "stored.zip", MakeZip({ZipEntry("a.txt", "stored content\r\n", 0)}));
    WriteSeed(folder, "deflated.zip", MakeZip({ZipEntry("TavroDataSet.txt", Compressible(5000))}));
    WriteSeed(folder, "folders.zip",
              MakeZip({ZipEntry("a/b/c.txt", "c"), ZipEntry("a/d/", "", 0), ZipEntry("e.txt", "e", 0)}));
    WriteSeed(folder, "unnamed.zip", MakeZip({ZipEntry("", "no name", 0)}));
    // Both entries have the same name bytes. Only flag 0x0800, which declares the name to be
    // UTF-8, differs, so a reader has to choose the decoding for each entry.
    TZipFixtureEntry utf8 = ZipEntry("caf\xC3\xA9/\xCE\xB1.txt", "alpha", 0);
    utf8.Flags = 0x0800;
    TZipFixtureEntry ansi = ZipEntry("caf\xC3\xA9/\xCE\xB1.txt", "alpha", 0);
    WriteSeed(folder, "names.zip", MakeZip({utf8, ansi}));
    TZipFixtureEntry zip64 = ZipEntry("big.txt", Compressible(3000));
    zip64.Zip64 = true;
    WriteSeed(folder, "zip64.zip", MakeZip({zip64, ZipEntry("after.txt", "after", 0)}));
    TZipFixtureEntry encrypted = ZipEntry("secret.txt", "", 0);
    encrypted.Flags = 0x0001;
    // Twelve bytes is the length of the header that traditional ZIP encryption puts before the
    // data, so no content follows it. Flag 0x0001 marks the entry as encrypted.
    encrypted.Stored = std::string("\x12\x34\x56\x78\x9a\xbc\xde\xf0\x11\x22\x33\x44", 12);
    WriteSeed(folder, "encrypted.zip", MakeZip({encrypted}));
    WriteSeed(folder, "method12.zip", MakeZip({ZipEntry("bz.txt", "not bzip2", 12)}));
    WriteSeed(folder, "empty.zip", MakeZipEndRecordOnly());
    std::string spanned;
    // The marker of a spanned archive goes in front of a finished archive, so the offsets recorded
    // inside cannot account for these four bytes.
    PutLe32(spanned, 0x08074b50);
    spanned += MakeZip({ZipEntry("a", "a", 0)});
    WriteSeed(folder, "spanned.zip", spanned);
    TZipFixtureEntry blocks = ZipEntry("blocks.txt", Compressible(1536 * 1024));
    blocks.Flags = 2; // maximum compression: zlib header 78 DA
    WriteSeed(folder, "blockmode.zip", MakeZip({blocks}));
    WriteSeed(folder, "cursors.zip", MakeZip({ZipEntry("many.txt", Compressible(6 * 1024 * 1024))}));
    TZipFixtureEntry extras = ZipEntry("x.txt", "extras");
    // An NTFS extra field: four reserved bytes, then attribute 1 with its size, 24, for three
    // 8-byte file times.
    std::string ntfs(4, '\0');
    PutLe16(ntfs, 1);
    PutLe16(ntfs, 24);
    PutLe64(ntfs, 0x01D9000000000000ULL);
    PutLe64(ntfs, 0x01D9000000000000ULL);
    PutLe64(ntfs, 0x01D9000000000000ULL);
    // The Unicode path field holds a version byte, a four-byte CRC (zero here) and the name: 1 + 4
    // + 5 = 10. The explicit length is needed because the literal contains NULs.
    extras.CentralExtra = ExtraBlock(0x000A, ntfs) + ExtraBlock(0x7075, std::string("\x01\0\0\0\0x.txt", 10));
    WriteSeed(folder, "extras.zip", MakeZip({extras}));
    // The names differ only in letter case and in the folder separator.
    WriteSeed(folder, "duplicates.zip",
              MakeZip({ZipEntry("d\\same.txt", "one", 0), ZipEntry("D/SAME.TXT", "two")}));
    TZipFixtureEntry fast = ZipEntry("fast.txt", Compressible(2000));
    // Bits 1 and 2 of the flags record the deflate level: 4 is fast, 6 is super fast.
    fast.Flags = 4;
    TZipFixtureEntry superFast = ZipEntry("superfast.txt", Compressible(2000));
    superFast.Flags = 6;
    WriteSeed(folder, "levels.zip", MakeZip({fast, superFast}));
    TZipFixtureEntry badDate = ZipEntry("date.txt", "d", 0);
    // A DOS date of 0 has month 0 and day 0, which no calendar date has.
    badDate.Date = 0;
    WriteSeed(folder, "baddate.zip", MakeZip({badDate}));
    const std::string whole =
        MakeZip({ZipEntry("one.txt", Compressible(4000)), ZipEntry("two.txt", "two", 0)});
    // An end record without a comment takes 22 bytes, so cutting 30 removes it whole and bites
    // into the directory before it.
    WriteSeed(folder, "truncated.zip", whole.substr(0, whole.size() - 30));
    WriteSeed(folder, "directory.zip",
              MakeZipDirectoryOnly(40, [](int i) { return "f/" + std::to_string(i); }));
    // Enough folders under one parent that their lookup goes through the name index.
    WriteSeed(folder, "many-folders.zip", MakeZipDirectoryOnly(40, [](int i) {
                  // Entries 36 to 39 return to folders d0 to d3, leaving 36 distinct folders.
                  // Entry 36 is "d0/36" and entry 37 is "d1/f37".
                  return "d" + std::to_string(i % 36) + (i % 3 ? "/f" : "/") + std::to_string(i);
              }));
}

// Cuts the first rows out of the data set and varies their line ends, blanks and cells. An empty
// text gives no seeds at all, not even the fixed ones at the end.
void ParseSeeds(const fs::path& folder, const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size() && lines.size() < 40;) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // After a last line without CR LF this goes two past the end, which ends the loop.
        start = end + 2;
    }
    if (lines.empty())
        return;
    WriteSeed(folder, "line1.txt", lines[0]);
    WriteSeed(folder, "line1-crlf.txt", lines[0] + "\r\n");
    std::string five, crOnly, blanks;
    for (std::size_t i = 0; i < 5 && i < lines.size(); ++i) {
        five += lines[i] + "\r\n";
        crOnly += lines[i] + "\r";
        // Each row gets an empty line and a line of blanks before it, and trailing blanks but no
        // line end of its own; the next round's CR LF closes it.
        blanks += "\r\n  \r\n" + lines[i] + " \t";
    }
    WriteSeed(folder, "five.txt", five);
    WriteSeed(folder, "cr-only.txt", crOnly);
    WriteSeed(folder, "blanks.txt", blanks);
    std::string all;
    for (const std::string& line : lines)
        all += line + "\r\n";
    WriteSeed(folder, "forty.txt", all);
    std::string lastEmpty = lines[0];
    // Drops the last cell with its tab; the tab is put back below, so "a\tb\tc" becomes "a\tb\t"
    // with an empty last cell. The first row must contain a tab, since erase throws when rfind
    // finds none.
    lastEmpty.erase(lastEmpty.rfind('\t'));
    WriteSeed(folder, "28-cells.txt", lastEmpty + "\t\r\n");
    std::string lowerNA = lines[0];
    const std::size_t na = lowerNA.rfind("\t");
    WriteSeed(folder, "lower-na.txt", lowerNA.substr(0, na) + "\tna");
    // Replaces the first cell by a list with padded, blank and empty items, and keeps the other
    // cells of the row.
    WriteSeed(folder, "lists.txt", "  a ; ;b;; c ;\t" + lines[0].substr(lines[0].find('\t') + 1));
    WriteSeed(folder, "numbers.txt", "1e5");
    WriteSeed(folder, "decimal.txt", "14.16");
}

// Writes each code unit low byte first, without a byte order mark or a terminator, so "GTPase"
// takes 12 bytes.
void PutUtf16(std::string& out, std::u16string_view text)
{
    for (char16_t c : text)
        PutLe16(out, std::uint16_t(c));
}

void QuerySeeds(const fs::path& folder)
{
    // Besides well-formed queries there are lone operators, an unclosed quote, doubled marks,
    // non-Latin text and field filters with unusable values such as "length>abc".
    const std::u16string queries[] = {
        u"GTPase",
        u"GTPase rho",
        u"GTPase /rho",
        u"GTPase /rho /ras",
        u"\"protein kinase C\"",
        u"\"@protein kinase C\"",
        u"myosin | kinesin | dynein",
        u"tubulin/tubulin-",
        u"@Lamin",
        u"^Lamin",
        u"Lamin$",
        u"^Lamin$",
        u"^Lamin | lamin$",
        u"Lamin /@Lamin",
        u"P22752",
        u"a / b",
        u"/",
        u"@",
        u"|",
        u"\"",
        u"kinase \"protein kinase C",
        u"it's a test",
        u"@@lamin",
        u"^@lamin$$",
        u"caf\u00e9 \u03b1\u03b2",
        u"\u30bf\u30f3\u30d1\u30af",
        u"'a|b' \"c|d\"",
        u"/\"x y\" @\"z\"",
        u"gene:Actb,Tubb5",
        u"kinase copies>100000 /translation:NA",
        u"halflife:10..20 | length<=300 weight>=1e2",
        u"name: @lamin | desc:kinase$",
        u"id:P22752,IPI00282848,MGI:2448319",
        u"length>abc",
        u"\"desc:protein kinase c\" mrna:NA,1..5",
    };
    int n = 0;
    for (const std::u16string& query : queries) {
        std::string bytes;
        PutUtf16(bytes, query);
        WriteSeed(folder, "q" + std::to_string(++n) + ".bin", bytes);
    }
}

void IdListSeeds(const fs::path& folder)
{
    // The lists mix line ends, tabs, commas, semicolons and spaces as separators, and include an
    // empty quoted item and one name in two letter cases.
    const std::u16string lists[] = {
        u"P22752\r\nActb\nTubb5\n",
        u"IPI00282848.1\tMGI:2448319, ENSMUST00000075558;NP_835734 nosuch",
        u"\"Q61668\"\n\"\"\nactb\nACTB\n\u0394bc",
    };
    int n = 0;
    for (const std::u16string& list : lists) {
        std::string bytes;
        PutUtf16(bytes, list);
        WriteSeed(folder, "l" + std::to_string(++n) + ".bin", bytes);
    }
}

void TextSeeds(const fs::path& folder)
{
    const std::u16string texts[] = {
        u"GTPase rho /ras",
        u"\"protein kinase C\" | 'it''s' @lamin$",
        u"a;;b; c ;\"d;e\"",
        u"caf\u00e9 \u03b1\u03b2-\u0434 \uff21\uff22 x2y",
        u"\u0002lamin\u0003filamin\u0002",
    };
    int n = 0;
    for (const std::u16string& text : texts) {
        // Two bytes precede the text: the parity of the index, then the index itself. They are
        // taken before n is raised for the file name, so t3.bin starts with 0 and 2.
        std::string bytes(1, char(n & 1));
        bytes += char(n);
        PutUtf16(bytes, text);
        WriteSeed(folder, "t" + std::to_string(++n) + ".bin", bytes);
    }
    // The length is given because the second of the two leading bytes is a NUL. What follows is
    // UTF-8, unlike the UTF-16 of the other seeds.
    std::string utf8("\x01\x00", 2);
    utf8 += "caf\xC3\xA9 \xF0\x9F\x98\x80 \xED\xA0\x80 \xC0\xAF"; // valid, then a surrogate, an overlong
    WriteSeed(folder, "utf8.bin", utf8);
}

void SettingsSeeds(const fs::path& folder)
{
    std::string full = "[Main]\n"
                       "DataPanel-Left=640\nDataPanel-Top=180\nDataPanel-Width=360\nDataPanel-Height=480\n"
                       "DataPanel-DockedWidth=360\nDataPanel-Visible=1\nDataPanel-Docked=1\nMaximized=0\n"
                       "Left=24\nTop=32\nWidth=1200\nHeight=800\nFont=Tahoma\nFont-Size=12\nDescending=0\n"
                       "AlternatingBG=1\nAlternatingBGColor=16773103\nShowAllNames=0\nDoNotSearchIDs=1\n"
                       "SortingField=30\nSearchSortingField=3\n";
    for (int n = 0; n < 33; ++n)
        full += "FieldWidth-" + std::to_string(n) + "=-1\n";
    full += "FieldURL-4=https://www.example.org/gene?id=%s\n";
    // Quoted, so that the commas belong to one string; fields.conf has such a value without
    // quotes, with a repeated, a large and a non-numeric item.
    full += "Fields=\"4, 3, 5, 1, 11, 30, 17\"\n";
    WriteSeed(folder, "full.conf", full);
    WriteSeed(folder, "fields.conf", "[Main]\nFields=5, 4, 3, 0, 99, x, 4\n");
    WriteSeed(folder, "commas.conf", "[Main]\nFields=\" , ,, \"\n");
    // Numbers beyond a byte, where 259 cut to eight bits would read as 3, and switches written as
    // a word or in quotes.
    WriteSeed(folder, "clamps.conf",
              "[Main]\nSortingField=300\nSearchSortingField=259\nDataPanel-DockedWidth=100\n"
              "AlternatingBG=yes\nShowAllNames=\"1\"\n");
    WriteSeed(folder, "wide.conf", "[Main]\nDataPanel-DockedWidth=1000\nFont-Size=-16\nMaximized=1\n");
    // Typed values in the notation of QSettings, a bare list, an exponent and a word stand where
    // plain text or whole numbers are used in full.conf.
    WriteSeed(folder, "types.conf",
              "[Main]\nFont=@ByteArray(Arial)\nLeft=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x7)\n"
              "Width=@Rect(1 2 3 4)\nFont-Size=@Size(5 6)\nTop=@Point(7 8)\n"
              "FieldURL-7=a, b, c\nHeight=1e3\nDescending=true\n");
    // Escaped characters inside values, and the Fields key in two groups other than Main, one with
    // an escaped space in its name.
    WriteSeed(folder, "escapes.conf",
              "[Main]\nFont=\"\\x263a \\\"quoted\\\" \\t tab\"\nFieldURL-1=\\u00e9;%s\n"
              "[General]\nFields=1\n[Main%20Other]\nFields=2\n");
    WriteSeed(folder, "fields-text.txt", "5, 4, 3, 0, 99, x, 4");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path dataDir = TAVRO_DATA_DIR;
    // Must come before the seed functions, and the names must match the subfolders passed to them
    // below. Folders that already exist are no error, so a repeated run overwrites seeds of the
    // same name.
    for (const char* target : {"text", "zip", "parse", "query", "idlist", "settings"})
        fs::create_directories(out / target);
    ZipSeeds(out / "zip", ReadFile(dataDir / "TavroDataSet.zip"));
    ParseSeeds(out / "parse", ReadFile(dataDir / "TavroDataSet.txt"));
    QuerySeeds(out / "query");
    IdListSeeds(out / "idlist");
    TextSeeds(out / "text");
    SettingsSeeds(out / "settings");
    return 0;
}
