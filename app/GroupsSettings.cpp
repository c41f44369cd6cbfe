#include "app/GroupsSettings.h"

#include <QString>

#include <algorithm>

namespace
{

namespace Key
{
const QString Visible = QStringLiteral("GroupsPanel-Visible");
const QString Floating = QStringLiteral("GroupsPanel-Floating");
const QString AtBottom = QStringLiteral("GroupsPanel-Bottom");
const QString Left = QStringLiteral("GroupsPanel-Left");
const QString Top = QStringLiteral("GroupsPanel-Top");
const QString Width = QStringLiteral("GroupsPanel-Width");
const QString Height = QStringLiteral("GroupsPanel-Height");
const QString Ontology = QStringLiteral("GroupsPanel-Ontology");
const QString Page = QStringLiteral("GroupsPanel-Page");
const QString Measure = QStringLiteral("GroupsPanel-Measure");
} // namespace Key

// Kept far inside the rectangle's integers, as the other panels' rectangles are.
constexpr int GeometryLimit = 1 << 24;

} // namespace

void ReadGroupsSettings(const platform::TSettingsStore& store, TGroupsSettings& values)
{
    values.Visible = store.ReadBool(Key::Visible, values.Visible);
    values.Floating = store.ReadBool(Key::Floating, values.Floating);
    values.AtBottom = store.ReadBool(Key::AtBottom, values.AtBottom);
    const auto bound = [&](const QString& key, int fallback) {
        return std::clamp(store.ReadInteger(key, fallback), -GeometryLimit, GeometryLimit);
    };
    values.FloatRect =
        QRect(bound(Key::Left, values.FloatRect.left()), bound(Key::Top, values.FloatRect.top()),
              bound(Key::Width, values.FloatRect.width()), bound(Key::Height, values.FloatRect.height()));
    const int ontology = store.ReadInteger(Key::Ontology, values.Ontology);
    if (ontology >= 0 && ontology < 3)
        values.Ontology = ontology;
    const int page = store.ReadInteger(Key::Page, values.Page);
    if (page == 0 || page == 1)
        values.Page = page;
    const int measure = store.ReadInteger(Key::Measure, values.Measure);
    if (IsMeasureField(measure))
        values.Measure = static_cast<TDataField>(measure);
}

void WriteGroupsSettings(platform::TSettingsStore& store, const TGroupsSettings& values)
{
    store.WriteBool(Key::Visible, values.Visible);
    store.WriteBool(Key::Floating, values.Floating);
    store.WriteBool(Key::AtBottom, values.AtBottom);
    store.WriteInteger(Key::Left, values.FloatRect.left());
    store.WriteInteger(Key::Top, values.FloatRect.top());
    store.WriteInteger(Key::Width, values.FloatRect.width());
    store.WriteInteger(Key::Height, values.FloatRect.height());
    store.WriteInteger(Key::Ontology, values.Ontology);
    store.WriteInteger(Key::Page, values.Page);
    store.WriteInteger(Key::Measure, values.Measure);
}
