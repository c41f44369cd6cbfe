/*
 * Draws the records as a scatter of two measures or as a histogram of one, and turns mouse and
 * keyboard input into signals about records. RebuildPoints gives a point to each record with a
 * place on the axes; PickListedPoints then derives the listed points, their shares, medians and
 * fit. Layout maps these to pixels, for the widget or for an export of another size. Painting lays
 * the listed points and marks over a cached backdrop. Record indexes and point indexes are
 * different numbers: FRecords leads from point to record, FIndexOfRecord back.
 */
#include "app/PlotView.h"

#include "data/IdListQuery.h"
#include "text/kpBasic.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int BinCount = 40;
constexpr double FaintRadius = 2.0;
constexpr double StrongRadius = 2.5;
// Few listed points, named beside them, are drawn larger and outlined, so that each stands
// out of the faint cloud.
constexpr double NamedRadius = 3.5;
constexpr double MarkRadius = 7.0;
// In pixels, and wider than the drawn dots (3.5 at most), so the mouse need not be exactly on one.
constexpr double HitRadius = 6.0;
// The marked record stands out in any palette, and the fitted line in another colour.
const QColor MarkColor(232, 72, 0);
const QColor FitColor(40, 160, 70);

QString Title(TDataField field)
{
    return QString::fromStdString(MeasureTitle(field));
}

// Paints a disc on a transparent square that is one unit wider than the disc: radius 2 gives 5
// pixels at ratio 1 and 10 at ratio 2. DrawPoints counts on that extra unit when it centres the
// image.
QImage Dot(double radius, const QColor& color, qreal ratio)
{
    const int side = static_cast<int>(std::ceil((2 * radius + 1) * ratio));
    QImage dot(side, side, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, side, side).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.end();
    // Set only after painting, so that the painter above works in the image's own pixels and the
    // finished image still draws at its logical size.
    dot.setDevicePixelRatio(ratio);
    return dot;
}

// Alpha 70 of 255 lets overlapping dots add up, so crowded places look darker than single points.
QColor Faint(const QPalette& palette)
{
    QColor color = palette.color(QPalette::Text);
    color.setAlpha(70);
    return color;
}

QString Grouped(int count)
{
    return QString::fromStdU16String(IntToStrGrouped(count, UserNumberSeparators()));
}

// Each bin's count as a percentage of total.
std::vector<double> Shares(const std::vector<int>& counts, std::size_t total)
{
    std::vector<double> shares(counts.size(), 0.0);
    // With no records the shares stay zero; dividing would give NaN, which would spread into the
    // upward span and the bars.
    if (total == 0)
        return shares;
    for (std::size_t bin = 0; bin < counts.size(); ++bin)
        shares[bin] = 100.0 * counts[bin] / static_cast<double>(total);
    return shares;
}

// The median of shown values, as the median of the values themselves is shown: for an even
// count the mean of the middle two values, not of their logarithms. NoValue for none.
double MedianShown(std::vector<double> shown, TAxisScale scale)
{
    if (shown.empty())
        return NoValue;
    const auto middle = shown.begin() + static_cast<std::ptrdiff_t>(shown.size() / 2);
    // Puts the upper middle value at its sorted place with nothing greater before it, without
    // sorting the rest. It reorders the vector, which is why the function takes a copy.
    std::nth_element(shown.begin(), middle, shown.end());
    if (shown.size() % 2 == 1)
        return *middle;
    // For an even count the lower middle value is the greatest one before middle. Values 10 and
    // 1000 on a log axis are shown at 1 and 3; their mean 505 is shown at about 2.70, not at 2.
    const double below = *std::max_element(shown.begin(), middle);
    return Shown((ValueOf(below, scale) + ValueOf(*middle, scale)) / 2, scale);
}

} // namespace

// The colour of the listed records. It is the palette's highlight, lightened only when the base is
// dark and the highlight itself is dim, so a bright highlight stays as it is on a dark desktop.
QColor StrongColor(const QPalette& palette)
{
    QColor color = palette.color(QPalette::Highlight);
    // A dark desktop's selection blue is too dim beside a light cloud of faint points.
    if (palette.color(QPalette::Base).lightness() < 128 && color.lightness() < 150)
        color = color.lighter(160);
    return color;
}

TPlotView::TPlotView(const TDataSets& dataSets, QWidget* parent) : QWidget(parent), FDataSets(dataSets)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    // Qt no longer clears the widget before painting, so paintEvent must cover every pixel; the
    // backdrop, filled to the whole size, does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 200);
    setCursor(Qt::CrossCursor);
    // The arrows step through the points, so the plot takes the focus by Tab and by click.
    setFocusPolicy(Qt::StrongFocus);
}

// Rebuilds even when the axes are equal to the present ones, which also forgets the hovered
// record.
void TPlotView::SetAxes(const TPlotAxes& axes)
{
    FAxes = axes;
    RebuildPoints();
}

void TPlotView::SetOverlays(const TPlotOverlays& overlays)
{
    if (overlays == FOverlays)
        return;
    FOverlays = overlays;
    // Overlays change the labels and the foreground but not the backdrop, so the cached pixmap
    // stays valid. The medians overlay matters to labels too, as its count boxes block places.
    PlaceLabelsOn(FLayout);
    update();
}

