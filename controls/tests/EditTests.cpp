/*
 * Exercises the TEdit line edit with simulated keys, clicks and clipboard pastes, then reads back
 * its text, caret and selection. Handlers assigned to the edit's event members record what it
 * reports or change what it receives. Line breaks go through two steps: the raw text arrives and
 * is reported, then a cleaned text replaces it and is reported again, with caret and selection
 * moved to match. The focus test needs an active window, so it waits for one before sending keys.
 */
#include "controls/kpEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// One paste: Clipboard goes in at Caret of Before. Caret counts characters of the text before the
// paste, CaretAfter those of the cleaned text.
struct TPasteCase {
    const char* Before;
    int Caret;
    const char* Clipboard;
    const char* After;
    int CaretAfter;
};

TEST(Edit, PastedLineBreaksBecomeSpacesAndTheCaretStaysWithItsCharacters)
{
    // A \r\n pair becomes one space, and a lone \r or \n becomes one space too. Pasting
    // "a\r\n\r\nb" at 1 in "XY" leaves the raw caret at 1 + 6 = 7; two pairs each lose a character
    // before it, so it ends at 5. In "a\r\r\nb\n" just the middle \r\n is a pair, so the raw caret
    // 6 becomes 5.
    const TPasteCase cases[] = {
        {"", 0, "a\r\nb", "a b", 3}, {"", 0, "a\nb", "a b", 3},
        {"", 0, "a\rb", "a b", 3},   {"XY", 1, "a\r\n\r\nb", "Xa  bY", 5},
        {"XY", 2, "\r\n", "XY ", 3}, {"XY", 0, "a\r\r\nb\n", "a  b XY", 5},
    };
    for (const TPasteCase& c : cases) {
        TEdit edit;
        edit.show();
        edit.setText(QString::fromLatin1(c.Before));
        edit.setCursorPosition(c.Caret);
        std::vector<QString> seen;
        edit.OnChange = [&](QObject* sender) {
            EXPECT_EQ(sender, &edit);
            seen.push_back(edit.text());
        };
        QApplication::clipboard()->setText(QString::fromLatin1(c.Clipboard));
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);

        // The text as it stands between the paste and the cleaning, which the first change report
        // must show.
        const QString raw = QString::fromLatin1(c.Before).insert(c.Caret, QString::fromLatin1(c.Clipboard));
        EXPECT_EQ(edit.text().toStdString(), c.After) << "pasting into " << c.Before;
        EXPECT_EQ(edit.cursorPosition(), c.CaretAfter) << "pasting into " << c.Before;
        EXPECT_FALSE(edit.hasSelectedText());
        // The change is reported with the raw text first, then with the cleaned one.
        ASSERT_EQ(seen.size(), 2u) << "pasting into " << c.Before;
        EXPECT_EQ(seen[0], raw);
        EXPECT_EQ(seen[1].toStdString(), c.After);
    }
}

TEST(Edit, SelectionKeepsCoveringTheSameCharacters)
{
    TEdit edit;
    // Setting text never leaves a selection behind, so the cleaning runs under a change
    // handler that selects part of the raw text, as a paste over a selection would leave it.
    struct TSelectCase {
        int Start;
        int Length;
        bool Backward;
        const char* Selected;
    };
    // Positions count in the raw "a\r\nbc\r\nd", where b is at 3 and d at 7. Start 3 with length 5
    // covers "bc\r\nd"; after cleaning that is 2 to 6 in "a bc d", since one pair before it and
    // one inside it each shrink by a character.
    const TSelectCase cases[] = {
        {3, 5, false, "bc d"}, // one pair before, one inside
        {3, 5, true, "bc d"},
        {0, 8, false, "a bc d"},
        {1, 2, false, " "},
    };
    for (const TSelectCase& c : cases) {
        // The handler also runs for the cleaned text, where selecting again would hide whether the
        // first selection was carried over.
        bool selectOnce = true;
        edit.OnChange = [&](QObject*) {
            if (selectOnce && edit.text().contains(QLatin1Char('\n'))) {
                selectOnce = false;
                if (c.Backward)
                    edit.setSelection(c.Start + c.Length, -c.Length);
                else
                    edit.setSelection(c.Start, c.Length);
            }
        };
        edit.setText(QStringLiteral("a\r\nbc\r\nd"));
        EXPECT_EQ(edit.text(), QStringLiteral("a bc d"));
        EXPECT_EQ(edit.selectedText().toStdString(), c.Selected) << c.Start << "+" << c.Length;
        const int end = edit.selectionStart() + edit.selectionLength();
        // A backward selection has its caret at the start, and the cleaning must keep that
        // direction, not just the range.
        EXPECT_EQ(edit.cursorPosition(), c.Backward ? edit.selectionStart() : end);
        // The handler refers to c and selectOnce, which end with this iteration, while edit lives
        // on.
        edit.OnChange = nullptr;
        edit.clear();
    }
}

TEST(Edit, EnterRaisesItsEventAndLeavesTheTextAlone)
{
    TEdit edit;
    edit.show();
    edit.setText(QStringLiteral("abc"));
    int enters = 0;
    std::vector<QChar> keys;
    edit.OnKeyPress = [&](QObject*, QChar& key) { keys.push_back(key); };
    edit.OnEnterKeyPress = [&](QObject* sender) {
        EXPECT_EQ(sender, &edit);
        ++enters;
    };
    int returnPressed = 0;
    QObject::connect(&edit, &QLineEdit::returnPressed, [&] { ++returnPressed; });

    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(enters, 2);
    // The edit consumes Enter itself, so QLineEdit's own signal must stay silent.
    EXPECT_EQ(returnPressed, 0);
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
    // Both Enter keys passed through OnKeyPress as well as raising the Enter event.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], QLatin1Char('\r'));

    // Without a handler Enter is still swallowed; other keys reach the box.
    edit.OnEnterKeyPress = nullptr;
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, QStringLiteral("d"));
    EXPECT_EQ(edit.text(), QStringLiteral("abcd"));
}

TEST(Edit, KeyPressHandlerCanSwallowOrReplaceAKey)
{
    TEdit edit;
    edit.show();
    // The key is passed by reference: setting it to 0 drops it, another value is typed instead. So
    // "xaxb" gives nothing, "A", nothing, "b".
    edit.OnKeyPress = [](QObject*, QChar& key) {
        if (key == QLatin1Char('x'))
            key = QChar(0);
        else if (key == QLatin1Char('a'))
            key = QLatin1Char('A');
    };
    QTest::keyClicks(&edit, QStringLiteral("xaxb"));
    EXPECT_EQ(edit.text(), QStringLiteral("Ab"));
}

TEST(Edit, TabbingInSelectsAllClickingPlacesTheCaret)
{
    QWidget form;
    auto* first = new TEdit(&form);
    auto* edit = new TEdit(&form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(first);
    layout->addWidget(edit);
    edit->setText(QStringLiteral("keyword"));
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // Puts the focus on the neighbour by a reason other than Tab, so the Tab key that follows is
    // what brings it to edit.
    first->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("keyword"));

    first->setFocus(Qt::OtherFocusReason);
    // Two pixels from the left edge lies before the first letter, so the caret must land at 0.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->cursorPosition(), 0);

    // QLineEdit selects its text on Tab focus by itself, so with the flag off the edit still has
    // to end up without a selection.
    edit->SetAutoSelect(false);
    first->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_FALSE(edit->hasSelectedText());
}

} // namespace
