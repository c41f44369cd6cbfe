// A data grid over 5,000 synthetic rows: sort by clicking a header (a second click reverses),
// move and size columns, hover over cut-off names for the cell hint.
// Usage: tavro_grid_demo [gradient|glyph|text]

#include "controls/kpVCLControlEx.h"

#include <QApplication>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{

// The values double as array indexes and as the grid's field numbers: FieldTitles and
// TDemoRow::Values are both indexed by them. A new field needs its title at the same position, and
// FieldCount has to stay last because it sizes both arrays and ends the set-up loop.
enum TDemoField : std::uint32_t {
    dfRow,
    dfName,
    dfLength,
    dfWeight,
    dfCopies,
    dfHalfLife,
    dfRate,
    dfScore,
    FieldCount
};

const char* const FieldTitles[FieldCount] = {"#",      "Protein name",  "Length", "Weight (kDa)",
                                             "Copies", "Half-life (h)", "Rate",   "Score"};

// The dfRow and dfName slots of Values stay 0: the row number is worked out from the position on
// screen, and the name is kept in Name.
struct TDemoRow {
    QString Name;
    double Values[FieldCount] = {};
};

std::vector<TDemoRow> MakeRows(int count)
{
    static const char* const words[] = {"kinase",     "receptor",   "binding",     "protein",
                                        "subunit",    "factor",     "transporter", "domain",
                                        "containing", "associated", "regulatory"};
    std::vector<TDemoRow> rows(static_cast<std::size_t>(count));
    // The fixed seed makes each run produce the same rows.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so the lowest eight are
        // dropped. The result is 0 to 65535.
        return (seed >> 8) & 0xFFFF;
    };
    for (int i = 0; i < count; ++i) {
        TDemoRow& row = rows[static_cast<std::size_t>(i)];
        // Gives 2 to 6 words; the same word may come up more than once in a name.
        const int words1 = 2 + static_cast<int>(next() % 5);
        for (int w = 0; w < words1; ++w)
            row.Name +=
                (w ? QStringLiteral(" ") : QString()) + QString::fromLatin1(words[next() % std::size(words)]);
        row.Name += QStringLiteral(" %1").arg(i % 97);
        row.Values[dfLength] = 50 + next() % 3000;
        row.Values[dfWeight] = row.Values[dfLength] * 0.11;
        // The exponent runs from 2 to 7.99, which spreads the counts evenly over magnitudes from
        // 100 to nearly 98 million.
        row.Values[dfCopies] = std::pow(10.0, 2 + (next() % 600) / 100.0);
        row.Values[dfHalfLife] = (next() % 30000) / 100.0;
        row.Values[dfRate] = (next() % 100000) / 1000.0;
        row.Values[dfScore] = (next() % 2000) / 1000.0 - 1.0;
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::vector<TDemoRow> rows = MakeRows(5000);
    // Maps a data row on screen to an index in rows. Sorting rearranges only this list, so the
    // records themselves can stay const.
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);

    TDataGrid grid;
    grid.setWindowTitle(QStringLiteral("Data grid demo"));
    grid.SetFixedCols(0);
    grid.SetOptions(grid.Options() | platform::goColMoving | platform::goColSizing | platform::goRowSelect |
                    platform::goThumbTracking);
    grid.WheelScrollsView = true;
    if (argc > 1) {
        const QString mode = QString::fromLocal8Bit(argv[1]);
        // An argument other than glyph or text selects the gradient.
        grid.SetSortIndicator(mode == u"glyph" ? shGlyph : mode == u"text" ? shText : shGradient);
    }

    grid.BeginUpdate();
    for (std::uint32_t f = 0; f < FieldCount; ++f) {
        TDataGridFieldInfo& info = grid.FieldInfo(f);
        if (f == dfName) {
            info.ColWidth = 220;
            info.Style.Trimming = tmEndEllipsis;
        } else {
            info.ColWidth = f == dfRow ? 50 : 95;
            info.Style.Alignment = taRightJustify;
        }
        grid.ShowField(f);
    }
    // Values[dfRow] is 0 in every record, so sorting by this field would have nothing to compare.
    grid.SetFieldFlags(dfRow, ffKeepOrder | ffNoHeaderSort);
    grid.EndUpdate();
    // One row more than the records, for the header: 5001 here.
    grid.SetRowCount(1 + static_cast<int>(rows.size()));
    grid.SetSortedField(dfName);

    const auto sortRows = [&rows, &order](std::uint32_t field) {
        // Being stable, the sort keeps the previous order among equal values: after a sort by
        // name, a sort by length leaves proteins of the same length in name order. Names compare
        // as plain text, so a name ending in 10 comes before the same name ending in 9.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const TDemoRow& x = rows[static_cast<std::size_t>(a)];
            const TDemoRow& y = rows[static_cast<std::size_t>(b)];
            return field == dfName ? x.Name < y.Name : x.Values[field] < y.Values[field];
        });
    };
    // OnSortChange is not assigned yet when the sorted field is set above, so the first sort has
    // to be done by hand.
    sortRows(dfName);
    grid.OnSortChange = [&](TDataGrid& sender) {
        sortRows(sender.SortedField());
        // The sort changes only the order list, which belongs to main and not to the grid, so the
        // grid must be told to repaint.
        sender.Invalidate();
    };
    grid.OnGetFieldText = [&](TDataGrid&, bool isHeader, std::uint32_t field, int row, QString& text) {
        if (isHeader) {
            text = QString::fromLatin1(FieldTitles[field]);
            return;
        }
        if (field == dfRow) {
            // Numbers the position, not the record, so the column reads 1, 2, 3 whatever the
            // sorting.
            text = QString::number(row + 1);
            return;
        }
        // Here row counts data rows from 0 and goes through the order list to find its record.
        const TDemoRow& r = rows[static_cast<std::size_t>(order[static_cast<std::size_t>(row)])];
        switch (field) {
        case dfName:
            text = r.Name;
            break;
        case dfLength:
            text = QString::number(r.Values[field], 'f', 0);
            break;
        case dfCopies:
            text = QString::number(r.Values[field], 'f', 0);
            break;
        default:
            text = QString::number(r.Values[field], 'f', 2);
            break;
        }
    };
    grid.OnGetCellStyle = [](kp::TStringGrid& sender, int, int row, platform::TGridDrawState state,
                             TDrawTextStyle& style) {
        // Unlike in OnGetFieldText, row includes the fixed rows here, so they are subtracted
        // first. With one fixed row, row 1 gives 0 and stays plain, and row 2 gives 1 and is
        // tinted. Fixed and selected cells keep the colours they came with.
        if ((state & (platform::gdFixed | platform::gdSelected)) == 0 && (row - sender.FixedRows()) % 2 == 1)
            style.BackColor = platform::RGBColor(0xEE, 0xF3, 0xFA);
    };

    grid.resize(900, 600);
    grid.show();
    grid.activateWindow();
    return app.exec();
}