// Fills FRecords, FShownX and FShownY in parallel, one entry per point. When the second of three
// records has no place on the axes, FRecords is {0, 2} and FIndexOfRecord is {0, -1, 1}. The
// spans, bins and listed points depend on these arrays, so they are derived afterwards, and the
// pixels last.
void TPlotView::RebuildPoints()
{
    const bool scatter = FAxes.Kind == TPlotKind::Scatter;
    const TPlotAxis& across = FAxes.X();
    const TPlotAxis& upward = FAxes.ScatterY;
    FIndexOfRecord.assign(FDataSets.size(), -1);
    FRecords.clear();
    FShownX.clear();
    FShownY.clear();
    for (int record = 0; record < static_cast<int>(FDataSets.size()); ++record) {
        const TDataSet& data = FDataSets[record];
        const double x = MeasureValue(data, across.Field);
        const double y = scatter ? MeasureValue(data, upward.Field) : 0.0;
        // A scatter needs both values; a record lacking either gets no point and keeps -1 in
        // FIndexOfRecord.
        if (!OnAxis(x, across.Scale) || (scatter && !OnAxis(y, upward.Scale)))
            continue;
        FIndexOfRecord[record] = static_cast<int>(FRecords.size());
        FRecords.push_back(record);
        FShownX.push_back(Shown(x, across.Scale));
        // A histogram's points sit on its base line: only their x counts.
        FShownY.push_back(scatter ? Shown(y, upward.Scale) : 0.0);
    }
    if (scatter) {
        FSpanX = PaddedSpan(FShownX);
        FSpanY = PaddedSpan(FShownY);
        FBinsAll.clear();
        FShareAll.clear();
    } else {
        // Bins over the values themselves; the y axis gives each bin's share of its records.
        FSpanX = ValueSpan(FShownX);
        // Must be set before PickListedPoints, which counts the listed records in these same bins.
        FBins = THistogramBins{FSpanX, BinCount};
        FBinsAll = FBins.Counts(FShownX);
        FShareAll = Shares(FBinsAll, FRecords.size());
    }
    // When the number of records has changed, the old flags no longer fit, and every record counts
    // as listed until SetListed is called.
    if (FIsListed.size() != FDataSets.size())
        FIsListed.assign(FDataSets.size(), 1);
    // FStrong holds point indexes, which the loop above has just renumbered, so it has to be
    // picked again.
    PickListedPoints();
    FHovered = -1;
    // The cursor is a record index and so outlives the renumbering, unless its record is gone or
    // has no point on the new axes.
    if (FCursor >= 0 && (FCursor >= static_cast<int>(FIndexOfRecord.size()) || FIndexOfRecord[FCursor] < 0))
        DropCursor();
    // Comes last because it needs both spans, and a histogram's upward span is only known after
    // PickListedPoints.
    UpdateGeometry();
}

// Takes record indexes, each of which must lie within FDataSets. The points stay where they are
// along x; only what is derived from the listing changes.
void TPlotView::SetListed(const tInt32s& itemIndexes)
{
    // The records arrive after the panel is made.
    if (FIndexOfRecord.size() != FDataSets.size())
        RebuildPoints();
    FIsListed.assign(FDataSets.size(), 0);
    for (int record : itemIndexes)
        FIsListed[record] = 1;
    // Counts listed records with or without a point, so it can be greater than FStrong's size.
    FListedCount = itemIndexes.size();
    // Kept for comparison, as PickListedPoints may replace FSpanY. A scatter's span does not
    // depend on the listing, so there only the labels need new places.
    const TAxisSpan spanY = FSpanY;
    PickListedPoints();
    if (FCursor >= 0 && !FIsListed[FCursor])
        DropCursor();
    // A histogram's shares may need another upward span.
    if (!(FSpanY == spanY))
        UpdateGeometry();
    else
        PlaceLabelsOn(FLayout);
    // Placing labels does not itself ask for a repaint, so this covers the case where the geometry
    // was kept.
    update();
}

// Needs FIsListed sized to the records and, for a histogram, FBins and FShareAll already made.
// FStrong comes out in rising point order, and the label code relies on one entry per listed
// point.
void TPlotView::PickListedPoints()
{
    FStrong.clear();
    for (int i = 0; i < static_cast<int>(FRecords.size()); ++i) {
        if (FIsListed[FRecords[i]])
            FStrong.push_back(i);
    }
    if (FAxes.Kind == TPlotKind::Histogram) {
        FBinsListed = FBins.Counts(FShownX, FStrong);
        // Listed shares are percentages of the listed points, not of all points, so the two
        // distributions can be compared whatever their sizes: 30 of 60 listed stand at 50 % beside
        // 200 of all 1,000 at 20 %.
        FShareListed = Shares(FBinsListed, FStrong.size());
        std::vector<double> heights = FShareAll;
        // The span must cover both sets of bars, since a small listing can have a far higher share
        // in one bin.
        heights.insert(heights.end(), FShareListed.begin(), FShareListed.end());
        FSpanY = CountSpan(std::span<const double>(heights));
    } else {
        FBinsListed.clear();
        FShareListed.clear();
    }
    MeasureListed();
}

// Works on shown values, so on log axes the line is fitted to the logarithms. A histogram has no y
// values and gets an empty fit, no upward median and zero quadrant counts.
void TPlotView::MeasureListed()
{
    const bool scatter = FAxes.Kind == TPlotKind::Scatter;
    std::vector<double> x(FStrong.size());
    std::vector<double> y(scatter ? FStrong.size() : 0);
    for (std::size_t i = 0; i < FStrong.size(); ++i) {
        x[i] = FShownX[FStrong[i]];
        if (scatter)
            y[i] = FShownY[FStrong[i]];
    }
    FFit = scatter ? FitLine(x, y) : TLineFit{};
    FMedianX = MedianShown(x, FAxes.X().Scale);
    FMedianY = scatter ? MedianShown(y, FAxes.ScatterY.Scale) : NoValue;
    // Cleared before the early return, so that a histogram does not keep the counts of an earlier
    // scatter.
    FQuadrants = {};
    if (!scatter)
        return;
    for (int i : FStrong) {
        const double px = FShownX[i];
        const double py = FShownY[i];
        // A point on either median line belongs to no quadrant, so the four counts can add up to
        // less than the listed points. With x values 1, 2 and 3 the middle point is left out.
        if (px == FMedianX || py == FMedianY)
            continue;
        // Numbers the quadrants 0 upper left, 1 upper right, 2 lower left and 3 lower right. A
        // point above and to the right of the medians gives 0 + 1 = 1. QuadrantBoxes uses the same
        // numbering.
        FQuadrants[(py > FMedianY ? 0 : 2) + (px > FMedianX ? 1 : 0)]++;
    }
}

