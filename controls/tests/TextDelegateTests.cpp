#include "controls/kpTextDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const char* const Texts[] = {"Protein Names = Ras-related protein Rab-3D",
                             "AVAV To Wa fi ffl",
                             "α-actinin é ß",
                             "Protein copy number = 1,234,567.25",
                             "  spaced  ",
                             "x",
                             ""};

struct TShown {
    QImage First;
    QImage Second; // painted again, from what the first paint kept
    int Width = 0;
};

// A tree of the texts, some of them children, its current item selected, in the active
// window; what it painted twice and its column's width.
TShown ShowTree(bool keptTexts, bool narrow)
{
    QTreeWidget tree;
    if (keptTexts)
        tree.setItemDelegate(new TTextItemDelegate(&tree));
    tree.setHeaderHidden(true);
    tree.setColumnCount(1);
    tree.header()->setStretchLastSection(false);
    if (narrow)
        tree.header()->resizeSection(0, 120);
    else
        tree.header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    QTreeWidgetItem* parent = nullptr;
    for (const char* text : Texts) {
        auto* item = new QTreeWidgetItem({QString::fromUtf8(text)});
        if (parent)
            parent->addChild(item);
        else
            tree.addTopLevelItem(item);
        parent = parent ? nullptr : item;
    }
    tree.expandAll();
    tree.resize(420, 220);
    tree.show();
    tree.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&tree));
    tree.setFocus();
    tree.setCurrentItem(tree.topLevelItem(1));
    QApplication::processEvents();
    TShown shown;
    shown.First = tree.grab().toImage();
    shown.Second = tree.grab().toImage();
    shown.Width = tree.header()->sectionSize(0);
    return shown;
}

} // namespace

// Kept texts paint the pixels and give the sizes of the styled delegate: sized to the
// contents, with the current item selected and focused, and in a column too narrow for
// them (left to the styled delegate, which shortens them).
TEST(TextItemDelegate, PaintsAndSizesAsTheStyledDelegate)
{
    for (const bool narrow : {false, true}) {
        const TShown styled = ShowTree(false, narrow);
        const TShown kept = ShowTree(true, narrow);
        EXPECT_EQ(kept.Width, styled.Width);
        EXPECT_EQ(kept.First, styled.First) << "narrow " << narrow;
        EXPECT_EQ(kept.Second, styled.First) << "narrow " << narrow;
    }
}
