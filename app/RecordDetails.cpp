/*
 * Turns one record into the tree of text nodes shown as its details, and turns a clicked node back
 * into a web address. The builders append top-level nodes to a list the caller owns, and skip most
 * sections that would be empty. A node holds no address, only a 32-bit link code, made by
 * MakeLinkCode for a list entry or by MakeGoLinkCode for an ontology term. NodeLinkUrl later
 * decodes it against the data sets and field infos, so these must still be the ones the codes were
 * made from.
 */
#include "app/RecordDetails.h"

#include "data/GeneOntology.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

QString FromAnsi(const std::string& text)
{
    return QString::fromStdU16String(AnsiToStr(text));
}

QString Title(TDataField field)
{
    return QString::fromStdString(DataFieldTitle(field));
}

QString FormatMeasure(double value, const TNumberSeparators& separators)
{
    return QString::fromStdU16String(FloatToStrGrouped(value, 2, separators));
}

} // namespace

// Packs the field into the top 8 bits, the element into the next 8 and the record into the low 16:
// field 3, element 2, record 500 give 0x030201F4. A number too large for its bits gives 0, which
// means no link, rather than spilling into its neighbour and opening another entry.
std::uint32_t MakeLinkCode(int field, int element, int record)
{
    if (field < 0 || field > 0xff || element < 0 || element > 0xff || record < 0 || record > 0xffff)
        return 0;
    return (static_cast<std::uint32_t>(field) << 24) | (static_cast<std::uint32_t>(element) << 16) |
           static_cast<std::uint32_t>(record);
}

namespace
{

// Above every field number (they fit in 0..32).
constexpr std::uint32_t GoLinkField = 0xff;
// The 24 bits below the field byte, enough for the seven digits of a GO identifier.
constexpr std::uint32_t GoNumberMask = 0xffffff;

} // namespace

// The top byte 0xff tells these codes from list entries, and the other 24 bits hold the number
// whole: 8150 (0x1FD6) gives 0xFF001FD6. A number that does not fit gives 0, no link.
std::uint32_t MakeGoLinkCode(std::uint32_t goNumber)
{
    if (goNumber > GoNumberMask)
        return 0;
    return (GoLinkField << 24) | goNumber;
}

QString GoTermUrl(std::uint32_t goNumber)
{
    return QStringLiteral("https://amigo.geneontology.org/amigo/term/") +
           QString::fromStdString(GoIdText(goNumber));
}

// Reverses MakeLinkCode only. An ontology code would come out as field 255 with its number split
// in two, so callers check the top byte first.
TLinkTarget UnpackLinkCode(std::uint32_t linkCode)
{
    return {static_cast<int>(linkCode >> 24), static_cast<int>((linkCode >> 16) & 0xff),
            static_cast<int>(linkCode & 0xffff)};
}

// Adds one top-level node for a text field, or none when its list is empty. With a suffix the
// first entry becomes the heading and the rest its children; without one, a single entry is shown
// on the heading's own line, and several go under the field's title.
void AddListNodes(TDetailNodes& nodes, const TDataSet& record, int recordIndex, TDataField field,
                  const std::optional<QString>& suffix, const TDataFiledInfos& fieldInfos)
{
    const tArrayOfAnsiString& list = record.TextList(field);
    if (list.empty())
        return;
    const bool linked = !fieldInfos[field].URL.empty();
    // An entry past index 255 gets code 0 from MakeLinkCode, so it is still listed but opens
    // nothing.
    auto linkOf = [&](size_t element) {
        return linked ? MakeLinkCode(field, static_cast<int>(element), recordIndex) : 0u;
    };

    TDetailNode top;
    size_t firstChild = 0;
    if (suffix) {
        // The heading made from the first entry carries no link, even when the field has a URL.
        top.Text = FromAnsi(list[0]) + *suffix;
        firstChild = 1;
    } else if (list.size() == 1) {
        top.Text = Title(field) + QStringLiteral(": ") + FromAnsi(list[0]);
        top.LinkCode = linkOf(0);
        firstChild = 1;
    } else {
        top.Text = Title(field);
    }
    // The link takes the entry's index in the record's list, not its row among the children: after
    // a suffixed heading the first child is element 1. NodeLinkUrl looks the entry up by that
    // index.
    for (size_t element = firstChild; element < list.size(); ++element)
        top.Children.push_back({FromAnsi(list[element]), linkOf(element), {}});
    nodes.push_back(std::move(top));
}

