/*
 * Exercises the data grid through its public calls, simulated mouse input and painting into
 * images. The fixture's text provider builds each cell text from the field and data row it is
 * asked for, so one string comparison shows which field a column holds and which row a grid row
 * maps to. Tests that send mouse events call ShowGrid first, since they need laid-out cell
 * rectangles. The painting tests render a grid, then compare single pixels with colours recomputed
 * from the grid's own colour properties and BlendColors. The glyph test checks the bitmaps
 * directly, without a grid.
 */
#include "controls/kpVCLControlEx.h"
#include "controls/tests/GridHelpers.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace platform;
using namespace gridtest;

namespace
{

// A data grid over a table of DataRows rows whose cell text names field and data row;
// every field 0 to 19 has an entry.
class DataGridTest : public ::testing::Test
{
  protected:
    static constexpr int DataRows = 5;

    void SetUp() override
    {
        // Without fixed columns, column 0 is an ordinary field column, so the column numbers in
        // these tests match positions in ColumnFields.
        Grid.SetFixedCols(0);
        Grid.SetOptions(Grid.Options() | goColMoving | goColSizing);
        // Called for the entry it leaves behind; the returned reference is dropped. Field 99 never
        // gets one, which the width test relies on.
        for (std::uint32_t f = 0; f < 20; ++f)
            Grid.FieldInfo(f);
        // Upper case F marks a header and lower case f a data cell: field 3 gives "F3" in the
        // header and "f3r0" for its first data row.
        Grid.OnGetFieldText = [this](TDataGrid&, bool isHeader, std::uint32_t field, int row, QString& text) {
            ++ProviderCalls;
            text = isHeader ? QStringLiteral("F%1").arg(field) : QStringLiteral("f%1r%2").arg(field).arg(row);
        };
        Grid.OnSortChange = [this](TDataGrid&) { ++SortChanges; };
        Grid.OnFixedCellClicked = [this](kp::TStringGrid&, int c, int r) { Clicks.emplace_back(c, r); };
    }

    // The update bracket holds the column rebuild back until the whole list is added. The row
    // count then covers one header row plus DataRows, so grid rows 1 to 5 carry data.
    void ShowFields(std::initializer_list<std::uint32_t> fields)
    {
        Grid.BeginUpdate();
        for (std::uint32_t f : fields)
            Grid.ShowField(f);
        Grid.EndUpdate();
        Grid.SetRowCount(1 + DataRows);
    }

    // Asks GetCellText directly, so text can be checked without showing or painting the grid. The
    // string starts empty, which is what a column without a field must leave.
    QString Text(int col, int row)
    {
        QString text;
        Grid.GetCellText(col, row, text);
        return text;
    }

    // Presses and releases at one point with no movement between. Column moving is enabled in
    // SetUp, so the press could also begin a move; the release at the same spot makes it a click.
    void ClickHeader(int col)
    {
        const QPoint p = CellCentre(Grid, col, 0);
        Press(Grid, p);
        Release(Grid, p);
    }

    TDataGrid Grid;
    int ProviderCalls = 0;
    int SortChanges = 0;
    std::vector<std::pair<int, int>> Clicks;
};

} // namespace

