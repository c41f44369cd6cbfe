/*
 * Checks the hint window that shows a cell's whole text when its column cuts it off, and the
 * inplace editor's setup from a column style. The fixture shows a form with a grid and replaces
 * the cursor source, so hints poll a position held by the test. Each mouse step sets that position
 * and then sends a move to the grid's viewport; the grid creates its hint and runs the delay from
 * there. Expected sizes are measured with the grid's own font, so they hold for whatever font the
 * platform supplies.
 */
#include "controls/kpGridHint.h"

#include "controls/kpDrawStyle.h"
#include "controls/kpEdit.h"
#include "controls/kpSystem.h"
#include "controls/kpVCLControlEx.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{

// Must be wider than a 60-pixel column with its margins, while ShortText must fit inside one.
const QString LongText = QStringLiteral("A text far too long for its column");
const QString ShortText = QStringLiteral("ab");

// A shown form with a grid of 60-pixel columns; the cursor the hints poll is the test's.
class GridHintTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Set before the grid is created, so the polled position is the test's from the start. The
        // source captures this and has to be removed again in TearDown.
        SetCursorPosSource([this] { return FCursor; });
        FForm = std::make_unique<QWidget>();
        FForm->setGeometry(300, 50, 480, 300); // room on the left for right-aligned hints
        FGrid = new kp::TStringGrid(FForm.get());
        FGrid->setGeometry(10, 10, 460, 260);
        FGrid->SetColCount(4);
        FGrid->SetRowCount(5);
        FGrid->SetDefaultColWidth(60);
        FGrid->SetColor(platform::clWhite);
        FGrid->SetCells(1, 1, LongText);
        FGrid->SetCells(2, 1, ShortText);
        FGrid->SetCells(3, 2, LongText);
        FForm->show();
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
        // Qt drops a move to where the mouse already is: start each test off the cells.
        QTest::mouseMove(FForm.get(), QPoint(1, 1));
    }

    void TearDown() override
    {
        // The form goes first, and the grid and hint with it, so nothing is left polling when the
        // source is reset.
        FForm.reset();
        SetCursorPosSource({});
    }

    QPoint CellCentre(int col, int row) const { return ToQRect(FGrid->CellRect(col, row)).center(); }

    // A real mouse move over the grid's cells, with the polled cursor following it.
    void MoveMouse(QPoint viewportPos)
    {
        // Set before the event is sent, so code that polls the cursor while handling the move
        // already finds the new place.
        FCursor = FGrid->viewport()->mapToGlobal(viewportPos);
        QTest::mouseMove(FGrid->viewport(), viewportPos);
    }

    // CellRect is relative to the viewport, while the hint is a window placed in screen
    // coordinates.
    QRect CellOnScreen(int col, int row) const
    {
        const QRect r = ToQRect(FGrid->CellRect(col, row));
        return r.translated(FGrid->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    // Measures with a canvas that has the grid's font, without margins or border; the tests add
    // those themselves.
    int TextWidth(const QString& text) const
    {
        platform::TCanvas canvas;
        canvas.Font = FGrid->Font();
        return canvas.TextWidth(text);
    }

    int LineHeight() const
    {
        platform::TCanvas canvas;
        canvas.Font = FGrid->Font();
        return canvas.LineHeight();
    }

    // The hint object may not exist yet, and it may exist without being visible, so both are
    // checked.
    bool HintShown() const { return FGrid->CellHint() != nullptr && FGrid->CellHint()->isVisible(); }

    // In screen coordinates, as the cursor source must return them.
    QPoint FCursor;
    std::unique_ptr<QWidget> FForm;
    // Owned by FForm as its parent, so it must not be used once TearDown has reset the form.
    kp::TStringGrid* FGrid = nullptr;
};

TEST_F(GridHintTest, CutOffCellGetsItsHintAfterTheDelayLaidOverTheCell)
{
    EXPECT_EQ(FGrid->CellHintDelay, 700);
    QElapsedTimer clock;
    // Started before the move, so the measured time cannot come out shorter than the real wait.
    clock.start();
    MoveMouse(CellCentre(1, 1));
    TGridHint* hint = FGrid->CellHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->HintCol(), 1);
    EXPECT_EQ(hint->HintRow(), 1);
    // Moving inside the cell changes nothing: the wait goes on.
    QTest::qWait(300);
    MoveMouse(CellCentre(1, 1) + QPoint(5, 2));
    EXPECT_FALSE(HintShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return HintShown(); }, 3000));
    // The bound lies 50 ms under the default delay of 700, which leaves room for a timer that
    // fires slightly early.
    EXPECT_GE(clock.elapsed(), 650);

    // Left-aligned with margins 2, 1, 2, 1: the text stays where the cell shows it, the
    // window (with its border) stretched to the whole text.
    const QRect cell = CellOnScreen(1, 1);
    // The width is the text plus margins 2 + 2 plus a border of 1 on each side; a text of 200
    // pixels gives 206. The height adds margins 1 + 1 and the same border to the line height. The
    // left border lies just outside the cell, hence left - 1.
    const QRect expected(cell.left() - 1, cell.top() - 2, TextWidth(LongText) + 4 + 2, LineHeight() + 2 + 2);
    EXPECT_EQ(hint->geometry(), expected);
    EXPECT_EQ(hint->HintText(), LongText);
    EXPECT_EQ(hint->HintInsets(), QMargins(0, 0, 0, 0));
    // The tolerance covers one step of an 8-bit opacity, 1/255 or about 0.004.
    EXPECT_NEAR(hint->windowOpacity(), 215.0 / 255.0, 0.005);

    // Another cell hides it at once; leaving the grid clears the remembered cell.
    MoveMouse(CellCentre(3, 2));
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(hint->HintCol(), 3);
    // Column and row -1 stand for no cell.
    hint->ShowCellHint(-1, -1, 0);
    EXPECT_EQ(hint->HintCol(), -1);
}

