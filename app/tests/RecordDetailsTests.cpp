/*
 * Checks the tree of text nodes that shows a record's details, and the link codes that lead from a
 * node to a web address. The tests of the tree build nodes and compare them as one indented text,
 * so that wording, nesting and links are checked together. A link code stands for a field, an
 * entry in its list and a record index, and NodeLinkUrl turns it into an address with the data
 * sets and the URL templates. Gene Ontology codes carry a term number instead and need no record.
 * Zero means no link throughout.
 */
#include "app/RecordDetails.h"

#include <gtest/gtest.h>

namespace
{

// Thousands mark first, then the decimal mark. Passing them in keeps the expected texts
// independent of the user's locale.
const TNumberSeparators English{u",", u"."};

// Returns a fresh copy of the built-in templates, so a test can replace one without touching the
// others.
TDataFiledInfos BuiltInUrls()
{
    TDataFiledInfos infos;
    for (int field = 0; field < DataFieldCount; ++field)
        infos[field].URL = DataFieldURLs[field];
    return infos;
}

TDataSet MakeRecord()
{
    TDataSet record;
    // A negative value shows no node, so only the fields a test sets appear. This must come before
    // the molecular weight is set, or it would overwrite it.
    record.Values.fill(-1.0);
    record.ProteinLength = 130;
    record.Value(dfMolecularWeight) = 14.16;
    record.TextList(dfProteinNames) = {"Alpha protein", "Alpha-2"};
    record.TextList(dfProteinDescs) = {"Some description"};
    record.TextList(dfGeneNames) = {"Alp1"};
    record.TextList(dfUniprot_IDs) = {"P11111", "Q22222"};
    return record;
}

// Node texts as an outline, children indented, linked nodes marked with "*".
std::string Outline(const TDetailNodes& nodes, int depth = 0)
{
    // A parent's line comes before its children, each level two blanks deeper. No nodes give an
    // empty text.
    std::string text;
    for (const TDetailNode& node : nodes) {
        text += std::string(depth * 2, ' ') + (node.LinkCode ? "*" : "") + node.Text.toStdString() + "\n";
        text += Outline(node.Children, depth + 1);
    }
    return text;
}

TEST(RecordDetailsTest, ListGroupsFollowTheirEntries)
{
    const TDataSet record = MakeRecord();
    const TDetailNodes nodes = BuildRecordDetails(record, 42, BuiltInUrls(), English);
    // The first name heads the tree and takes the length and the weight, 14.16 rounded to 14.2;
    // further names go below it. A list of one entry shares a line with its caption, which then
    // carries the link. With two entries the caption stands alone without a link, and each child
    // has its own.
    EXPECT_EQ(Outline(nodes), "Alpha protein (130 aa, 14.2 kDa)\n"
                              "  Alpha-2\n"
                              "Descriptions: Some description\n"
                              "*Gene Names: Alp1\n"
                              "Uniprot IDs\n"
                              "  *P11111\n"
                              "  *Q22222\n");
    EXPECT_EQ(nodes[2].LinkCode, MakeLinkCode(dfGeneNames, 0, 42));
    EXPECT_EQ(nodes[3].Children[1].LinkCode, MakeLinkCode(dfUniprot_IDs, 1, 42));
}

TEST(RecordDetailsTest, SuffixMovesToDescriptionWithoutNames)
{
    TDataSet record = MakeRecord();
    record.TextList(dfProteinNames).clear();
    // Both numbers pass a thousand, so the grouping mark shows in each. The weight 1234.56 is
    // rounded to one decimal, 1,234.6.
    record.ProteinLength = 1234;
    record.Value(dfMolecularWeight) = 1234.56;
    TDetailNodes nodes;
    // Given a suffix, the description takes it and drops its "Descriptions:" caption.
    AddListNodes(nodes, record, 0, dfProteinDescs, QStringLiteral(" (x)"), BuiltInUrls());
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].Text, QStringLiteral("Some description (x)"));
    EXPECT_EQ(nodes[0].LinkCode, 0u);
    EXPECT_EQ(BuildRecordDetails(record, 0, BuiltInUrls(), English)[0].Text,
              QStringLiteral("Some description (1,234 aa, 1,234.6 kDa)"));
    // A German reader sees both numbers with the same marks.
    EXPECT_EQ(BuildRecordDetails(record, 0, BuiltInUrls(), TNumberSeparators{u".", u","})[0].Text,
              QStringLiteral("Some description (1.234 aa, 1.234,6 kDa)"));
}