// Columns 0, 1 and 2 show fields 3, 5 and 7. A click on a header that is not the sorted one
// changes the field, while a click on the sorted one flips the direction.
TEST_F(DataGridTest, HeaderClickSortsAndASecondReverses)
{
    ShowFields({3, 5, 7});
    Grid.SetFieldFlags(7, ffNoHeaderSort);
    Grid.SetSortedField(3);
    // Choosing the starting field above can itself raise OnSortChange, so counting restarts here.
    SortChanges = 0;
    ShowGrid(Grid);

    ClickHeader(1);
    EXPECT_EQ(Grid.SortedField(), 5u);
    EXPECT_FALSE(Grid.Descending());
    EXPECT_EQ(SortChanges, 1);

    ClickHeader(1);
    EXPECT_EQ(Grid.SortedField(), 5u);
    EXPECT_TRUE(Grid.Descending());
    EXPECT_EQ(SortChanges, 2);

    ClickHeader(0); // a new sorted field keeps the direction
    EXPECT_EQ(Grid.SortedField(), 3u);
    EXPECT_TRUE(Grid.Descending());
    EXPECT_EQ(SortChanges, 3);

    ClickHeader(2); // no header sort: nothing changes, the click is still reported
    EXPECT_EQ(Grid.SortedField(), 3u);
    EXPECT_EQ(SortChanges, 3);
    // The click event is independent of sorting: all four clicks arrive in order as column and
    // row, including the one on field 7 that sorted nothing.
    EXPECT_EQ(Clicks, (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}, {0, 0}, {2, 0}}));

    Grid.SetSortedField(3);
    Grid.SetDescending(true);
    EXPECT_EQ(SortChanges, 3); // unchanged values raise nothing
}

// With five data rows, descending maps grid row r to data row 5 - r, so row 1 shows 4 and row 5
// shows 0. A field with ffKeepOrder stays at r - 1.
TEST_F(DataGridTest, DescendingReversesRowsExceptKeepOrderFields)
{
    ShowFields({0, 3});
    Grid.SetFieldFlags(0, ffKeepOrder);
    EXPECT_EQ(Text(1, 1), QStringLiteral("f3r0"));
    EXPECT_EQ(Text(0, 0), QStringLiteral("F0"));

    Grid.SetDescending(true);
    for (int r = 1; r <= DataRows; ++r) {
        EXPECT_EQ(Text(1, r), QStringLiteral("f3r%1").arg(DataRows - r)) << r;
        EXPECT_EQ(Text(0, r), QStringLiteral("f0r%1").arg(r - 1)) << r;
        // DataRowOf takes no field, so it gives the reversed row even though column 0 still
        // displays r - 1.
        EXPECT_EQ(Grid.DataRowOf(r), DataRows - r);
    }
    Grid.FocusCell(1, 2);
    // Grid row 2 is data row 3 while descending.
    EXPECT_EQ(Grid.SelectedDataRow(), DataRows - 2);
    EXPECT_EQ(Grid.SelectedField(), 3);
    Grid.SetDescending(false);
    // The focus stays on grid row 2 when the direction changes, so the selected data row becomes 2
    // - 1 = 1. The selection does not follow the data.
    EXPECT_EQ(Grid.SelectedDataRow(), 1);
}

TEST_F(DataGridTest, TextIndicatorMarksOnlyTheSortedHeader)
{
    ShowFields({2, 4});
    Grid.SetSortedField(4);
    Grid.SetSortIndicator(shText);
    // The mark is appended to the provider's header text after a space: an upward triangle for
    // ascending, a downward one for descending.
    EXPECT_EQ(Text(1, 0), QStringLiteral("F4 \u25B2"));
    EXPECT_EQ(Text(0, 0), QStringLiteral("F2"));
    Grid.SetDescending(true);
    EXPECT_EQ(Text(1, 0), QStringLiteral("F4 \u25BC"));
    // Data cells of the sorted column get no mark; grid row 1 simply shows the last data row, 4.
    EXPECT_EQ(Text(1, 1), QStringLiteral("f4r4"));
}