TEST_F(GridHintTest, CellThatFitsNeverGetsAHint)
{
    FGrid->CellHintDelay = 30;
    MoveMouse(CellCentre(2, 1));
    TGridHint* hint = FGrid->CellHint();
    ASSERT_NE(hint, nullptr);
    // Well past the delay of 30, so a missing hint cannot be one that is still waiting.
    QTest::qWait(200);
    EXPECT_FALSE(HintShown());
    // Remembered, so further moves inside it do nothing; an empty cell is the same.
    EXPECT_EQ(hint->HintCol(), 2);
    MoveMouse(CellCentre(2, 3));
    QTest::qWait(100);
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(hint->HintRow(), 3);
}

TEST_F(GridHintTest, PlacementFollowsAlignmentTrimmingAndMargins)
{
    // AtLeftEdge and Insets are the expected results, the fields before them the column style.
    // Margins are in the order left, top, right, bottom.
    struct TCase {
        const char* Name;
        std::uint8_t Alignment;
        std::uint8_t Trimming;
        TStyleMargins Margins;
        bool AtLeftEdge; // else the window's right edge is the cell's, plus the border
        QMargins Insets;
    };
    // Only a right-aligned text without trimming is laid out from the cell's right edge; with an
    // ellipsis the visible part begins at the left, so the hint does too. Without margins the
    // window gets insets of 2 on both sides: a text of width W gives W + 0 + 2 + 4 = W + 6, and
    // the right edge lies 1 + 2 = 3 pixels past the cell's.
    const TCase cases[] = {
        {"left", taLeftJustify, tmNone, {2, 1, 2, 1}, true, {}},
        {"end ellipsis", taLeftJustify, tmEndEllipsis, {2, 1, 2, 1}, true, {}},
        {"right-aligned ellipsis starts left", taRightJustify, tmEndEllipsis, {2, 1, 4, 1}, true, {}},
        {"right, margins 2 and 4", taRightJustify, tmNone, {2, 1, 4, 1}, false, {}},
        {"right, no margins", taRightJustify, tmNone, {0, 0, 0, 0}, false, {2, 0, 2, 0}},
    };
    // With no delay the hint appears while the move is handled, so the checks below need no
    // waiting.
    FGrid->CellHintDelay = 0;
    int row = 1;
    for (const TCase& c : cases) {
        TDrawTextStyle style;
        style.Alignment = c.Alignment;
        style.Trimming = c.Trimming;
        style.Margins = c.Margins;
        FGrid->SetColumnStyle(1, style);
        FGrid->SetCells(1, row, LongText);
        MoveMouse(CellCentre(1, row));
        ASSERT_TRUE(HintShown()) << c.Name;
        TGridHint* hint = FGrid->CellHint();
        const QRect cell = CellOnScreen(1, row);
        const QRect g = hint->geometry();
        const int textWidth = TextWidth(LongText) + c.Margins.Left + c.Margins.Right;
        EXPECT_EQ(hint->HintInsets(), c.Insets) << c.Name;
        EXPECT_EQ(g.width(), textWidth + 2 + c.Insets.left() + c.Insets.right()) << c.Name;
        if (c.AtLeftEdge) {
            EXPECT_EQ(g.left(), cell.left() - 1 - c.Insets.left()) << c.Name;
        } else {
            // Left plus width is used because QRect::right() is one less than the real edge.
            EXPECT_EQ(g.left() + g.width(), cell.left() + cell.width() + 1 + c.Insets.right()) << c.Name;
        }
        EXPECT_EQ(g.top(), cell.top() - 2) << c.Name;
        // Runs 1, 2, 3, 4 and back to 1, so the row stays among the data rows of a five-row grid.
        row = row % 4 + 1;
        MoveMouse(QPoint(2, 2)); // the corner cell, whose empty text gets no hint
        ASSERT_FALSE(HintShown()) << c.Name;
    }
}

