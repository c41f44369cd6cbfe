#include "app/PlotView.h"

#include "data/IdListQuery.h"
#include "text/kpBasic.h"

#include <QApplication>
#include <QEvent>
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
constexpr double MarkRadius = 7.0;
constexpr double HitRadius = 6.0;
// The marked record stands out in any palette.
const QColor MarkColor(232, 72, 0);

QString Title(TDataField field)
{
    return QString::fromStdString(MeasureTitle(field));
}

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
    dot.setDevicePixelRatio(ratio);
    return dot;
}

QColor Faint(const QPalette& palette)
{
    QColor color = palette.color(QPalette::Text);
    color.setAlpha(70);
    return color;
}

} // namespace

TPlotView::TPlotView(const TDataSets& dataSets, QWidget* parent) : QWidget(parent), FDataSets(dataSets)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 200);
    setCursor(Qt::CrossCursor);
}

void TPlotView::SetAxes(const TPlotAxes& axes)
{
    FAxes = axes;
    RebuildPoints();
}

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
    } else {
        // Bins over the values themselves; the y axis counts records.
        FSpanX = ValueSpan(FShownX);
        FBins = THistogramBins{FSpanX, BinCount};
        FBinsAll = FBins.Counts(FShownX);
        FSpanY = CountSpan(FBinsAll);
    }
    if (FIsListed.size() != FDataSets.size())
        FIsListed.assign(FDataSets.size(), 1);
    PickListedPoints();
    FHovered = -1;
    UpdateGeometry();
}

void TPlotView::SetListed(const tInt32s& itemIndexes)
{
    // The records arrive after the panel is made.
    if (FIndexOfRecord.size() != FDataSets.size())
        RebuildPoints();
    FIsListed.assign(FDataSets.size(), 0);
    for (int record : itemIndexes)
        FIsListed[record] = 1;
    PickListedPoints();
    update();
}

void TPlotView::PickListedPoints()
{
    FStrong.clear();
    for (int i = 0; i < static_cast<int>(FRecords.size()); ++i) {
        if (FIsListed[FRecords[i]])
            FStrong.push_back(i);
    }
    if (FAxes.Kind == TPlotKind::Histogram)
        FBinsListed = FBins.Counts(FShownX, FStrong);
    else
        FBinsListed.clear();
}

void TPlotView::SetMarkedRecord(int record)
{
    if (record == FMarked)
        return;
    FMarked = record;
    update();
}

QRectF TPlotView::PlotRect() const
{
    return FArea;
}

QRectF TPlotView::MeasurePlotRect() const
{
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const double left = line * 1.5 + metrics.horizontalAdvance(QStringLiteral("100,000")) + 6;
    const double bottom = line * 2.5 + 6;
    const double top = line * 0.5 + 4;
    const double right = metrics.horizontalAdvance(QStringLiteral("10,000")) / 2.0 + 4;
    return QRectF(left, top, std::max(10.0, width() - left - right), std::max(10.0, height() - top - bottom));
}

void TPlotView::UpdateGeometry()
{
    FArea = MeasurePlotRect();
    FMap = TPlotMap(FSpanX, FSpanY, FArea);
    FScreen.resize(FRecords.size());
    for (size_t i = 0; i < FRecords.size(); ++i)
        FScreen[i] = FMap.PixelOf(FShownX[i], FShownY[i]);
    InvalidateBackdrop();
}

void TPlotView::InvalidateBackdrop()
{
    FBackdropValid = false;
    update();
}