TEST(RecordDetailsTest, MeasurementsShowTheStudysAverageAndNameTheirMeasurements)
{
    struct Case {
        double Value;
        double Experiment, Replicate, Study;
        std::string Outline;
    };
    // A measurement of 0 or -1 gets no line: in the first row the experiment is 0.0, so only the
    // replicate is listed. A main value of 0 or -1 leaves out the whole group, even with
    // measurements present.
    const Case cases[] = {
        {6.0, 0.0, 5.0, 7.0, "Protein Copy Number = 6.00\n  replicate = 5.00\n"},
        {5.0, -1.0, 5.0, -1.0, "Protein Copy Number = 5.00\n  replicate = 5.00\n"},
        {5.0, 5.0, -1.0, 5.0, "Protein Copy Number = 5.00\n  experiment = 5.00\n"},
        {1234.5, 1000.0, 1469.0, 1234.5,
         "Protein Copy Number = 1,234.50\n  experiment = 1,000.00\n  replicate = 1,469.00\n"},
        {5.0, -1.0, -1.0, 5.0, "Protein Copy Number = 5.00\n"},
        {0.0, 1.0, 2.0, 3.0, ""},
        {-1.0, 1.0, 2.0, 3.0, ""},
    };
    for (const Case& c : cases) {
        TDataSet record = MakeRecord();
        record.Value(dfProteinCopyNumberA) = c.Value;
        record.Value(dfProteinCopyNumber1) = c.Experiment;
        record.Value(dfProteinCopyNumber2) = c.Replicate;
        // This field is not passed to AddMeasureNodes, so its value must not turn up on its own:
        // the 7.0 of the first row appears nowhere in the outline.
        record.Value(dfProteinCopyNumber3) = c.Study;
        TDetailNodes nodes;
        AddMeasureNodes(nodes, record, dfProteinCopyNumberA, dfProteinCopyNumber1, dfProteinCopyNumber2,
                        English);
        EXPECT_EQ(Outline(nodes), c.Outline);
    }
    // The caption follows the field, here with both measurements, 2 and 4, under their average 3.
    TDataSet record = MakeRecord();
    record.Value(dfmRNACopyNumberA) = 3.0;
    record.Value(dfmRNACopyNumber) = 2.0;
    record.Value(dfmRNACopyNumberR) = 4.0;
    TDetailNodes nodes;
    AddMeasureNodes(nodes, record, dfmRNACopyNumberA, dfmRNACopyNumber, dfmRNACopyNumberR, English);
    EXPECT_EQ(Outline(nodes), "mRNA Copy Number = 3.00\n  experiment = 2.00\n  replicate = 4.00\n");
}