TEST_F(DataGridTest, ColumnFieldsStayInStepThroughMovesHidesAndShows)
{
    for (std::uint32_t f = 1; f <= 6; ++f)
        Grid.FieldInfo(f).Style.FontSize = static_cast<int>(10 + f); // tells the columns' styles apart
    ShowFields({1, 2, 3, 4});
    ShowGrid(Grid);

    // Drag the first column's header onto the third.
    Press(Grid, CellCentre(Grid, 0, 0));
    // The drag passes over column 1 before reaching column 2. Field 1 ends up third and fields 2
    // and 3 each shift one place left.
    MoveHeld(Grid, CellCentre(Grid, 1, 0));
    MoveHeld(Grid, CellCentre(Grid, 2, 0));
    Release(Grid, CellCentre(Grid, 2, 0));
    EXPECT_EQ(Grid.ColumnFields(), (std::vector<std::uint32_t>{2, 3, 1, 4}));

    // Compares three things that must change together: the field list, the column count and the
    // per-column styles. Font size 10 + field identifies a style, so field 3 must sit on a column
    // with size 13.
    const auto check = [this](const std::vector<std::uint32_t>& fields) {
        // A failed ASSERT here leaves the lambda, not the test, so the later steps still run. It
        // also keeps the loop from indexing past a list of the wrong length.
        ASSERT_EQ(Grid.ColumnFields(), fields);
        ASSERT_EQ(Grid.ColCount(), static_cast<int>(fields.size()));
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const int col = static_cast<int>(c);
            EXPECT_EQ(Text(col, 0), QStringLiteral("F%1").arg(fields[c]));
            EXPECT_EQ(Grid.ColumnStyles()[c].FontSize, static_cast<int>(10 + fields[c])) << "column " << c;
            EXPECT_EQ(Grid.ColumnOfField(fields[c]), col);
        }
    };
    check({2, 3, 1, 4});
    Grid.HideField(3);
    check({2, 1, 4});
    Grid.ShowField(3);
    // A field shown again goes to the end and does not return to its former place.
    check({2, 1, 4, 3});
    Grid.ToggleField(2);
    check({1, 4, 3});
    Grid.HideField(9); // not shown: nothing
    check({1, 4, 3});

    // Hiding the only field leaves one empty column; showing a field makes it the only one.
    Grid.HideField(1);
    Grid.HideField(4);
    Grid.HideField(3);
    EXPECT_TRUE(Grid.ColumnFields().empty());
    EXPECT_EQ(Grid.ColCount(), 1);
    // The remaining column has no field, so neither its header nor its data cell gets any text.
    EXPECT_EQ(Text(0, 0), QString());
    EXPECT_EQ(Text(0, 1), QString());
    Grid.ShowField(6);
    // The first field takes over the empty column; adding a second column beside it would fail the
    // count check.
    check({6});
}

// Tells apart the width a column has on screen and the width stored for its field. The second
// changes through a user's drag or SetFieldWidth, not through the default of 100.
TEST_F(DataGridTest, UserDraggedWidthIsKeptPerField)
{
    Grid.FieldInfo(3).ColWidth = 0;
    Grid.SetFieldWidth(4, 80);
    ShowFields({1, 2, 3, 4});
    ShowGrid(Grid);
    EXPECT_EQ(Grid.ColWidths(0), 100); // unset widths become 100 ...
    // Field 3 was stored as 0, and 0 is treated like the unset -1 when columns are built: both
    // display as 100.
    EXPECT_EQ(Grid.ColWidths(2), 100);
    EXPECT_EQ(Grid.ColWidths(3), 80);
    EXPECT_EQ(Grid.GetFieldWidth(1), -1); // ... without being taken for a user's choice
    EXPECT_EQ(Grid.GetFieldWidth(3), 0);

    const TRect header = Grid.CellRect(1, 0);
    // A press on the column's right border starts sizing instead of a click or a move. Dragging 25
    // pixels turns 100 into 125 for column 1, which shows field 2.
    const QPoint border(header.Right, (header.Top + header.Bottom) / 2);
    Press(Grid, border);
    MoveHeld(Grid, border + QPoint(25, 0));
    Release(Grid, border + QPoint(25, 0));
    EXPECT_EQ(Grid.ColWidths(1), 125);
    EXPECT_EQ(Grid.GetFieldWidth(2), 125);

    Grid.HideField(2);
    Grid.ShowField(2);
    // Field 2 comes back as the last column, and its stored 125 must follow it there.
    EXPECT_EQ(Grid.ColumnOfField(2), 3);
    EXPECT_EQ(Grid.ColWidths(3), 125);
    Grid.MoveColumn(3, 0);
    EXPECT_EQ(Grid.ColWidths(0), 125);
    // A programmatic move carries the width along and must not store another column's width under
    // this field.
    EXPECT_EQ(Grid.GetFieldWidth(2), 125);

    Grid.SetFieldWidth(4, 60);
    EXPECT_EQ(Grid.ColWidths(Grid.ColumnOfField(4)), 60);
    // A field without an entry reports 0, whereas an entry with no width set reports -1.
    EXPECT_EQ(Grid.GetFieldWidth(99), 0);
}

