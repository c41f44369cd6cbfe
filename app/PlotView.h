#pragma once

#include "app/PlotScale.h"
#include "app/PlotSettings.h"
#include "data/DataSet.h"
#include "data/Statistics.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include <vector>

class QPainter;

// How a plot is drawn: on the screen its points are stamped from small images; in a vector
// file each is a circle of its own.
enum class TPlotDrawing {
    Screen,
    Vector,
};

// The plot itself, drawn with QPainter: every record with values faintly, the listed ones
// strongly, the marked one ringed. Hovering a point tells its record, a click picks it and a
// dragged rectangle picks the records inside.
class TPlotView : public QWidget
{
    Q_OBJECT

  public:
    TPlotView(const TDataSets& dataSets, QWidget* parent);

    void SetAxes(const TPlotAxes& axes);
    const TPlotAxes& Axes() const { return FAxes; }
    // The records listed now; they are drawn strongly.
    void SetListed(const tInt32s& itemIndexes);
    // The record the data panel shows; -1 for none.
    void SetMarkedRecord(int record);

    // The record whose point is nearest to pos within a few pixels; -1 for none. A histogram
    // has no points.
    int RecordAt(QPointF pos) const;
    // The records whose points lie in rect; for a histogram those whose value lies within
    // its left and right edges.
    std::vector<int> RecordsIn(const QRectF& rect) const;
    // Where a record's point is drawn; false when it has none.
    bool PointOf(int record, QPointF& pos) const;
    // "Gene: X title value unit, Y title value unit".
    QString PointText(int record) const;

    // Draws the whole plot at the view's size.
    void Render(QPainter& painter, TPlotDrawing drawing) const;

  signals:
    void RecordHovered(int record, const QString& text);
    void RecordClicked(int record);
    void RecordsDragged(const std::vector<int>& records);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void RebuildPoints();
    void UpdateGeometry();
    // The listed records' points, and their count in each bin of a histogram.
    void PickListedPoints();
    // The frame of the plot inside the axes' labels, measured when the size or font changes.
    QRectF PlotRect() const;
    QRectF MeasurePlotRect() const;
    void DrawBackdrop(QPainter& painter, TPlotDrawing drawing) const;
    void DrawForeground(QPainter& painter, TPlotDrawing drawing) const;
    void DrawAxes(QPainter& painter) const;
    void DrawPoints(QPainter& painter, TPlotDrawing drawing, const std::vector<int>& indexes,
                    const QColor& color, double radius) const;
    void DrawBars(QPainter& painter, const std::vector<int>& counts, const QColor& color) const;
    void InvalidateBackdrop();
    void SetHovered(int record);

    const TDataSets& FDataSets;
    TPlotAxes FAxes;

    // The records drawn, their values as the axes show them (logarithms on a log axis) and
    // where their points are on the screen.
    std::vector<int> FRecords;
    std::vector<double> FShownX;
    std::vector<double> FShownY;
    std::vector<QPointF> FScreen;
    std::vector<int> FIndexOfRecord; // record -> index into FRecords, -1 for not drawn
    TAxisSpan FSpanX, FSpanY;
    QRectF FArea;
    TPlotMap FMap; // the spans over FArea

    std::vector<std::uint8_t> FIsListed; // per record
    std::vector<int> FStrong;            // indexes into FRecords of the listed ones

    // The histogram's bins over FSpanX.
    THistogramBins FBins;
    std::vector<int> FBinsAll;
    std::vector<int> FBinsListed;

    int FMarked = -1;
    int FHovered = -1;

    bool FPressed = false;
    bool FDragging = false;
    QPoint FPressPos;
    QRect FRubber;

    // The faint layer, drawn again only when the axes, the size or the colours change.
    mutable QPixmap FBackdrop;
    mutable bool FBackdropValid = false;
    mutable QImage FFaintDot;
    mutable QImage FStrongDot;
    mutable QColor FFaintDotColor;
    mutable QColor FStrongDotColor;
};