// Takes a record index, with a negative one for no mark. The mark is part of the foreground, so a
// repaint is enough and the backdrop stays.
void TPlotView::SetMarkedRecord(int record)
{
    if (record == FMarked)
        return;
    FMarked = record;
    update();
}

// The limit applies to the length of the listing, not to the points drawn, so listed records
// without a place on the axes count as well.
bool TPlotView::ShowsLabels() const
{
    return FOverlays.Labels && FAxes.Kind == TPlotKind::Scatter && FListedCount > 0 &&
           FListedCount <= static_cast<std::size_t>(MaxLabelledRecords);
}

// FMedianX is NaN when no listed record has a point, and a NaN position cannot be drawn.
bool TPlotView::ShowsMedians() const
{
    return FOverlays.Medians && !std::isnan(FMedianX);
}

bool TPlotView::ShowsFitLine() const
{
    return FOverlays.FitLine && FAxes.Kind == TPlotKind::Scatter && FFit.HasLine();
}

QRectF TPlotView::MeasurePlotRect(QSize size) const
{
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    // Room for the upright title, a tick label as wide as "100,000" and the tick mark. The margins
    // come from the widget's font, so a font change moves the frame.
    const double left = line * 1.5 + metrics.horizontalAdvance(QStringLiteral("100,000")) + 6;
    const double bottom = line * 2.5 + 6;
    // A histogram's legend sits above its frame.
    const double top = FAxes.Kind == TPlotKind::Histogram ? line * 1.5 + 6 : line * 0.5 + 4;
    // Half a label's width, because a label centred on a tick at the right edge reaches that far
    // beyond the frame.
    const double right = metrics.horizontalAdvance(QStringLiteral("10,000")) / 2.0 + 4;
    // A tiny widget still gets a frame of 10 by 10; with no width or height, turning pixels back
    // into values would divide by zero.
    return QRectF(left, top, std::max(10.0, size.width() - left - right),
                  std::max(10.0, size.height() - top - bottom));
}

// Computes everything that depends on the size without touching the widget's own layout, so that
// an export can have one of its own. Screen is parallel to FRecords, and the labels come last
// because they need Screen and Area.
TPlotLayout TPlotView::Layout(QSize size) const
{
    TPlotLayout layout;
    layout.Size = size;
    layout.Area = MeasurePlotRect(size);
    layout.Map = TPlotMap(FSpanX, FSpanY, layout.Area);
    layout.Screen.resize(FRecords.size());
    for (size_t i = 0; i < FRecords.size(); ++i)
        layout.Screen[i] = layout.Map.PixelOf(FShownX[i], FShownY[i]);
    PlaceLabelsOn(layout);
    return layout;
}

// Both the drawn counts and the space kept free of labels come from here, so they agree. Even
// quadrants are at the left, and the first two at the top, as in FQuadrants.
std::array<QRectF, 4> TPlotView::QuadrantBoxes(const TPlotLayout& layout) const
{
    const QFontMetrics metrics = fontMetrics();
    const QRectF area = layout.Area.adjusted(3, 3, -3, -3);
    std::array<QRectF, 4> boxes;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const QSizeF size(metrics.horizontalAdvance(Grouped(FQuadrants[quadrant])) + 8, metrics.height() + 2);
        const double left = quadrant % 2 == 0 ? area.left() : area.right() - size.width();
        const double top = quadrant < 2 ? area.top() : area.bottom() - size.height();
        boxes[quadrant] = QRectF(QPointF(left, top), size);
    }
    return boxes;
}

void TPlotView::PlaceLabelsOn(TPlotLayout& layout) const
{
    layout.Labels.clear();
    // FStrong's indexes only fit a layout made for the present points; with another number of
    // points they could run past the end of Screen.
    if (!ShowsLabels() || layout.Screen.size() != FRecords.size())
        return;
    const QFontMetrics metrics = fontMetrics();
    // A long protein name is cut: the label names, the data panel tells.
    const int widest = metrics.horizontalAdvance(QLatin1Char('M')) * 10;
    std::vector<QPointF> points;
    std::vector<QSizeF> sizes;
    // Points, sizes and labels are filled together in one order, since the places returned are
    // matched to the labels by index alone.
    for (int i : FStrong) {
        TPlotLabel label;
        label.Record = FRecords[i];
        label.Text = metrics.elidedText(RecordName(label.Record), Qt::ElideRight, widest);
        label.Point = layout.Screen[i];
        points.push_back(label.Point);
        sizes.emplace_back(metrics.horizontalAdvance(label.Text) + 6, metrics.height() + 2);
        layout.Labels.push_back(std::move(label));
    }
    std::vector<QRectF> blocked;
    if (ShowsMedians()) {
        const std::array<QRectF, 4> corners = QuadrantBoxes(layout);
        blocked.assign(corners.begin(), corners.end());
    }
    // Keeps boxes 5 pixels (3.5 + 1.5) clear of the other points' centres. A label without room
    // gets an empty box and stays in the list, and DrawLabels passes over it.
    const std::vector<TLabelPlace> places =
        ::PlaceLabels(points, sizes, layout.Area, NamedRadius + 1.5, blocked);
    for (size_t i = 0; i < places.size(); ++i)
        layout.Labels[i].Place = places[i];
}

