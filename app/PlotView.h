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
#include <QSize>
#include <QWidget>

#include <array>
#include <vector>

class QPainter;

// How a plot is drawn: on the screen its points are stamped from small images; in a vector
// file each is a circle of its own.
enum class TPlotDrawing {
    Screen,
    Vector,
};

// The colour of the listed records: the palette's selection colour, lightened on a dark desktop.
QColor StrongColor(const QPalette& palette);

// At most this many listed records carry their names on the plot.
inline constexpr int MaxLabelledRecords = 30;

// A listed record's name at its point.
struct TPlotLabel {
    int Record = -1;
    QString Text;
    QPointF Point;
    TLabelPlace Place;
};

// The plot laid over a size: the frame inside the axes' labels, where each drawn record's
// point is, and where the labels go. The view keeps one for itself; an export lays out its own.
struct TPlotLayout {
    QSize Size;
    QRectF Area;
    TPlotMap Map;
    std::vector<QPointF> Screen; // per drawn record
    std::vector<TPlotLabel> Labels;
};

// The plot itself, drawn with QPainter: every record with values faintly, the listed ones
// strongly, the marked one ringed, and on request the listed records' names, median lines and
// least-squares line. Hovering a point tells its record, a click picks it and a dragged
// rectangle picks the records inside. With the keyboard focus, Left and Right step through
// the listed points in x order (Home and End to the ends), each step told to screen readers;
// Enter picks the point.
class TPlotView : public QWidget
{
    Q_OBJECT

  public:
    TPlotView(const TDataSets& dataSets, QWidget* parent);

    void SetAxes(const TPlotAxes& axes);
    const TPlotAxes& Axes() const { return FAxes; }
    void SetOverlays(const TPlotOverlays& overlays);
    const TPlotOverlays& Overlays() const { return FOverlays; }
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
    // The first gene name, else the first protein name, else the identifier.
    QString RecordName(int record) const;

    // The labels as the view shows them, placed or not.
    const std::vector<TPlotLabel>& Labels() const { return FLayout.Labels; }
    // The least-squares line of the listed points as the axes show them.
    const TLineFit& Fit() const { return FFit; }
    // The listed records in each quadrant of the median lines: top left, top right, bottom
    // left, bottom right.
    const std::array<int, 4>& Quadrants() const { return FQuadrants; }
    // A histogram's bins as shares in percent of all drawn records and of the listed ones.
    const std::vector<double>& AllShares() const { return FShareAll; }
    const std::vector<double>& ListedShares() const { return FShareListed; }
    // The record the keyboard stepped to; -1 for none.
    int CursorRecord() const { return FCursor; }

    // Draws the whole plot at the view's size, or laid out anew over another size.
    void Render(QPainter& painter, TPlotDrawing drawing) const;
    void Render(QPainter& painter, TPlotDrawing drawing, QSize size) const;

  signals:
    void RecordHovered(int record, const QString& text);
    void RecordClicked(int record);
    void RecordsDragged(const std::vector<int>& records);
    // The keyboard's point moved and screen readers were told its new name.
    void CursorAnnounced(const QString& name);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void RebuildPoints();
    void UpdateGeometry();
    // The listed records' points, their count in each bin of a histogram, their medians,
    // quadrants and line.
    void PickListedPoints();
    void MeasureListed();
    TPlotLayout Layout(QSize size) const;
    void PlaceLabelsOn(TPlotLayout& layout) const;
    QRectF MeasurePlotRect(QSize size) const;
    // The corners' boxes of the quadrant counts, top left, top right, bottom left, bottom right.
    std::array<QRectF, 4> QuadrantBoxes(const TPlotLayout& layout) const;
    bool ShowsLabels() const;
    bool ShowsMedians() const;
    bool ShowsFitLine() const;

    void DrawBackdrop(QPainter& painter, TPlotDrawing drawing, const TPlotLayout& layout) const;
    void DrawForeground(QPainter& painter, TPlotDrawing drawing, const TPlotLayout& layout) const;
    void DrawAxes(QPainter& painter, const TPlotLayout& layout) const;
    void DrawLegend(QPainter& painter, const TPlotLayout& layout) const;
    void DrawPoints(QPainter& painter, TPlotDrawing drawing, const TPlotLayout& layout,
                    const std::vector<int>& indexes, const QColor& color, double radius) const;
    void DrawBars(QPainter& painter, const TPlotLayout& layout, const std::vector<double>& heights,
                  bool rightHalf, const QColor& color) const;
    void DrawMedians(QPainter& painter, const TPlotLayout& layout) const;
    void DrawFitLine(QPainter& painter, const TPlotLayout& layout) const;
    void DrawLabels(QPainter& painter, const TPlotLayout& layout) const;
    void InvalidateBackdrop();
    void SetHovered(int record);
    void StepCursor(int key);
    // where: the point's place among the listed ones, for screen readers.
    void SetCursor(int record, const QString& where);
    // The listing or the axes dropped the keyboard's point: the plot's own name again.
    void DropCursor();

    const TDataSets& FDataSets;
    TPlotAxes FAxes;
    TPlotOverlays FOverlays;

    // The records drawn, their values as the axes show them (logarithms on a log axis) and
    // where their points are on the screen.
    std::vector<int> FRecords;
    std::vector<double> FShownX;
    std::vector<double> FShownY;
    std::vector<int> FIndexOfRecord; // record -> index into FRecords, -1 for not drawn
    TAxisSpan FSpanX, FSpanY;
    TPlotLayout FLayout; // over the view's size

    std::vector<std::uint8_t> FIsListed; // per record
    std::vector<int> FStrong;            // indexes into FRecords of the listed ones
    std::size_t FListedCount = 0;        // the records listed, drawn or not

    // The histogram's bins over FSpanX, and each bin's share of all drawn records and of
    // the listed ones, in percent.
    THistogramBins FBins;
    std::vector<int> FBinsAll;
    std::vector<int> FBinsListed;
    std::vector<double> FShareAll;
    std::vector<double> FShareListed;

    // The listed points' medians as shown (NoValue for none), the count in each quadrant
    // they make (top left, top right, bottom left, bottom right; points on a line count in
    // none), and their line.
    double FMedianX = NoValue;
    double FMedianY = NoValue;
    std::array<int, 4> FQuadrants{};
    TLineFit FFit;

    int FMarked = -1;
    int FHovered = -1;
    int FCursor = -1;
    // The plot's name and description while no point is stepped to.
    QString FRestName;
    QString FRestDescription;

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