// Guards the state that separates the grid's own width changes from a user's. An exception thrown
// in the middle of a change must not leave that state switched on.
TEST(DataGridWidths, AWidthChangeThatThrowsLeavesLaterOnesRecorded)
{
    // A grid whose width notification fails once, as a handler or override may.
    struct TFailingGrid : TDataGrid {
        bool FailNext = false;
        void ColWidthsChanged() override
        {
            // The exchange clears the flag before throwing, so one notification fails and the next
            // ones reach the base class again.
            if (std::exchange(FailNext, false))
                throw std::runtime_error("width change failed");
            TDataGrid::ColWidthsChanged();
        }
    } grid;
    for (std::uint32_t f = 0; f < 3; ++f)
        grid.FieldInfo(f);
    grid.ShowField(1);
    grid.ShowField(2);

    grid.FailNext = true;
    EXPECT_THROW(grid.SetFieldWidth(1, 80), std::runtime_error);
    // Writing through FieldInfo changes nothing on screen, so the rebuild below finds a width to
    // apply and runs into the second failure.
    grid.FieldInfo(2).ColWidth = 90;
    grid.FailNext = true;
    EXPECT_THROW(grid.RebuildColumns(), std::runtime_error);
    // Neither left the grid treating widths as its own: a user's width is still the field's.
    grid.SetColWidths(1, 120);
    // Column 1 shows field 2. If either failure had left widths marked as the grid's own, this
    // would still read 90.
    EXPECT_EQ(grid.GetFieldWidth(2), 120);
}

// Updates nest: the first EndUpdate closes the inner level and leaves width 77 unapplied, and the
// second brings the count to zero and rebuilds.
TEST_F(DataGridTest, UpdateDefersTheRebuild)
{
    Grid.FieldInfo(5).ColWidth = 77;
    Grid.BeginUpdate();
    Grid.BeginUpdate();
    Grid.ShowField(5);
    Grid.ShowField(6);
    EXPECT_EQ(Grid.ColCount(), 2); // the count follows at once
    EXPECT_TRUE(Grid.ColumnsDirty());
    EXPECT_NE(Grid.ColWidths(0), 77);
    Grid.EndUpdate();
    EXPECT_NE(Grid.ColWidths(0), 77);
    Grid.EndUpdate();
    EXPECT_FALSE(Grid.ColumnsDirty());
    EXPECT_EQ(Grid.ColWidths(0), 77);
    Grid.EndUpdate(); // unbalanced: ignored
    // The surplus call must not push the count below zero, or the next BeginUpdate would fail to
    // defer anything.
    EXPECT_EQ(Grid.UpdateCount(), 0);
}

TEST_F(DataGridTest, EmptyAndSurplusColumns)
{
    // Rebuilding with no fields still leaves a grid of one column and two rows, a header and one
    // data row.
    Grid.RebuildColumns();
    EXPECT_EQ(Grid.ColCount(), 1);
    EXPECT_EQ(Grid.RowCount(), 2);
    EXPECT_EQ(Text(0, 0), QString());
    EXPECT_EQ(Grid.SelectedField(), -1);

    ShowFields({2, 3});
    Grid.SetColCount(3); // a column beyond the fields
    EXPECT_EQ(Text(2, 0), QString());
    EXPECT_EQ(Text(2, 1), QString());
    EXPECT_EQ(Grid.GetImageIndex(2, 1), -2);
    Grid.SetSortedField(2);
    SortChanges = 0;
    ShowGrid(Grid);
    ClickHeader(2);
    // A click on the header of a column without a field is dropped altogether: no click event and
    // no sort change.
    EXPECT_TRUE(Clicks.empty());
    EXPECT_EQ(SortChanges, 0);

    Grid.SetColCount(1); // fewer columns cut the fields
    EXPECT_EQ(Grid.ColumnFields(), (std::vector<std::uint32_t>{2}));
}