// Has to run after any change to the points, spans, size or font, because hit testing reads
// FLayout as well as painting.
void TPlotView::UpdateGeometry()
{
    FLayout = Layout(size());
    InvalidateBackdrop();
}

// Only marks the pixmap as stale; paintEvent redraws it, so several changes in a row cost one
// redraw.
void TPlotView::InvalidateBackdrop()
{
    FBackdropValid = false;
    update();
}

// Finds the nearest point, listed or not, and returns its record, or -1 for none. A histogram's
// points have no height of their own, so nothing is hit there.
int TPlotView::RecordAt(QPointF pos) const
{
    if (FAxes.Kind != TPlotKind::Scatter)
        return -1;
    int best = -1;
    // Distances are compared squared, which saves a root per point: the limit is 36, and a point
    // exactly 6 pixels away still counts.
    double bestDistance = HitRadius * HitRadius;
    for (size_t i = 0; i < FLayout.Screen.size(); ++i) {
        const double dx = FLayout.Screen[i].x() - pos.x();
        const double dy = FLayout.Screen[i].y() - pos.y();
        const double distance = dx * dx + dy * dy;
        // Of two equally near points the later one wins.
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best < 0 ? -1 : FRecords[best];
}

// Returns records, listed or not, with points on the edges included. A histogram ignores the
// rectangle's height and takes the whole stretch of values between its sides.
std::vector<int> TPlotView::RecordsIn(const QRectF& rect) const
{
    std::vector<int> records;
    // The tests below need left before right and top before bottom, which a rectangle dragged
    // backwards would not give.
    const QRectF area = rect.normalized();
    if (FAxes.Kind == TPlotKind::Histogram) {
        // Pixels are turned into shown units once, so the records can be compared by value,
        // independent of the bins.
        const double low = FLayout.Map.X.ShownAt(area.left());
        const double high = FLayout.Map.X.ShownAt(area.right());
        for (size_t i = 0; i < FRecords.size(); ++i) {
            if (FShownX[i] >= low && FShownX[i] <= high)
                records.push_back(FRecords[i]);
        }
        return records;
    }
    for (size_t i = 0; i < FLayout.Screen.size(); ++i) {
        const QPointF& p = FLayout.Screen[i];
        if (p.x() >= area.left() && p.x() <= area.right() && p.y() >= area.top() && p.y() <= area.bottom())
            records.push_back(FRecords[i]);
    }
    return records;
}

// Accepts any record number and leaves pos untouched when it returns false: for a record out of
// range, without a point, or with a layout made for other points.
bool TPlotView::PointOf(int record, QPointF& pos) const
{
    if (record < 0 || record >= static_cast<int>(FIndexOfRecord.size()) || FIndexOfRecord[record] < 0 ||
        FLayout.Screen.size() != FRecords.size())
        return false;
    pos = FLayout.Screen[FIndexOfRecord[record]];
    return true;
}

QString TPlotView::RecordName(int record) const
{
    if (record < 0 || record >= static_cast<int>(FDataSets.size()))
        return {};
    const TDataSet& data = FDataSets[record];
    const tArrayOfAnsiString& genes = data.TextList(dfGeneNames);
    const tArrayOfAnsiString& names = data.TextList(dfProteinNames);
    // The first gene name, else the first protein name, else the listing identifier, so a record
    // without names can still be told apart.
    return QString::fromStdU16String(AnsiToStr(!genes.empty()   ? genes[0]
                                               : !names.empty() ? names[0]
                                                                : ListingIdentifier(data)));
}

// An index out of range gives an empty text, which SetHovered uses to clear the tool tip when
// nothing is hovered.
QString TPlotView::PointText(int record) const
{
    if (record < 0 || record >= static_cast<int>(FDataSets.size()))
        return {};
    const TDataSet& data = FDataSets[record];
    // Formats the measured value itself, not its shown place, so a log axis still reads in the
    // field's own unit.
    auto valueText = [&](TDataField field) {
        const QString unit = QString::fromLatin1(MeasureUnit(field));
        return QString::fromStdString(DataFieldTitle(field)) + QStringLiteral(" ") +
               PlotNumber(MeasureValue(data, field)) +
               (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit);
    };
    QString text = RecordName(record) + QStringLiteral(": ") + valueText(FAxes.X().Field);
    if (FAxes.Kind == TPlotKind::Scatter)
        text += QStringLiteral(", ") + valueText(FAxes.ScatterY.Field);
    return text;
}

// --- Painting -----------------------------------------------------------------------------

void TPlotView::paintEvent(QPaintEvent* /*event*/)
{
    const qreal ratio = devicePixelRatioF();
    // The comparison is in device pixels, so the backdrop is also redrawn when the window moves to
    // a screen with another pixel ratio.
    if (!FBackdropValid || FBackdrop.size() != size() * ratio) {
        FBackdrop = QPixmap(size() * ratio);
        // Set before painting starts, so the drawing code works in the same logical coordinates as
        // on the widget.
        FBackdrop.setDevicePixelRatio(ratio);
        QPainter backdrop(&FBackdrop);
        DrawBackdrop(backdrop, TPlotDrawing::Screen, FLayout);
        FBackdropValid = true;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, FBackdrop);
    // Drawn anew at each repaint, so moving the hover ring or the rubber band costs no redraw of
    // the whole cloud.
    DrawForeground(painter, TPlotDrawing::Screen, FLayout);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPointF pos;
    if (FHovered >= 0 && PointOf(FHovered, pos)) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1.5));
        painter.drawEllipse(pos, 5.0, 5.0);
    }
    // The keyboard's point: a ring twice as strong as the mouse's.
    if (FCursor >= 0 && PointOf(FCursor, pos)) {
        painter.setPen(QPen(palette().color(QPalette::Text), 2.5));
        if (FAxes.Kind == TPlotKind::Scatter) {
            painter.drawEllipse(pos, 6.0, 6.0);
        } else {
            // A histogram's points all lie on the base line, where a ring would say little, so a
            // dashed line over the full height marks the value.
            painter.setPen(QPen(palette().color(QPalette::Text), 1.5, Qt::DashLine));
            painter.drawLine(QPointF(pos.x(), FLayout.Area.top()), QPointF(pos.x(), FLayout.Area.bottom()));
        }
    }
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        // A one-pixel outline reaches one pixel beyond the rectangle's size, so without the -1 its
        // right and bottom sides would fall outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (FDragging) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlpha(40);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        painter.setBrush(fill);
        painter.drawRect(FRubber);
    }
}