// Shows a measure's main value, with its experiment and replicate values beneath where they are
// positive. Without a positive main value nothing is added, even if one of the other two exists.
void AddMeasureNodes(TDetailNodes& nodes, const TDataSet& record, TDataField field, TDataField experiment,
                     TDataField replicate, const TNumberSeparators& separators)
{
    const double value = record.Value(field);
    // Written as a negation so that NaN, for which every comparison is false, is left out along
    // with zero and negative values.
    if (!(value > 0))
        return;
    TDetailNode top;
    top.Text = Title(field) + QStringLiteral(" = ") + FormatMeasure(value, separators);
    const std::pair<TDataField, QString> measurements[] = {{experiment, QStringLiteral("experiment = ")},
                                                           {replicate, QStringLiteral("replicate = ")}};
    for (const auto& [measurement, label] : measurements) {
        if (record.Value(measurement) > 0)
            top.Children.push_back({label + FormatMeasure(record.Value(measurement), separators), 0, {}});
    }
    nodes.push_back(std::move(top));
}

// Sets the order of the sections: names and descriptions, then gene names and identifiers, then
// the measures.
TDetailNodes BuildRecordDetails(const TDataSet& record, int recordIndex, const TDataFiledInfos& fieldInfos,
                                const TNumberSeparators& separators)
{
    const QString suffix =
        QStringLiteral(" (%1 aa, %2 kDa)")
            .arg(
                QString::fromStdU16String(IntToStrGrouped(record.ProteinLength, separators)),
                QString::fromStdU16String(FloatToStrGrouped(record.Value(dfMolecularWeight), 1, separators)));
    const bool hasNames = !record.TextList(dfProteinNames).empty();

    TDetailNodes nodes;
    AddListNodes(nodes, record, recordIndex, dfProteinNames, suffix, fieldInfos);
    // Length and mass are shown once: on the first protein name, or on the first description when
    // the record has no names. With neither they do not appear.
    AddListNodes(nodes, record, recordIndex, dfProteinDescs, hasNames ? std::nullopt : std::optional(suffix),
                 fieldInfos);
    for (TDataField field : {dfGeneNames, dfProteinIDs, dfUniprot_IDs, dfRefSeqPro_IDs, dfRefSeqmRNAIDs,
                             dfENSEMBL_IDs, dfMGI_IDs})
        AddListNodes(nodes, record, recordIndex, field, std::nullopt, fieldInfos);
    AddMeasureNodes(nodes, record, dfProteinCopyNumberA, dfProteinCopyNumber1, dfProteinCopyNumber2,
                    separators);
    AddMeasureNodes(nodes, record, dfProteinHalfLifeA, dfProteinHalfLife1, dfProteinHalfLife2, separators);
    AddMeasureNodes(nodes, record, dfTranslationRateA, dfTranslationRate1, dfTranslationRate2, separators);
    AddMeasureNodes(nodes, record, dfmRNACopyNumberA, dfmRNACopyNumber, dfmRNACopyNumberR, separators);
    AddMeasureNodes(nodes, record, dfmRNAHalfLifeA, dfmRNAHalfLife, dfmRNAHalfLifeR, separators);
    AddMeasureNodes(nodes, record, dfTranscriptionRateA, dfTranscriptionRate, dfTranscriptionRateR,
                    separators);
    return nodes;
}

// Adds a rank for each of the six main measures that has one. Ranks with empty text are skipped,
// and the heading is added only if some rank is left under it.
void AddRankNodes(TDetailNodes& nodes, const TDataSet& record, const TFieldRanks& ranks,
                  const TNumberSeparators& separators)
{
    TDetailNode top;
    top.Text = QStringLiteral("Rank in the data set");
    for (TDataField field : {dfProteinCopyNumberA, dfProteinHalfLifeA, dfTranslationRateA, dfmRNACopyNumberA,
                             dfmRNAHalfLifeA, dfTranscriptionRateA}) {
        const std::u16string text = RankText(ranks.RankOf(record, field), separators);
        if (!text.empty())
            top.Children.push_back(
                {Title(field) + QStringLiteral(": ") + QString::fromStdU16String(text), 0, {}});
    }
    if (!top.Children.empty())
        nodes.push_back(std::move(top));
}

namespace
{

// Works on UTF-8 bytes, so a character outside ASCII becomes several escapes. "%" is itself
// encoded, which keeps an identifier's own "%" from being read as an escape: "a b/5%" becomes
// "a%20b%2F5%25".
QString EncodeLinkIdentifier(const QString& identifier)
{
    // Only what would end the path or the value early, or is no plain ASCII, is encoded:
    // "MGI:87904" and "NM_001.2" stay readable and open as shown.
    static constexpr char Structural[] = " \"#%&+/<>?\\^`{|}";
    static constexpr char Hex[] = "0123456789ABCDEF";
    QString encoded;
    for (const char c : identifier.toUtf8()) {
        // Unsigned, because where char is signed a byte from 0x80 up would be negative and would
        // index Hex out of range.
        const auto byte = static_cast<unsigned char>(c);
        // The range test also keeps a zero byte from strchr, which would match it with the
        // string's terminator.
        if (byte <= 0x20 || byte >= 0x7f || std::strchr(Structural, c) != nullptr) {
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(Hex[byte >> 4]);
            encoded += QLatin1Char(Hex[byte & 0xf]);
        } else {
            encoded += QLatin1Char(c);
        }
    }
    return encoded;
}

} // namespace