TEST(DataGridPaint, AsksOnlyForThePaintedCells)
{
    TDataGrid grid;
    grid.SetFixedCols(0);
    for (std::uint32_t f = 0; f < 10; ++f) {
        grid.FieldInfo(f).ColWidth = 60;
        grid.ShowField(f);
    }
    // The table is far taller than the 300 pixel window, so a paint that walked the whole table
    // would break the limits below at once.
    grid.SetRowCount(1 + 5028);
    std::set<int> rows;
    int calls = 0;
    grid.OnGetFieldText = [&](TDataGrid&, bool isHeader, std::uint32_t, int row, QString& text) {
        ++calls;
        if (!isHeader)
            rows.insert(row);
        text = QStringLiteral("x");
    };
    ShowGrid(grid, 400, 300);
    // Showing the grid may already have painted it, so counters are cleared to measure a single
    // render.
    calls = 0;
    rows.clear();
    Render(grid);
    // One is added in each direction for a row or column partly visible at the edge.
    const int visibleRows = grid.VisibleRowCount() + 1;
    const int visibleCols = grid.VisibleColCount() + 1;
    EXPECT_GT(calls, 0);
    // The further row allows for the header, which asks for text as well. The bound also means one
    // request per painted cell, not several.
    EXPECT_LE(calls, (visibleRows + 1) * visibleCols);
    EXPECT_LE(static_cast<int>(rows.size()), visibleRows);
}

namespace
{

// The sorted header of a small data grid without 3D edges, painted.
struct HeaderPicture {
    QImage Image;
    TRect Rect;
    TRect Other;
    // Expected colours of the header's first and last pixel rows.
    TColor Top, Bottom, FixedColour;
    // The two blend ends: percent 0 gives C2, and growing percentages move towards C1.
    TColor C1, C2;
};

HeaderPicture PaintSortedHeader(std::uint8_t indicator, bool descending,
                                std::uint8_t alignment = taLeftJustify)
{
    TDataGrid grid;
    grid.SetFixedCols(0);
    // 3D edges would be drawn over the outermost pixels, which are the ones the gradient test
    // samples.
    grid.SetCtl3D(false);
    grid.FieldInfo(1);
    grid.FieldInfo(2).Style.Alignment = alignment;
    grid.ShowField(1);
    grid.ShowField(2);
    grid.SetRowCount(4);
    grid.SetSortedField(2);
    grid.SetDescending(descending);
    grid.SetSortIndicator(indicator);
    // Underscores leave the upper part of the text's line box free of ink.
    grid.OnGetFieldText = [](TDataGrid&, bool isHeader, std::uint32_t field, int, QString& text) {
        text = isHeader && field == 2 ? QStringLiteral("____") : QString();
    };
    ShowGrid(grid, 400, 200);
    HeaderPicture p;
    p.Image = Render(grid);
    p.Rect = grid.CellRect(1, 0);
    p.Other = grid.CellRect(0, 0);
    // Descending swaps the ends. As percent 0 yields c2, an ascending header starts at the base
    // colour on top and a descending one starts at the tint.
    const TColor c1 = descending ? grid.SortHeaderBaseColor() : grid.SortHeaderColor();
    const TColor c2 = descending ? grid.SortHeaderColor() : grid.SortHeaderBaseColor();
    const int height = p.Rect.Height();
    p.Top = BlendColors(c1, c2, 0);
    // A row's percentage is its offset over the height, so the last row stops short of 100: with a
    // height of 20 it is 19 * 100 / 20 = 95.
    p.Bottom = BlendColors(c1, c2, static_cast<int>(std::nearbyint((height - 1) * 100.0 / height)));
    p.FixedColour = grid.FixedColor();
    p.C1 = c1;
    p.C2 = c2;
    return p;
}

} // namespace