// Paints straight to the given painter, past the cached pixmap and without the hover ring,
// keyboard cursor, focus frame and rubber band.
void TPlotView::Render(QPainter& painter, TPlotDrawing drawing) const
{
    DrawBackdrop(painter, drawing, FLayout);
    DrawForeground(painter, drawing, FLayout);
}

void TPlotView::Render(QPainter& painter, TPlotDrawing drawing, QSize size) const
{
    if (size == FLayout.Size)
        return Render(painter, drawing);
    // Fonts, dots and pen widths keep their size, so a larger export gives the points and labels
    // more room instead of magnifying the picture.
    const TPlotLayout layout = Layout(size);
    DrawBackdrop(painter, drawing, layout);
    DrawForeground(painter, drawing, layout);
}

void TPlotView::DrawBackdrop(QPainter& painter, TPlotDrawing drawing, const TPlotLayout& layout) const
{
    painter.fillRect(QRect(QPoint(0, 0), layout.Size), palette().color(QPalette::Base));
    DrawAxes(painter, layout);
    if (FAxes.Kind == TPlotKind::Histogram) {
        DrawLegend(painter, layout);
        DrawBars(painter, layout, FShareAll, false, Faint(palette()));
        return;
    }
    // DrawPoints takes point indexes, so the whole cloud is passed as 0, 1, 2 and so on.
    std::vector<int> all(FRecords.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    DrawPoints(painter, drawing, layout, all, Faint(palette()), FaintRadius);
}

void TPlotView::DrawForeground(QPainter& painter, TPlotDrawing drawing, const TPlotLayout& layout) const
{
    const QColor strong = StrongColor(palette());
    // Turns the marked record into a point index, which is -1 when the record has no place on the
    // present axes and no mark can be drawn.
    const int marked =
        FMarked >= 0 && FMarked < static_cast<int>(FIndexOfRecord.size()) ? FIndexOfRecord[FMarked] : -1;
    painter.setRenderHint(QPainter::Antialiasing);
    if (FAxes.Kind == TPlotKind::Histogram) {
        DrawBars(painter, layout, FShareListed, true, strong);
        if (ShowsMedians())
            DrawMedians(painter, layout);
        if (marked >= 0) {
            const QRectF area = layout.Area;
            const double x = layout.Map.X.PixelOf(FShownX[marked]);
            painter.setPen(QPen(MarkColor, 2.5));
            painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        }
        return;
    }
    // The lines go under the listed points, the names over them.
    if (ShowsMedians())
        DrawMedians(painter, layout);
    if (ShowsFitLine())
        DrawFitLine(painter, layout);
    if (ShowsLabels()) {
        // The outline in the background colour separates dots that touch. These few are drawn
        // directly, as the stamped images have no outline.
        painter.setPen(QPen(palette().color(QPalette::Base), 1));
        painter.setBrush(strong);
        for (int i : FStrong)
            painter.drawEllipse(layout.Screen[i], NamedRadius, NamedRadius);
    } else {
        DrawPoints(painter, drawing, layout, FStrong, strong, StrongRadius);
    }
    DrawLabels(painter, layout);
    // Drawn last, so that neither points nor labels cover the marked record.
    if (marked >= 0) {
        const QPointF pos = layout.Screen[marked];
        painter.setPen(QPen(MarkColor, 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(pos, MarkRadius, MarkRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(MarkColor);
        painter.drawEllipse(pos, 3.0, 3.0);
    }
}

void TPlotView::DrawPoints(QPainter& painter, TPlotDrawing drawing, const TPlotLayout& layout,
                           const std::vector<int>& indexes, const QColor& color, double radius) const
{
    // Real ellipses keep a vector drawing sharp at any scale, where stamped images would stay
    // bitmaps.
    if (drawing == TPlotDrawing::Vector) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (int i : indexes)
            painter.drawEllipse(layout.Screen[i], radius, radius);
        return;
    }
    // One small image stamped per point: far cheaper than a filled path each.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Tells the two sets apart by address, not content: only FStrong itself uses the strong dot's
    // cache, and a copy of it would go to the faint one.
    const bool faint = &indexes != &FStrong;
    QImage& dot = faint ? FFaintDot : FStrongDot;
    QColor& dotColor = faint ? FFaintDotColor : FStrongDotColor;
    // The radius is not compared, which works because each cache is used with one fixed radius.
    // Drawing either set with a second radius would need it in this test.
    if (dot.isNull() || dot.devicePixelRatio() != ratio || dotColor != color) {
        dot = Dot(radius, color, ratio);
        dotColor = color;
    }
    // Half of the image's side of 2 * radius + 1, so the dot's centre falls on the point: for
    // radius 2 the image starts 2.5 pixels up and to the left.
    const double offset = radius + 0.5;
    for (int i : indexes)
        painter.drawImage(QPointF(layout.Screen[i].x() - offset, layout.Screen[i].y() - offset), dot);
}

// Expects one height per bin of FBins, in percent. The left and right halves are drawn by separate
// calls, so all records and the listed ones stand side by side in a bin.
void TPlotView::DrawBars(QPainter& painter, const TPlotLayout& layout, const std::vector<double>& heights,
                         bool rightHalf, const QColor& color) const
{
    // All records' share in the left half of each bin, the listed records' in the right.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int bin = 0; bin < static_cast<int>(heights.size()); ++bin) {
        if (heights[bin] <= 0)
            continue;
        const double left = layout.Map.X.PixelOf(FBins.LeftEdge(bin));
        const double right = layout.Map.X.PixelOf(FBins.LeftEdge(bin + 1));
        const double middle = (left + right) / 2;
        const double top = layout.Map.Y.PixelOf(heights[bin]);
        // Half a pixel is left free on the bin's outer side only. A bin from pixel 100 to 110 gets
        // bars from 100.5 to 105 and from 105 to 109.5, so its pair touches and neighbouring bins
        // do not.
        const QPointF from(rightHalf ? middle : left + 0.5, top);
        const QPointF to(rightHalf ? right - 0.5 : middle, layout.Map.Y.PixelOf(0));
        painter.drawRect(QRectF(from, to));
    }
}

void TPlotView::DrawLegend(QPainter& painter, const TPlotLayout& layout) const
{
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const struct {
        QColor Color;
        QString Text;
    } entries[] = {
        {Faint(palette()), QStringLiteral("all ") + Records(FRecords.size())},
        {StrongColor(palette()), QStringLiteral("listed: ") + Records(FStrong.size())},
    };
    const double swatch = line * 0.7;
    double x = layout.Area.right();
    const double y = layout.Area.top() - line - 4;
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Laid out from the frame's right edge leftwards, so the last entry is placed first. Each step
    // moves x left past the text, the swatch with its gap, and one line height between entries.
    for (int i = 1; i >= 0; --i) {
        const double width = metrics.horizontalAdvance(entries[i].Text);
        x -= width;
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRectF(x, y, width, line), Qt::AlignLeft | Qt::AlignVCenter, entries[i].Text);
        x -= swatch + 4;
        painter.setPen(Qt::NoPen);
        painter.setBrush(entries[i].Color);
        painter.drawRect(QRectF(x, y + (line - swatch) / 2, swatch, swatch));
        x -= line;
    }
}

void TPlotView::DrawMedians(QPainter& painter, const TPlotLayout& layout) const
{
    const QRectF area = layout.Area;
    QColor color = palette().color(QPalette::Text);
    color.setAlpha(170);
    painter.save();
    // Keeps the lines inside the frame; save and restore stop the clip from reaching whatever is
    // drawn next.
    painter.setClipRect(area);
    painter.setPen(QPen(color, 1.2, Qt::DashLine));
    const double x = layout.Map.X.PixelOf(FMedianX);
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    // A histogram has no upward median, so it gets only the upright line.
    if (!std::isnan(FMedianY)) {
        const double y = layout.Map.Y.PixelOf(FMedianY);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    painter.restore();
    if (FAxes.Kind != TPlotKind::Scatter)
        return;
    const std::array<QRectF, 4> boxes = QuadrantBoxes(layout);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        QColor fill = palette().color(QPalette::Base);
        // A nearly opaque ground keeps the count readable over the faint points.
        fill.setAlpha(210);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRect(boxes[quadrant]);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(boxes[quadrant], Qt::AlignCenter, Grouped(FQuadrants[quadrant]));
    }
}

// The line is straight in shown units, on log axes too, so its two ends across the span are
// enough. It may leave the frame at the top or bottom, hence the clip. Call it only when the fit
// has a line, as ShowsFitLine checks.
void TPlotView::DrawFitLine(QPainter& painter, const TPlotLayout& layout) const
{
    painter.save();
    painter.setClipRect(layout.Area);
    painter.setPen(QPen(FitColor, 2));
    painter.drawLine(layout.Map.PixelOf(FSpanX.Low, FFit.At(FSpanX.Low)),
                     layout.Map.PixelOf(FSpanX.High, FFit.At(FSpanX.High)));
    painter.restore();
}

void TPlotView::DrawLabels(QPainter& painter, const TPlotLayout& layout) const
{
    QColor fill = palette().color(QPalette::Base);
    fill.setAlpha(215);
    QColor edge = palette().color(QPalette::Text);
    edge.setAlpha(90);
    // A moved label's line must be seen over the cloud, or the label seems to name another point.
    QColor leader = palette().color(QPalette::Text);
    leader.setAlpha(200);
    painter.setFont(font());
    // The lines first, so that no line crosses a label drawn before it.
    painter.setPen(QPen(leader, 1.2));
    for (const TPlotLabel& label : layout.Labels) {
        if (!label.Place.Placed() || !label.Place.Leader)
            continue;
        const QRectF& box = label.Place.Box;
        // Clamping the point to the box gives the box's nearest spot: a point left of the box
        // meets its left edge, and a point level with it keeps its own height.
        const QPointF nearest(std::clamp(label.Point.x(), box.left(), box.right()),
                              std::clamp(label.Point.y(), box.top(), box.bottom()));
        // From the dot's edge, leaving the dot whole.
        const QPointF way = nearest - label.Point;
        const double length = std::hypot(way.x(), way.y());
        // Leaves out lines too short to see and also prevents a division by zero when the point
        // lies within its box. With the box 30 right and 40 down, length is 50 and the line starts
        // 2.1 right and 2.8 down, 3.5 pixels from the centre.
        if (length > NamedRadius + 1)
            painter.drawLine(label.Point + way * (NamedRadius / length), nearest);
    }
    for (const TPlotLabel& label : layout.Labels) {
        if (!label.Place.Placed())
            continue;
        const QRectF& box = label.Place.Box;
        painter.setPen(QPen(edge, 0.8));
        painter.setBrush(fill);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(box, Qt::AlignCenter, label.Text);
    }
}

void TPlotView::DrawAxes(QPainter& painter, const TPlotLayout& layout) const
{
    const QRectF area = layout.Area;
    const TPlotMap& map = layout.Map;
    const QColor text = palette().color(QPalette::Text);
    QColor grid = text;
    grid.setAlpha(40);
    const QFontMetrics metrics = fontMetrics();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font());

    const int line = metrics.height();
    const bool scatter = FAxes.Kind == TPlotKind::Scatter;
    const TAxisScale xScale = FAxes.X().Scale;
    const TAxisScale yScale = scatter ? FAxes.ScatterY.Scale : TAxisScale::Linear;
    // About one tick per 90 pixels across and per 60 upwards, but at least two: a frame 720 pixels
    // wide asks for 8.
    const int xCount = std::max(2, static_cast<int>(area.width()) / 90);
    const int yCount = std::max(2, static_cast<int>(area.height()) / 60);
    // Both log axes write their decades alike.
    const bool powers = (xScale == TAxisScale::Log && LogLabelsFor(FSpanX, xCount) == TLogLabels::Powers) ||
                        (yScale == TAxisScale::Log && LogLabelsFor(FSpanY, yCount) == TLogLabels::Powers);
    const TLogLabels logLabels = powers ? TLogLabels::Powers : TLogLabels::Digits;
    for (const TAxisTick& tick : AxisTicks(FSpanX, xScale, xCount, logLabels)) {
        const double x = map.X.PixelOf(tick.Shown);
        painter.setPen(grid);
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(text);
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
        const double labelWidth = metrics.horizontalAdvance(tick.Label);
        // Two spare pixels on each side keep rounding from cutting the centred text.
        painter.drawText(QRectF(x - labelWidth / 2 - 2, area.bottom() + 5, labelWidth + 4, line),
                         Qt::AlignCenter, tick.Label);
    }
    for (const TAxisTick& tick : AxisTicks(FSpanY, yScale, yCount, logLabels)) {
        const double y = map.Y.PixelOf(tick.Shown);
        painter.setPen(grid);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(text);
        painter.drawLine(QPointF(area.left() - 4, y), QPointF(area.left(), y));
        // Ends 6 pixels left of the frame, clear of the 4-pixel tick mark, and right-aligned so
        // that the digits line up.
        painter.drawText(QRectF(0, y - line / 2.0, area.left() - 6, line), Qt::AlignRight | Qt::AlignVCenter,
                         tick.Label);
    }
    painter.setPen(text);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);

    // A narrow or short plot shows as much of each title as fits.
    const QString xTitle =
        metrics.elidedText(Title(FAxes.X().Field), Qt::ElideRight, static_cast<int>(area.width()));
    const QString yTitle =
        metrics.elidedText(scatter ? Title(FAxes.ScatterY.Field) : QStringLiteral("Share of records (%)"),
                           Qt::ElideRight, static_cast<int>(area.height()));
    painter.drawText(QRectF(area.left(), area.bottom() + line + 8, area.width(), line), Qt::AlignCenter,
                     xTitle);
    painter.save();
    // After the turn, x runs up the widget and y to the right. The rectangle is therefore centred
    // on the origin along the frame's height, and its thickness of one line fits the left margin
    // set in MeasurePlotRect.
    painter.translate(line * 0.2, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-area.height() / 2, 0, area.height(), line), Qt::AlignCenter, yTitle);
    painter.restore();
}

