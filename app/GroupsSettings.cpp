/*
 * Carries the Groups panel's values between the settings store and a TGroupsSettings, with both
 * directions sharing one set of keys. A number read back is taken over only if it passes its range
 * check.
 */
#include "app/GroupsSettings.h"

#include "app/PanelPlacement.h"

#include <QString>

namespace
{

namespace Key
{
const QString Panel = QStringLiteral("GroupsPanel-");
const QString Ontology = QStringLiteral("GroupsPanel-Ontology");
const QString Page = QStringLiteral("GroupsPanel-Page");
const QString Measure = QStringLiteral("GroupsPanel-Measure");
} // namespace Key

} // namespace

void ReadGroupsSettings(const platform::TSettingsStore& store, TGroupsSettings& values)
{
    ReadPanelPlacement(store, Key::Panel, values.Visible, values.Floating, values.AtBottom, values.FloatRect);
    // The value already held serves as the default, and a stored 3 or -1 fails the range test
    // below, so values.Ontology stays within 0 to 2 if it began there.
    const int ontology = store.ReadInteger(Key::Ontology, values.Ontology);
    if (ontology >= 0 && ontology < 3)
        values.Ontology = ontology;
    const int page = store.ReadInteger(Key::Page, values.Page);
    if (page == 0 || page == 1)
        values.Page = page;
    // Tested as a plain integer before the cast, so that a number IsMeasureField refuses never
    // becomes a TDataField.
    const int measure = store.ReadInteger(Key::Measure, values.Measure);
    if (IsMeasureField(measure))
        values.Measure = static_cast<TDataField>(measure);
}

void WriteGroupsSettings(platform::TSettingsStore& store, const TGroupsSettings& values)
{
    WritePanelPlacement(store, Key::Panel, values.Visible, values.Floating, values.AtBottom,
                        values.FloatRect);
    store.WriteInteger(Key::Ontology, values.Ontology);
    store.WriteInteger(Key::Page, values.Page);
    store.WriteInteger(Key::Measure, values.Measure);
}