TEST(DataGridPaint, GradientRunsFromTheFixedColourTowardsTheTint)
{
    for (const bool descending : {false, true}) {
        const HeaderPicture p = PaintSortedHeader(shGradient, descending);
        const int x = p.Rect.Right - 3;
        EXPECT_EQ(Pixel(p.Image, x, p.Rect.Top), Colour(p.Top)) << descending;
        EXPECT_EQ(Pixel(p.Image, x, p.Rect.Bottom - 1), Colour(p.Bottom)) << descending;
        // The header text is drawn over the gradient, not on a box of its own.
        const int y = p.Rect.Top + 2;
        // Two rows down in a header 20 high gives 10 percent. The sampled point lies in the text's
        // area but above the underscores, so a filled text background would show here.
        const int percent = static_cast<int>(std::nearbyint((y - p.Rect.Top) * 100.0 / p.Rect.Height()));
        EXPECT_EQ(Pixel(p.Image, p.Rect.Left + 4, y), Colour(BlendColors(p.C1, p.C2, percent))) << descending;
        // Any other header is filled plainly.
        EXPECT_EQ(Pixel(p.Image, p.Other.Right - 3, p.Other.Top), Colour(p.FixedColour));
        EXPECT_EQ(Pixel(p.Image, p.Other.Right - 3, p.Other.Bottom - 1), Colour(p.FixedColour));
    }
    const HeaderPicture ascending = PaintSortedHeader(shGradient, false);
    EXPECT_EQ(ascending.Top, ColorToRGB(ascending.FixedColour));
    // Without this the checks above would also pass for a plain fill, if both ends had the same
    // colour.
    EXPECT_NE(ascending.Top, ascending.Bottom);
}

