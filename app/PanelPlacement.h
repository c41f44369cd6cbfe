#pragma once

#include "platform/SettingsStore.h"

#include <QRect>
#include <QString>

// Where a dock panel was left: shown, floating, docked below the grid, and its floating
// rectangle, under the keys "<prefix>Visible", "<prefix>Floating", "<prefix>Bottom" and
// "<prefix>Left" ... "<prefix>Height". A missing or unusable value keeps what it was given.
void ReadPanelPlacement(const platform::TSettingsStore& store, const QString& prefix, bool& visible,
                        bool& floating, bool& atBottom, QRect& floatRect);
void WritePanelPlacement(platform::TSettingsStore& store, const QString& prefix, bool visible, bool floating,
                         bool atBottom, const QRect& floatRect);