TEST_F(GridHintTest, HintColourIsTheCellBackgroundTintedLightYellow)
{
    FGrid->CellHintDelay = 0;
    FGrid->SetCells(1, 0, LongText); // a header title wider than its column
    FGrid->SetFixedColor(platform::clSilver);
    struct TCase {
        int Col, Row;
        bool Selected;
        platform::TColor Background;
    };
    const TCase cases[] = {
        {1, 1, false, platform::clWhite},
        {3, 2, true, platform::clHighlight},
        {1, 0, false, platform::clSilver},
    };
    for (const TCase& c : cases) {
        // The other cases put the selection on an unrelated cell, so the highlight does not colour
        // the cell under test.
        if (c.Selected)
            FGrid->SetSelection({c.Col, c.Row, c.Col, c.Row});
        else
            FGrid->SetSelection({2, 4, 2, 4});
        // Leaves the cell first, because moves inside the remembered cell do nothing and would not
        // build a new hint.
        MoveMouse(QPoint(2, 2));
        MoveMouse(CellCentre(c.Col, c.Row));
        ASSERT_TRUE(HintShown()) << c.Row;
        TGridHint* hint = FGrid->CellHint();
        const platform::TColor background = c.Background;
        const QColor expected = platform::ToQColor(BlendColors(0xC0FFFF, background, 20));
        // Fixes the mix by a worked value: blue is 192 at 20 percent and 255 at 80 percent, 38.4 +
        // 204 = 242.4, cut to 242; red and green stay 255. Without it, a wrong BlendColors could
        // agree with itself.
        if (c.Background == platform::clWhite) {
            EXPECT_EQ(expected, QColor(255, 255, 242));
        }
        // Grabbing paints the widget itself, so the window's opacity does not alter the colours
        // read here.
        const QImage image = hint->grab().toImage();
        // Inside the border, in the bottom margin under the text.
        EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), expected) << c.Row;
        EXPECT_EQ(image.pixelColor(1, image.height() - 2), expected) << c.Row;
    }
}

TEST_F(GridHintTest, BackToTheFirstCellWithinTheDelayRestartsIt)
{
    // The first visit lasts 200 ms and the return 150, together more than 300. A wait carried over
    // from the first visit would therefore have shown the hint by the first check.
    FGrid->CellHintDelay = 300;
    MoveMouse(CellCentre(1, 1));
    QTest::qWait(200);
    MoveMouse(CellCentre(3, 2));
    QElapsedTimer clock;
    clock.start();
    MoveMouse(CellCentre(1, 1));
    QTest::qWait(150);
    EXPECT_FALSE(HintShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return HintShown(); }, 3000));
    // Counted from the return to the cell, with 20 ms of slack for the timer.
    EXPECT_GE(clock.elapsed(), 280);
    EXPECT_EQ(FGrid->CellHint()->HintCol(), 1);
}

TEST_F(GridHintTest, LeavingTheGridHidesTheHintAndForgetsTheCell)
{
    FGrid->CellHintDelay = 0;
    MoveMouse(CellCentre(1, 1));
    ASSERT_TRUE(HintShown());
    // The form's margin, outside the grid.
    FCursor = FForm->mapToGlobal(QPoint(2, 2));
    // The move goes to the form, not to the grid's viewport, so MoveMouse cannot be used and the
    // polled cursor is set by hand.
    QTest::mouseMove(FForm.get(), QPoint(2, 2));
    // The hint may disappear a little after the move, so this waits for it instead of checking at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !HintShown(); }, 1000));
    EXPECT_EQ(FGrid->CellHint()->HintCol(), -1);
    // Coming back to the same cell shows it again.
    MoveMouse(CellCentre(1, 1));
    EXPECT_TRUE(HintShown());
}

