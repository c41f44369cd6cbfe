#pragma once

// The form's search box and grid for tests and benchmarks, found by their object names as
// any outside tool finds a window's parts.

#include "app/u_TavroProteomics.h"
#include "controls/kpEdit.h"

#include <QString>

inline TSTringGrid* Grid(const TForm1& form)
{
    return form.findChild<TSTringGrid*>(QStringLiteral("SG"));
}

inline TEdit* SearchBox(const TForm1& form)
{
    return form.findChild<TEdit*>(QStringLiteral("Edit1"));
}