// --- Events -----------------------------------------------------------------------------

void TPlotView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateGeometry();
}

void TPlotView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new font changes the margins and label sizes, and a new palette the backdrop's colours, so
    // the layout and the pixmap are both renewed.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange) {
        FFaintDot = QImage();
        FStrongDot = QImage();
        UpdateGeometry();
    }
}

void TPlotView::SetHovered(int record)
{
    // Mouse moves arrive in great number; the signal and the repaint follow only when the record
    // changes. A record of -1 clears the ring and sends an empty text.
    if (record == FHovered)
        return;
    FHovered = record;
    const QString text = PointText(record);
    setToolTip(text);
    emit RecordHovered(record, text);
    update();
}

void TPlotView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Arrows held with Ctrl, Shift or Alt go on to the base class, so they remain usable as
        // shortcuts. The keypad flag is ignored because it only tells where the key sits.
        if (event->modifiers() & ~Qt::KeypadModifier)
            break;
        StepCursor(event->key());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Without a cursor there is nothing to select, and the key is passed on like any other.
        if (FCursor >= 0) {
            emit RecordClicked(FCursor);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void TPlotView::StepCursor(int key)
{
    // The listed points from left to right; equal x from the bottom up.
    std::vector<int> order = FStrong;
    // The point index settles full ties, so equal points are passed in the same order at each step
    // and none is skipped. In a histogram y is equal throughout, and x and the index decide.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return FShownX[a] != FShownX[b]   ? FShownX[a] < FShownX[b]
               : FShownY[a] != FShownY[b] ? FShownY[a] < FShownY[b]
                                          : a < b;
    });
    if (order.empty())
        return;
    // The cursor is a record, while order holds point indexes, hence the way through
    // FIndexOfRecord. SetListed and RebuildPoints drop a cursor that has lost its point or its
    // listing.
    const auto at =
        FCursor >= 0 ? std::find(order.begin(), order.end(), FIndexOfRecord[FCursor]) : order.end();
    // Without a cursor, Right and Home start at the first point, Left and End at the last. From
    // the third of five points (index 2) Right goes to 3 and Left to 1; at either end the cursor
    // stays.
    int place = 0;
    if (key == Qt::Key_End)
        place = static_cast<int>(order.size()) - 1;
    else if (key != Qt::Key_Home && at != order.end())
        place = std::clamp(static_cast<int>(at - order.begin()) + (key == Qt::Key_Right ? 1 : -1), 0,
                           static_cast<int>(order.size()) - 1);
    else if (key == Qt::Key_Left)
        place = static_cast<int>(order.size()) - 1;
    SetCursor(FRecords[order[place]], QStringLiteral("Point %1 of %2 from the left; Enter selects it")
                                          .arg(Grouped(place + 1), Grouped(static_cast<int>(order.size()))));
}

