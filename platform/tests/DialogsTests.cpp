/*
 * Opens the save chooser through platform::Dialogs and inspects it from a timer, because
 * PickSaveFile does not return until the chooser closes. The timer measures the columns and
 * rejects the dialog, which makes the pick return no name.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <optional>

namespace
{

// Where the desktop has no chooser of its own, Qt's opens; its detail view shows every
// column whole, within the view.
TEST(DialogsTest, TheSaveChooserShowsItsDetailColumnsWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        // One file with a long name gives the view a row to measure and a name column that
        // competes for width.
        QFile file(folder.filePath(QStringLiteral("a plot with a long name of its own.png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    bool looked = false;
    int tries = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // Never wait for a user: whatever opened goes again.
            if (++tries > 200) {
                // At one poll every 10 ms this is reached after some 2 seconds without a Qt
                // chooser.
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* other = qobject_cast<QDialog*>(widget))
                        other->reject();
                }
            }
            return;
        }
        // Stopped first: qWaitFor below runs the event loop, and a further tick would enter this
        // function again.
        poll.stop();
        dialog->setViewMode(QFileDialog::Detail);
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (tree && QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) > 0; })) {
            looked = true;
            QHeaderView* header = tree->header();
            // The name column, 0, may be cut; it only has to be no narrower than column 1.
            for (int column = 1; column < 4; ++column) {
                SCOPED_TRACE(column);
                // The cast reaches sizeHintForColumn, which QTreeView makes protected and its base
                // class public.
                EXPECT_GE(header->sectionSize(column),
                          static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column));
                EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                          tree->viewport()->width());
            }
            EXPECT_GE(header->sectionSize(0), header->sectionSize(1));
        }
        dialog->reject();
    });
    poll.start(10);
    EXPECT_EQ(platform::Dialogs().PickSaveFile(&parent, QStringLiteral("Save"),
                                               folder.filePath(QStringLiteral("plot.png")),
                                               QStringLiteral("PNG image (*.png)")),
              std::nullopt);
    // Without this the test would pass when the measurements were never reached.
    EXPECT_TRUE(looked);
}

} // namespace