// Fills only the first "%s"; a template without one is returned unchanged, the same address for
// every identifier.
QString LinkUrl(const QString& urlTemplate, const QString& identifier)
{
    QString url = urlTemplate;
    const qsizetype at = url.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        url.replace(at, 2, EncodeLinkIdentifier(identifier));
    return url;
}

// Gives the address behind a node's code, or an empty string when the code is 0 or no longer
// matches the data.
QString NodeLinkUrl(std::uint32_t linkCode, const TDataSets& dataSets, const TDataFiledInfos& fieldInfos)
{
    if (linkCode == 0)
        return {};
    // Must come before unpacking, since an ontology code holds no field, element or record.
    if ((linkCode >> 24) == GoLinkField)
        return GoTermUrl(linkCode & GoNumberMask);
    const TLinkTarget target = UnpackLinkCode(linkCode);
    // The field is checked first because it then indexes fieldInfos and picks the text list.
    if (!IsTextField(target.Field) || target.Record >= static_cast<int>(dataSets.size()) ||
        fieldInfos[target.Field].URL.empty())
        return {};
    const tArrayOfAnsiString& list = dataSets[target.Record].TextList(static_cast<TDataField>(target.Field));
    if (target.Element >= static_cast<int>(list.size()))
        return {};
    return LinkUrl(QString::fromStdString(fieldInfos[target.Field].URL), FromAnsi(list[target.Element]));
}

// Adds the ontology section in one of three states: a single line while there is no ontology, a
// single line when no human gene matches, or the matched gene followed by its terms grouped by
// kind. A record index outside the ontology adds nothing.
void AddGeneOntologyNodes(TDetailNodes& nodes, int recordIndex, const TGeneOntology* ontology,
                          const QString& unavailable)
{
    TDetailNode top;
    top.Text = QStringLiteral("Gene Ontology");
    top.Hint =
        QStringLiteral("Terms of the human gene of the same symbol: the mouse gene name in upper case, "
                       "not an orthology table, names the gene.");
    if (!ontology) {
        top.Children.push_back(
            {unavailable.isEmpty() ? QStringLiteral("loading the annotation\u2026") : unavailable, 0, {}});
        nodes.push_back(std::move(top));
        return;
    }
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (recordIndex < 0 || static_cast<std::size_t>(recordIndex) >= ontology->RecordCount())
        return;
    const TRecordGene& gene = ontology->GeneOf(static_cast<std::size_t>(recordIndex));
    if (gene.Match == TGeneMatch::None) {
        top.Children.push_back({QStringLiteral("no human gene of this symbol"), 0, {}});
        nodes.push_back(std::move(top));
        return;
    }
    const QString symbol = QString::fromStdString(gene.Symbol);
    top.Children.push_back({QStringLiteral("human gene %1, matched by %2")
                                .arg(symbol, gene.Match == TGeneMatch::Symbol ? QStringLiteral("symbol")
                                                                              : QStringLiteral("alias")),
                            0,
                            {},
                            symbol + QStringLiteral(": ") + QString::fromStdString(gene.GeneName)});
    for (const TOntology kind :
         {TOntology::BiologicalProcess, TOntology::MolecularFunction, TOntology::CellularComponent}) {
        TDetailNode group;
        group.Text = QString::fromUtf8(OntologyTitle(kind));
        for (const TDirectTerm& direct : ontology->DirectTerms(static_cast<std::size_t>(recordIndex), kind)) {
            // A number the ontology has no term for still gets a row with its identifier and link,
            // only without a name.
            const TGoTerm* term = ontology->Term(direct.Number);
            const QString name = term ? QString::fromStdString(term->Name) : QString();
            // Both texts go into one arg call, so a "%2" inside a term's name is not taken for a
            // placeholder.
            group.Children.push_back(
                {QStringLiteral("%1 (%2)").arg(name, QString::fromStdString(GoIdText(direct.Number))),
                 MakeGoLinkCode(direct.Number),
                 {},
                 QStringLiteral("Evidence: ") + QString::fromStdString(direct.Evidence)});
        }
        // A kind without terms gets no heading; the gene's line stays even when all three are
        // empty.
        if (group.Children.empty())
            continue;
        // By name, as a reader looks for a term.
        std::stable_sort(group.Children.begin(), group.Children.end(),
                         [](const TDetailNode& a, const TDetailNode& b) {
                             return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
                         });
        top.Children.push_back(std::move(group));
    }
    nodes.push_back(std::move(top));
}
