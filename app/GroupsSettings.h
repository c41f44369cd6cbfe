#pragma once

#include "data/DataSet.h"
#include "platform/SettingsStore.h"

#include <QRect>

// Where the Groups panel floats until it has been placed.
inline constexpr QRect DefaultGroupsPanelFloatRect{660, 200, 640, 520};

// The Groups panel's persisted values: where it is, and what it shows.
struct TGroupsSettings {
    bool Visible = false;
    bool Floating = false;
    bool AtBottom = true; // docked below the grid instead of at the right
    QRect FloatRect = DefaultGroupsPanelFloatRect;
    int Ontology = 0; // the enrichment's ontology, as TOntology counts them
    int Page = 0;     // 0: enrichment, 1: measures by function
    TDataField Measure = dfProteinHalfLifeA;
};

// A value that is missing or unusable keeps what `values` holds.
void ReadGroupsSettings(const platform::TSettingsStore& store, TGroupsSettings& values);
void WriteGroupsSettings(platform::TSettingsStore& store, const TGroupsSettings& values);