TEST(RecordDetailsTest, LinksFillTheTemplateWithoutFormatting)
{
    // Only %s is replaced; %d and %n stay as they are, as they would not in a printf format. The
    // blank, the slash and the ampersand in the identifier are encoded, the hyphen is not.
    EXPECT_EQ(LinkUrl(QStringLiteral("https://example.org/%d/gene=%s&x=%n"), QStringLiteral("H2-K1 a/b&c")),
              QStringLiteral("https://example.org/%d/gene=H2-K1%20a%2Fb%26c&x=%n"));
    // Without a %s the template is returned unchanged and the identifier is not used.
    EXPECT_EQ(LinkUrl(QStringLiteral("https://example.org/"), QStringLiteral("x")),
              QStringLiteral("https://example.org/"));
    // Only what changes the address's structure is encoded.
    const std::pair<const char*, const char*> identifiers[] = {
        {"MGI:87904", "MGI:87904"}, {"NM_001.2", "NM_001.2"}, {"a#b?c%d&e", "a%23b%3Fc%25d%26e"},
        {"tab\tend", "tab%09end"},  {"\xC3\xA9", "%C3%A9"},
    };
    // A letter outside ASCII is encoded byte by byte from its UTF-8 form, so é becomes %C3%A9.
    for (const auto& [identifier, encoded] : identifiers) {
        EXPECT_EQ(LinkUrl(QStringLiteral("https://example.org/marker/%s"), QString::fromUtf8(identifier)),
                  QStringLiteral("https://example.org/marker/") + QString::fromLatin1(encoded));
    }

    // One record with two Uniprot IDs: record index 0 and entries 0 and 1 are the valid ones
    // below.
    const TDataSets dataSets{MakeRecord()};
    TDataFiledInfos urls = BuiltInUrls();
    urls[dfUniprot_IDs].URL = "https://example.org/uniprot/%s";
    EXPECT_EQ(NodeLinkUrl(MakeLinkCode(dfUniprot_IDs, 1, 0), dataSets, urls),
              QStringLiteral("https://example.org/uniprot/Q22222"));
    // Codes that name nothing give no address.
    EXPECT_EQ(NodeLinkUrl(0, dataSets, urls), QString());
    // Entry 2 is past the two IDs and record 1 is past the single record. The protein name does
    // exist, but its field gives no address.
    EXPECT_EQ(NodeLinkUrl(MakeLinkCode(dfUniprot_IDs, 2, 0), dataSets, urls), QString());
    EXPECT_EQ(NodeLinkUrl(MakeLinkCode(dfUniprot_IDs, 0, 1), dataSets, urls), QString());
    EXPECT_EQ(NodeLinkUrl(MakeLinkCode(dfProteinNames, 0, 0), dataSets, urls), QString());
    // 256 and 65536 are the first values that need more than 8 and 16 bits. They give the code for
    // no link instead of wrapping round to another entry or record.
    EXPECT_EQ(MakeLinkCode(dfUniprot_IDs, 256, 0), 0u);
    EXPECT_EQ(MakeLinkCode(dfUniprot_IDs, 0, 65536), 0u);
}

} // namespace

TEST(RecordDetailsTest, GeneOntologyGroupSaysWhyItHasNoTerms)
{
    // Without a reason the group says that the annotation is loading; a given reason is shown word
    // for word in its place.
    const struct {
        QString Unavailable;
        std::string Outline;
    } cases[] = {
        {{}, "Gene Ontology\n  loading the annotation\u2026\n"},
        {QStringLiteral("Gene Ontology annotation unavailable: the table is damaged"),
         "Gene Ontology\n  Gene Ontology annotation unavailable: the table is damaged\n"},
    };
    for (const auto& c : cases) {
        TDetailNodes nodes;
        AddGeneOntologyNodes(nodes, 0, nullptr, c.Unavailable);
        EXPECT_EQ(Outline(nodes), c.Outline);
    }
}

TEST(RecordDetailsTest, GeneOntologyLinksOpenTheTermsPage)
{
    const TDataSets none;
    const TDataFiledInfos urls = BuiltInUrls();
    // The term number is padded with zeros to seven digits, so 6099 becomes 0006099, while 2001317
    // already fills them. The empty data sets show that no record is looked up.
    EXPECT_EQ(NodeLinkUrl(MakeGoLinkCode(6099), none, urls),
              QStringLiteral("https://amigo.geneontology.org/amigo/term/GO:0006099"));
    EXPECT_EQ(NodeLinkUrl(MakeGoLinkCode(2001317), none, urls),
              QStringLiteral("https://amigo.geneontology.org/amigo/term/GO:2001317"));
    // The first number that needs more than 24 bits gets no link.
    EXPECT_EQ(MakeGoLinkCode(1u << 24), 0u);
}
