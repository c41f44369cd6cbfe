#pragma once

#include <QIcon>
#include <QImage>

// Small pictures of the tool buttons and the program's icon, drawn in code.
QIcon ClearSearchGlyph();
QIcon HelpGlyph();
QIcon DataPanelGlyph();
QIcon ExitGlyph();

// The program's icon at size x size pixels: a grid of table rows under a magnifier.
QImage AppIconImage(int size);
QIcon AppIcon();