void TPlotView::SetCursor(int record, const QString& where)
{
    // The resting texts are saved only on the first step; saving them later would store a point's
    // text in their place.
    if (FCursor < 0) {
        FRestName = accessibleName();
        FRestDescription = accessibleDescription();
    }
    FCursor = record;
    // The description first: a screen reader hearing of the new name reads both.
    setAccessibleDescription(where);
    const QString text = PointText(record);
    // The new name is what a screen reader reads of the focused plot; setting it sends the
    // name-change event.
    if (text != accessibleName()) {
        setAccessibleName(text);
        emit CursorAnnounced(text);
    }
    // Uses the same signal as the mouse, so listeners show the keyboard's point as they show a
    // hovered one.
    emit RecordHovered(record, text);
    update();
}

// Gives the plot back the name and description it had before the first step. It asks for no
// repaint; its callers do that after it.
void TPlotView::DropCursor()
{
    if (FCursor < 0)
        return;
    FCursor = -1;
    setAccessibleName(FRestName);
    setAccessibleDescription(FRestDescription);
}

void TPlotView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TPlotView::focusOutEvent(QFocusEvent* event)
{
    // The cursor is kept when the focus leaves, so the arrows later go on from the same point.
    QWidget::focusOutEvent(event);
    update();
}

void TPlotView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press decides nothing yet: whether it was a click or a drag is known at the release.
    FPressed = true;
    FDragging = false;
    FPressPos = event->position().toPoint();
}