TEST_F(GridHintTest, ShowEventCanForceAHintForTextThatFits)
{
    FGrid->CellHintDelay = 0;
    // Size and show flag are passed by reference, and the handler's values are the ones used. It
    // grants the hint to cell 2,1 although its text fits, and widens it by 10: text + margins 4 +
    // 10 + border 2.
    FGrid->OnCellHintShow = [](QObject*, int aCol, int aRow, int& width, int&, bool& show) {
        show = aCol == 2 && aRow == 1;
        width += 10;
    };
    MoveMouse(CellCentre(2, 1));
    ASSERT_TRUE(HintShown());
    EXPECT_EQ(FGrid->CellHint()->geometry().width(), TextWidth(ShortText) + 4 + 10 + 2);
}

TEST_F(GridHintTest, InplaceEditorTakesTheColumnsAlignmentAndMargins)
{
    // A font height may be negative, so its size is taken without the sign.
    const int fontHeight = std::abs(FGrid->Font().Height());
    // The 40 spare pixels make centred and bottom-aligned text differ clearly from the top
    // position.
    const int rowHeight = fontHeight + 40;
    FGrid->SetRowHeights(1, rowHeight);
    struct TCase {
        std::uint8_t Alignment;
        std::uint8_t VertAlignment;
        TStyleMargins Margins;
        Qt::Alignment Expected;
        QMargins TextMargins;
    };
    // The top margin carries the vertical alignment. Since rowHeight is fontHeight + 40, centring
    // gives (1 + 40 - 1) / 2 = 20 and bottom alignment 40 - 1 = 39. In the case with unset values,
    // {3, -1, -1, 2} takes its top 1 and right 2 from the default margins {2, 1, 2, 1}.
    const TCase cases[] = {
        // Centred in the cell's own height, which the editor only gets after it is set up.
        {taLeftJustify,
         taVerticalCenter,
         {2, 1, 2, 1},
         Qt::AlignLeft,
         {2, (1 + rowHeight - 1 - fontHeight) / 2, 2, 1}},
        {taRightJustify, tvaUnset, {2, 1, 4, 1}, Qt::AlignRight, {2, 1, 4, 1}},
        {taCenter, tvaUnset, {0, 0, 0, 0}, Qt::AlignHCenter, {0, 0, 0, 0}},
        {taUnset, tvaUnset, {3, -1, -1, 2}, Qt::AlignLeft, {3, 1, 2, 2}}, // unset ones from the default
        {taLeftJustify, taAlignBottom, {2, 1, 2, 1}, Qt::AlignLeft, {2, rowHeight - 1 - fontHeight, 2, 1}},
    };
    FGrid->SetOptions(FGrid->Options() | platform::goEditing);
    for (const TCase& c : cases) {
        TDrawTextStyle style;
        style.Alignment = c.Alignment;
        style.VertAlignment = c.VertAlignment;
        style.Margins = c.Margins;
        FGrid->SetColumnStyle(1, style);
        // Closing the editor and leaving the cell makes ShowEditor set it up again from the new
        // style.
        FGrid->HideEditor();
        FGrid->FocusCell(2, 2);
        FGrid->FocusCell(1, 1);
        FGrid->ShowEditor();
        auto* editor = dynamic_cast<TkpInplaceEdit*>(FGrid->InplaceEditor());
        ASSERT_NE(editor, nullptr);
        // The expected margins are worked out from rowHeight, so they mean nothing if the editor
        // has another height.
        ASSERT_EQ(editor->height(), rowHeight);
        // The alignment also holds a vertical flag, which is masked out before comparing.
        EXPECT_EQ(editor->alignment() & Qt::AlignHorizontal_Mask, c.Expected);
        EXPECT_EQ(editor->Margins(), c.TextMargins) << int(c.Alignment) << "/" << int(c.VertAlignment);
        EXPECT_EQ(editor->textMargins(), c.TextMargins);
        EXPECT_EQ(editor->text(), LongText);
    }
}

} // namespace
