#include "app/RecordDetails.h"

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

std::uint32_t MakeLinkCode(int field, int element, int record)
{
    if (field < 0 || field > 0xff || element < 0 || element > 0xff || record < 0 || record > 0xffff)
        return 0;
    return (static_cast<std::uint32_t>(field) << 24) | (static_cast<std::uint32_t>(element) << 16) |
           static_cast<std::uint32_t>(record);
}

TLinkTarget UnpackLinkCode(std::uint32_t linkCode)
{
    return {static_cast<int>(linkCode >> 24), static_cast<int>((linkCode >> 16) & 0xff),
            static_cast<int>(linkCode & 0xffff)};
}

void AddListNodes(TDetailNodes& nodes, const TDataSet& record, int recordIndex, TDataField field,
                  const std::optional<QString>& suffix, const TDataFiledInfos& fieldInfos)
{
    const tArrayOfAnsiString& list = record.TextList(field);
    if (list.empty())
        return;
    const bool linked = !fieldInfos[field].URL.empty();
    auto linkOf = [&](size_t element) {
        return linked ? MakeLinkCode(field, static_cast<int>(element), recordIndex) : 0u;
    };

    TDetailNode top;
    size_t firstChild = 0;
    if (suffix) {
        top.Text = FromAnsi(list[0]) + *suffix;
        firstChild = 1;
    } else if (list.size() == 1) {
        top.Text = Title(field) + QStringLiteral(": ") + FromAnsi(list[0]);
        top.LinkCode = linkOf(0);
        firstChild = 1;
    } else {
        top.Text = Title(field);
    }
    for (size_t element = firstChild; element < list.size(); ++element)
        top.Children.push_back({FromAnsi(list[element]), linkOf(element), {}});
    nodes.push_back(std::move(top));
}

void AddMeasureNodes(TDetailNodes& nodes, const TDataSet& record, TDataField field, TDataField experiment,
                     TDataField replicate, const TNumberSeparators& separators)
{
    const double value = record.Value(field);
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

QString EncodeLinkIdentifier(const QString& identifier)
{
    // Only what would end the path or the value early, or is no plain ASCII, is encoded:
    // "MGI:87904" and "NM_001.2" stay readable and open as shown.
    static constexpr char Structural[] = " \"#%&+/<>?\\^`{|}";
    static constexpr char Hex[] = "0123456789ABCDEF";
    QString encoded;
    for (const char c : identifier.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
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

QString LinkUrl(const QString& urlTemplate, const QString& identifier)
{
    QString url = urlTemplate;
    const qsizetype at = url.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        url.replace(at, 2, EncodeLinkIdentifier(identifier));
    return url;
}

QString NodeLinkUrl(std::uint32_t linkCode, const TDataSets& dataSets, const TDataFiledInfos& fieldInfos)
{
    if (linkCode == 0)
        return {};
    const TLinkTarget target = UnpackLinkCode(linkCode);
    if (!IsTextField(target.Field) || target.Record >= static_cast<int>(dataSets.size()) ||
        fieldInfos[target.Field].URL.empty())
        return {};
    const tArrayOfAnsiString& list = dataSets[target.Record].TextList(static_cast<TDataField>(target.Field));
    if (target.Element >= static_cast<int>(list.size()))
        return {};
    return LinkUrl(QString::fromStdString(fieldInfos[target.Field].URL), FromAnsi(list[target.Element]));
}