// At ratio two each logical row covers two device rows. Filling one device row per logical step
// would leave gaps.
TEST(DataGridPaint, GradientFillsEveryDevicePixelRowAtRatioTwo)
{
    TDataGrid grid;
    grid.ShowField(1);
    grid.ShowField(2);
    grid.SetRowCount(4);
    grid.SetSortedField(2);
    grid.SetSortIndicator(shGradient);
    ShowGrid(grid, 400, 200);
    // A colour the header is not expected to contain; where it survives, nothing was painted.
    const QColor background(255, 0, 255);
    QImage image(grid.viewport()->size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(background);
    {
        QPainter painter(&image);
        grid.PaintTo(painter, grid.viewport()->rect());
    }
    const TRect rect = grid.CellRect(grid.ColumnOfField(2), 0);
    const int x = 2 * (rect.Right - 3);
    int gaps = 0;
    for (int y = 2 * rect.Top; y < 2 * rect.Bottom; ++y) {
        if (image.pixelColor(x, y) == background)
            ++gaps;
    }
    EXPECT_EQ(gaps, 0);
    // Each logical row keeps its one colour over both device rows.
    for (int y = rect.Top; y < rect.Bottom; ++y)
        EXPECT_EQ(image.pixelColor(x, 2 * y), image.pixelColor(x, 2 * y + 1)) << y;
}

TEST(DataGridGlyph, AlphaOfTheAntiAliasedTriangles)
{
    // The first argument is the row of the point and the second the row just past the base, so
    // this one covers rows 1 to 8 and the other rows 9 to 2.
    const QImage up = CreateSortGlyph(1, 9);
    const QImage down = CreateSortGlyph(9, 1);
    ASSERT_EQ(up.size(), QSize(SortGlyphWidth, SortGlyphHeight));
    ASSERT_EQ(up.format(), QImage::Format_ARGB32_Premultiplied);

    // Rows of the ascending glyph: half width (row - 1) / 2, half-covered edge pixels get
    // 255 * 0.5 = 127.5, rounded to even: 128.
    struct Row {
        int Row;
        std::vector<int> Alpha; // columns 0 to 14
    };
    // The point is in column 7. Row 8 has half width 3.5, so columns 4 to 10 are full and columns
    // 3 and 11 half covered.
    const std::vector<Row> rows = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, {0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}},
        {2, {0, 0, 0, 0, 0, 0, 128, 255, 128, 0, 0, 0, 0, 0, 0}},
        {3, {0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0}},
        {8, {0, 0, 0, 128, 255, 255, 255, 255, 255, 255, 255, 128, 0, 0, 0}},
        {9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows)
        for (int x = 0; x < SortGlyphWidth; ++x) {
            EXPECT_EQ(qAlpha(up.pixel(x, r.Row)), r.Alpha[static_cast<std::size_t>(x)])
                << "up " << x << "," << r.Row;
            // The descending glyph is the same triangle upside down (rows 9 to 2).
            const int mirrored = 10 - r.Row;
            if (mirrored >= 0 && mirrored < SortGlyphHeight) {
                EXPECT_EQ(qAlpha(down.pixel(x, mirrored)), r.Alpha[static_cast<std::size_t>(x)])
                    << "down " << x << "," << mirrored;
            }
        }

    // Colour: the button text half way to the button highlight, premultiplied at the edges.
    std::uint8_t bgr[3];
    // The bytes come out blue first, hence the reversed indexes where red, green and blue are
    // passed on.
    ColorToBGR(BlendColors(clBtnText, clBtnHighlight, 50), bgr);
    EXPECT_EQ(up.pixel(7, 5), qRgba(bgr[2], bgr[1], bgr[0], 255));
    const QRgb edge = up.pixel(6, 2);
    EXPECT_EQ(qRed(edge), static_cast<int>(std::nearbyint(bgr[2] * 0.5)));
    EXPECT_EQ(qBlue(edge), static_cast<int>(std::nearbyint(bgr[0] * 0.5)));

    QImage same(SortGlyphWidth, SortGlyphHeight, QImage::Format_ARGB32_Premultiplied);
    // Filled white beforehand, so a zero pixel proves that the routine clears the bitmap even when
    // it has no triangle to draw.
    same.fill(Qt::white);
    DrawSortTriangle(same, 4, 4, clBlack, 4);
    EXPECT_EQ(same.pixel(7, 4), 0u); // equal rows leave a transparent bitmap
}

TEST(DataGridPaint, GlyphSitsAtTheHeaderEdgeAwayFromTheText)
{
    std::uint8_t bgr[3];
    ColorToBGR(BlendColors(clBtnText, clBtnHighlight, 50), bgr);
    const QColor glyphColour(bgr[2], bgr[1], bgr[0]);
    for (const std::uint8_t alignment : {taLeftJustify, taRightJustify}) {
        const HeaderPicture p = PaintSortedHeader(shGlyph, false, alignment);
        // The glyph keeps 2 pixels from the edge opposite the text: the right edge for
        // left-aligned text, the left edge for right-aligned.
        const int left = alignment == taRightJustify ? p.Rect.Left + 2 : p.Rect.Right - 2 - SortGlyphWidth;
        const int top = (p.Rect.Top + p.Rect.Bottom - SortGlyphHeight) / 2;
        // Column 7 of glyph row 5 lies well inside the triangle, where the half width is 2, so the
        // pixel has the full colour.
        EXPECT_EQ(Pixel(p.Image, left + 7, top + 5), glyphColour) << int(alignment);
        EXPECT_EQ(Pixel(p.Image, left + 7, top), Colour(p.FixedColour)) << int(alignment); // row 0 is clear
        // No gradient with the glyph indicator.
        EXPECT_EQ(Pixel(p.Image, p.Rect.Left + (p.Rect.Width() / 2), p.Rect.Bottom - 1),
                  Colour(p.FixedColour));
    }
}
