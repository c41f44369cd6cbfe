// The window for the keyboard and for screen readers: the desktop's standard keys, the tab
// order, and the names and descriptions assistive technology reads out.

#include "app/u_TavroProteomics.h"

#include "app/AccessibleParts.h"
#include "controls/kpEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QToolButton>

namespace
{

// The standard key first, so that menus show the desktop's key; the program's own keys after.
void AddStandardKey(QAction* action, QKeySequence::StandardKey key)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    for (const QKeySequence& own : action->shortcuts()) {
        if (!keys.contains(own))
            keys.append(own);
    }
    action->setShortcuts(keys);
}

void Describe(QWidget* widget, const QString& name, const QString& description)
{
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
}

} // namespace

void TForm1::SetupKeyboardAccess()
{
    AddStandardKey(acCopyCell, QKeySequence::Copy);
    AddStandardKey(acHelp, QKeySequence::HelpContents);
    // Alt+X stays what the menu shows; the desktop's Quit works beside it, Ctrl+Q where the
    // desktop names none.
    QList<QKeySequence> exitKeys = acExit->shortcuts();
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty())
        quitKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (const QKeySequence& quit : quitKeys) {
        if (!exitKeys.contains(quit))
            exitKeys.append(quit);
    }
    acExit->setShortcuts(exitKeys);

    acFind = new QAction(QStringLiteral("Find"), this);
    acFind->setObjectName(QStringLiteral("acFind"));
    acFind->setShortcuts(QKeySequence::Find);
    addAction(acFind);
    connect(acFind, &QAction::triggered, this, [this] {
        Edit1->setFocus(Qt::ShortcutFocusReason);
        Edit1->selectAll();
    });

    // The tool buttons take the focus from Tab only, so a click leaves it in the search box.
    for (QToolButton* button : {sbShowAll, SpeedButton1, sbDataPanel, sbExit})
        button->setFocusPolicy(Qt::TabFocus);
    QWidget* previous = Edit1;
    for (QWidget* next : std::initializer_list<QWidget*>{sbShowAll, SpeedButton1, sbDataPanel, sbExit,
                                                         cbDoNotSearchIDs, cbShowAllNames, SG}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

bool TForm1::SearchBoxKeyPressed(const QKeyEvent& key)
{
    if (key.modifiers() != Qt::NoModifier && key.modifiers() != Qt::KeypadModifier)
        return false;
    if (key.key() == Qt::Key_Escape) {
        acShowAllExecute();
        return true;
    }
    if (key.key() == Qt::Key_Down) {
        SG->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

void TForm1::SetupAccessibleNames()
{
    Describe(Edit1, QStringLiteral("Search"),
             QStringLiteral("Words to search the proteins for; | combines, / excludes, Escape shows all, "
                            "Down goes to the table."));
    Describe(sbShowAll, QStringLiteral("Show all proteins"), sbShowAll->toolTip());
    Describe(SpeedButton1, QStringLiteral("Search help"), SpeedButton1->toolTip());
    Describe(sbDataPanel, QStringLiteral("Data panel"), sbDataPanel->toolTip());
    Describe(sbExit, QStringLiteral("Exit"), sbExit->toolTip());
    Describe(cbDoNotSearchIDs, cbDoNotSearchIDs->text(),
             QStringLiteral("Leave the database identifiers out of the search"));
    Describe(cbShowAllNames, cbShowAllNames->text(),
             QStringLiteral("Show every name of a protein, not only the first"));
    Describe(SG, QStringLiteral("Proteins"),
             QStringLiteral("The proteins found, one a row; the menu key opens the copy menu"));
    // Qt reads a label's text as its name; the blank at the end would be read as well.
    Label1->setAccessibleName(QStringLiteral("Search for"));
    // The status sections are read by their texts.
    StatusBar1->setAccessibleDescription(QStringLiteral("Status"));
    StatusCount->setAccessibleDescription(QStringLiteral("Proteins listed"));
    AnnounceMenuTitles(MainMenu1);
}