int TPlotView::RecordAt(QPointF pos) const
{
    if (FAxes.Kind != TPlotKind::Scatter)
        return -1;
    int best = -1;
    double bestDistance = HitRadius * HitRadius;
    for (size_t i = 0; i < FScreen.size(); ++i) {
        const double dx = FScreen[i].x() - pos.x();
        const double dy = FScreen[i].y() - pos.y();
        const double distance = dx * dx + dy * dy;
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best < 0 ? -1 : FRecords[best];
}

std::vector<int> TPlotView::RecordsIn(const QRectF& rect) const
{
    std::vector<int> records;
    const QRectF area = rect.normalized();
    if (FAxes.Kind == TPlotKind::Histogram) {
        const double low = FMap.X.ShownAt(area.left());
        const double high = FMap.X.ShownAt(area.right());
        for (size_t i = 0; i < FRecords.size(); ++i) {
            if (FShownX[i] >= low && FShownX[i] <= high)
                records.push_back(FRecords[i]);
        }
        return records;
    }
    for (size_t i = 0; i < FScreen.size(); ++i) {
        const QPointF& p = FScreen[i];
        if (p.x() >= area.left() && p.x() <= area.right() && p.y() >= area.top() && p.y() <= area.bottom())
            records.push_back(FRecords[i]);
    }
    return records;
}

bool TPlotView::PointOf(int record, QPointF& pos) const
{
    if (record < 0 || record >= static_cast<int>(FIndexOfRecord.size()) || FIndexOfRecord[record] < 0)
        return false;
    pos = FScreen[FIndexOfRecord[record]];
    return true;
}

QString TPlotView::PointText(int record) const
{
    if (record < 0 || record >= static_cast<int>(FDataSets.size()))
        return {};
    const TDataSet& data = FDataSets[record];
    const tArrayOfAnsiString& genes = data.TextList(dfGeneNames);
    const tArrayOfAnsiString& names = data.TextList(dfProteinNames);
    const QString name = QString::fromStdU16String(AnsiToStr(!genes.empty()   ? genes[0]
                                                             : !names.empty() ? names[0]
                                                                              : ListingIdentifier(data)));
    auto valueText = [&](TDataField field) {
        const QString unit = QString::fromLatin1(MeasureUnit(field));
        return QString::fromStdString(DataFieldTitle(field)) + QStringLiteral(" ") +
               PlotNumber(MeasureValue(data, field)) +
               (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit);
    };
    QString text = name + QStringLiteral(": ") + valueText(FAxes.X().Field);
    if (FAxes.Kind == TPlotKind::Scatter)
        text += QStringLiteral(", ") + valueText(FAxes.ScatterY.Field);
    return text;
}

// --- Painting -----------------------------------------------------------------------------

void TPlotView::paintEvent(QPaintEvent* /*event*/)
{
    const qreal ratio = devicePixelRatioF();
    if (!FBackdropValid || FBackdrop.size() != size() * ratio) {
        FBackdrop = QPixmap(size() * ratio);
        FBackdrop.setDevicePixelRatio(ratio);
        QPainter backdrop(&FBackdrop);
        DrawBackdrop(backdrop, TPlotDrawing::Screen);
        FBackdropValid = true;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, FBackdrop);
    DrawForeground(painter, TPlotDrawing::Screen);
    if (FHovered >= 0) {
        QPointF pos;
        if (PointOf(FHovered, pos)) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(palette().color(QPalette::Text), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(pos, 5.0, 5.0);
        }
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

void TPlotView::Render(QPainter& painter, TPlotDrawing drawing) const
{
    DrawBackdrop(painter, drawing);
    DrawForeground(painter, drawing);
}

void TPlotView::DrawBackdrop(QPainter& painter, TPlotDrawing drawing) const
{
    painter.fillRect(QRect(QPoint(0, 0), size()), palette().color(QPalette::Base));
    DrawAxes(painter);
    if (FAxes.Kind == TPlotKind::Histogram) {
        DrawBars(painter, FBinsAll, Faint(palette()));
        return;
    }
    std::vector<int> all(FRecords.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    DrawPoints(painter, drawing, all, Faint(palette()), FaintRadius);
}

void TPlotView::DrawForeground(QPainter& painter, TPlotDrawing drawing) const
{
    const QColor strong = palette().color(QPalette::Highlight);
    const int marked =
        FMarked >= 0 && FMarked < static_cast<int>(FIndexOfRecord.size()) ? FIndexOfRecord[FMarked] : -1;
    painter.setRenderHint(QPainter::Antialiasing);
    if (FAxes.Kind == TPlotKind::Histogram) {
        DrawBars(painter, FBinsListed, strong);
        if (marked >= 0) {
            const QRectF area = PlotRect();
            const double x = FMap.X.PixelOf(FShownX[marked]);
            painter.setPen(QPen(MarkColor, 2.5));
            painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        }
        return;
    }
    DrawPoints(painter, drawing, FStrong, strong, StrongRadius);
    if (marked >= 0) {
        const QPointF pos = FScreen[marked];
        painter.setPen(QPen(MarkColor, 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(pos, MarkRadius, MarkRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(MarkColor);
        painter.drawEllipse(pos, 3.0, 3.0);
    }
}

void TPlotView::DrawPoints(QPainter& painter, TPlotDrawing drawing, const std::vector<int>& indexes,
                           const QColor& color, double radius) const
{
    if (drawing == TPlotDrawing::Vector) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (int i : indexes)
            painter.drawEllipse(FScreen[i], radius, radius);
        return;
    }
    // One small image stamped per point: far cheaper than a filled path each.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const bool faint = &indexes != &FStrong;
    QImage& dot = faint ? FFaintDot : FStrongDot;
    QColor& dotColor = faint ? FFaintDotColor : FStrongDotColor;
    if (dot.isNull() || dot.devicePixelRatio() != ratio || dotColor != color) {
        dot = Dot(radius, color, ratio);
        dotColor = color;
    }
    const double offset = radius + 0.5;
    for (int i : indexes)
        painter.drawImage(QPointF(FScreen[i].x() - offset, FScreen[i].y() - offset), dot);
}

void TPlotView::DrawBars(QPainter& painter, const std::vector<int>& counts, const QColor& color) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int bin = 0; bin < static_cast<int>(counts.size()); ++bin) {
        if (counts[bin] == 0)
            continue;
        const double left = FMap.X.PixelOf(FBins.LeftEdge(bin));
        const double right = FMap.X.PixelOf(FBins.LeftEdge(bin + 1));
        const double top = FMap.Y.PixelOf(counts[bin]);
        painter.drawRect(QRectF(QPointF(left + 0.5, top), QPointF(right - 0.5, FMap.Y.PixelOf(0))));
    }
}

void TPlotView::DrawAxes(QPainter& painter) const
{
    const QRectF area = PlotRect();
    const QColor text = palette().color(QPalette::Text);
    QColor grid = text;
    grid.setAlpha(40);
    const QFontMetrics metrics = fontMetrics();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font());

    const int line = metrics.height();
    const bool scatter = FAxes.Kind == TPlotKind::Scatter;
    const TAxisScale yScale = scatter ? FAxes.ScatterY.Scale : TAxisScale::Linear;
    for (const TAxisTick& tick :
         AxisTicks(FSpanX, FAxes.X().Scale, std::max(2, static_cast<int>(area.width()) / 90))) {
        const double x = FMap.X.PixelOf(tick.Shown);
        painter.setPen(grid);
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(text);
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
        const double labelWidth = metrics.horizontalAdvance(tick.Label);
        painter.drawText(QRectF(x - labelWidth / 2 - 2, area.bottom() + 5, labelWidth + 4, line),
                         Qt::AlignCenter, tick.Label);
    }
    for (const TAxisTick& tick :
         AxisTicks(FSpanY, yScale, std::max(2, static_cast<int>(area.height()) / 60))) {
        const double y = FMap.Y.PixelOf(tick.Shown);
        painter.setPen(grid);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(text);
        painter.drawLine(QPointF(area.left() - 4, y), QPointF(area.left(), y));
        painter.drawText(QRectF(0, y - line / 2.0, area.left() - 6, line), Qt::AlignRight | Qt::AlignVCenter,
                         tick.Label);
    }
    painter.setPen(text);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);

    const QString xTitle = Title(FAxes.X().Field);
    // A short plot shows as much of the title as fits.
    const QString yTitle =
        metrics.elidedText(scatter ? Title(FAxes.ScatterY.Field) : QStringLiteral("Records"), Qt::ElideRight,
                           static_cast<int>(area.height()));
    painter.drawText(QRectF(area.left(), area.bottom() + line + 8, area.width(), line), Qt::AlignCenter,
                     xTitle);
    painter.save();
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
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange) {
        FFaintDot = QImage();
        FStrongDot = QImage();
        UpdateGeometry();
    }
}

void TPlotView::SetHovered(int record)
{
    if (record == FHovered)
        return;
    FHovered = record;
    const QString text = PointText(record);
    setToolTip(text);
    emit RecordHovered(record, text);
    update();
}

void TPlotView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    FPressed = true;
    FDragging = false;
    FPressPos = event->position().toPoint();
}