void TPlotView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (FPressed && (event->buttons() & Qt::LeftButton)) {
        // Small movements below the platform's drag distance still count as a click. Once past it,
        // the drag goes on even if the mouse returns to its start.
        if (!FDragging && (pos - FPressPos).manhattanLength() >= QApplication::startDragDistance())
            FDragging = true;
        if (FDragging) {
            FRubber = QRect(FPressPos, pos).normalized();
            update();
        }
        // No hovering while the button is held, so the tool tip does not change under a drag.
        return;
    }
    if (FAxes.Kind == TPlotKind::Scatter) {
        SetHovered(RecordAt(event->position()));
        return;
    }
    // Over a histogram: the bin under the mouse.
    const QRectF area = FLayout.Area;
    // BinOf puts places beyond the span into the first or last bin, so outside the frame the text
    // would describe a bin the mouse is not over.
    if (!area.contains(event->position()) || FRecords.empty()) {
        setToolTip(QString());
        emit RecordHovered(-1, QString());
        return;
    }
    const int bin = FBins.BinOf(FLayout.Map.X.ShownAt(pos.x()));
    const TPlotAxis& across = FAxes.X();
    // Bin edges are in shown units and are turned back into values for the text. The texts go in
    // with one arg call, so a percent sign inside one is not taken for a place marker.
    const QString text =
        QStringLiteral("%1 %2 to %3: %4 (%5 %), %6 listed (%7 %)")
            .arg(QString::fromStdString(DataFieldTitle(across.Field)),
                 PlotNumber(ValueOf(FBins.LeftEdge(bin), across.Scale)),
                 PlotNumber(ValueOf(FBins.LeftEdge(bin + 1), across.Scale)),
                 Records(static_cast<std::size_t>(FBinsAll[bin])), PlotNumber(FShareAll[bin]),
                 Grouped(FBinsListed[bin]), PlotNumber(FShareListed[bin]));
    setToolTip(text);
    emit RecordHovered(-1, text);
}

void TPlotView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !FPressed)
        return QWidget::mouseReleaseEvent(event);
    FPressed = false;
    if (FDragging) {
        // Ended before the signal, so that a slot which repaints the plot at once finds no rubber
        // band.
        FDragging = false;
        const QRect rubber = FRubber;
        update();
        emit RecordsDragged(RecordsIn(rubber));
        return;
    }
    // Gives -1 over empty ground and for any histogram, so such clicks send no signal.
    const int record = RecordAt(event->position());
    if (record >= 0)
        emit RecordClicked(record);
}

void TPlotView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // The mouse sends no more moves once outside, so the ring and the hover text must be cleared
    // here.
    if (FAxes.Kind == TPlotKind::Scatter)
        SetHovered(-1);
}