void TPlotView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (FPressed && (event->buttons() & Qt::LeftButton)) {
        if (!FDragging && (pos - FPressPos).manhattanLength() >= QApplication::startDragDistance())
            FDragging = true;
        if (FDragging) {
            FRubber = QRect(FPressPos, pos).normalized();
            update();
        }
        return;
    }
    if (FAxes.Kind == TPlotKind::Scatter) {
        SetHovered(RecordAt(event->position()));
        return;
    }
    // Over a histogram: the bin under the mouse.
    const QRectF area = PlotRect();
    if (!area.contains(event->position()) || FRecords.empty()) {
        setToolTip(QString());
        emit RecordHovered(-1, QString());
        return;
    }
    const int bin = FBins.BinOf(FMap.X.ShownAt(pos.x()));
    const TPlotAxis& across = FAxes.X();
    const QString text = QStringLiteral("%1 %2 to %3: %4 records, %5 listed")
                             .arg(QString::fromStdString(DataFieldTitle(across.Field)),
                                  PlotNumber(ValueOf(FBins.LeftEdge(bin), across.Scale)),
                                  PlotNumber(ValueOf(FBins.LeftEdge(bin + 1), across.Scale)),
                                  QString::number(FBinsAll[bin]), QString::number(FBinsListed[bin]));
    setToolTip(text);
    emit RecordHovered(-1, text);
}

void TPlotView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !FPressed)
        return QWidget::mouseReleaseEvent(event);
    FPressed = false;
    if (FDragging) {
        FDragging = false;
        const QRect rubber = FRubber;
        update();
        emit RecordsDragged(RecordsIn(rubber));
        return;
    }
    const int record = RecordAt(event->position());
    if (record >= 0)
        emit RecordClicked(record);
}

void TPlotView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (FAxes.Kind == TPlotKind::Scatter)
        SetHovered(-1);
}
