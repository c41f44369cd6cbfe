// The plot panel: a scatter or a histogram of the measurements, linked to the result list.

#include "app/PlotPanel.h"

#include "app/FlowLayout.h"
#include "app/PlotAccessible.h"
#include "app/PlotScale.h"
#include "app/PlotView.h"
#include "app/ScreenFit.h"
#include "data/FileReplace.h"
#include "data/IdListQuery.h"
#include "data/Listing.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QSvgGenerator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Describes the statistics label until UpdateStatistics puts the figures themselves there.
const QString StatisticsDescription =
    QStringLiteral("n, median, geometric mean, minimum and maximum of the listed proteins");

QString Count(std::size_t count)
{
    return QString::fromStdU16String(
        IntToStrGrouped(static_cast<std::int64_t>(count), UserNumberSeparators()));
}

QString Title(TDataField field)
{
    return QString::fromStdString(DataFieldTitle(field));
}

// "1 record", "2 records" with the grid's grouping.
QString RecordCount(int count)
{
    return Records(static_cast<std::size_t>(count));
}

QString SummaryLine(TDataField field, const TSummary& summary)
{
    // The arg call with several strings replaces the markers in one pass, so a title that held a
    // percent sign and a digit would not be mistaken for a marker.
    return QStringLiteral("%1: n %2 · median %3 · geometric mean %4 · min %5 · max %6")
        .arg(Title(field), Count(summary.N), PlotNumber(summary.Median), PlotNumber(summary.GeometricMean),
             PlotNumber(summary.Min), PlotNumber(summary.Max));
}

// "312 records without mRNA Copy Number", "3 records with zero or less Protein Half Life".
void AddLeftOut(QStringList& lines, int without, int notPositive, TDataField field)
{
    // A count of zero adds no line, so a field with a usable value in each listed record gets no
    // remark.
    if (without > 0)
        lines.append(QStringLiteral("%1 without %2").arg(RecordCount(without), Title(field)));
    if (notPositive > 0)
        lines.append(QStringLiteral("%1 with zero or less %2 left out of the log axis")
                         .arg(RecordCount(notPositive), Title(field)));
}

// A box of field names that can be narrower than its longest name: the current one is
// elided, and told whole by the tool tip.
class TFieldComboBox : public TNamedComboBox
{
  public:
    explicit TFieldComboBox(QWidget* parent) : TNamedComboBox(parent)
    {
        // The size hint follows the minimum contents length and not the longest item, which lets
        // the panel become narrow; the Expanding policy then takes up the width that is spare.
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(MinimumFieldLetters);
        setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
        connect(this, &QComboBox::currentTextChanged, this,
                [this](const QString& text) { setToolTip(text); });
    }

  protected:
    // Paints in two steps: the frame and arrow first, then the label with a shortened text. The
    // shortening touches the style option alone, so currentText() stays whole for the tool tip and
    // for a screen reader.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // The width of the edit field depends on the style, so it is asked for above and not
        // computed from the box's own width.
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

  private:
    // Enough for "Protein Length" and the start of the longer names.
    static constexpr int MinimumFieldLetters = 12;
};

// The panel's controls, canvas and statistics: as tall as they need at least at a width,
// so that the scroller around them scrolls only below that.
class TPlotContent : public QWidget
{
  public:
    using QWidget::QWidget;
    // A narrower panel folds its controls into more rows and so needs more height, which the
    // layout works out for the given width. The layout has to be set before this is asked, as
    // layout() is null until then.
    int heightForWidth(int width) const override { return layout()->totalMinimumHeightForWidth(width); }
};

// A docked panel shorter than its content scrolls rather than drawing its parts over each
// other. It is never narrower than the content with the scroll bar beside it.
class TPlotScroller : public QScrollArea
{
  public:
    using QScrollArea::QScrollArea;
    QSize minimumSizeHint() const override
    {
        // Content 300 pixels wide, a scroll bar of 14 and no frame give 314. The panel switches
        // the horizontal scroll bar off, so a narrower viewport would cut off the right end of the
        // controls.
        const int content = widget() ? widget()->minimumSizeHint().width() : 0;
        return {content + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
                QScrollArea::minimumSizeHint().height()};
    }
};

} // namespace

// Builds the dock, fills it, connects the controls and finally shows FSettings in them; that last
// step needs the controls, the view and the statistics label to exist. The host window is the
// dock's parent and deletes it together with what is inside, so the panel's pointers are good only
// as long as the host lives.
TPlotPanel::TPlotPanel(QMainWindow& host, const TDataSets& dataSets, const TListing& listing)
    : FHost(host), FDataSets(dataSets), FListing(listing)
{
    PlotDock = new QDockWidget(QStringLiteral("Plot"), &FHost);
    PlotDock->setObjectName(QStringLiteral("PlotDock"));
    PlotDock->setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    PlotDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
    auto* scroller = new TPlotScroller(PlotDock);
    scroller->setObjectName(QStringLiteral("PlotScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content takes the viewport's width, and its height for that width decides whether the
    // vertical scroll bar is needed.
    scroller->setWidgetResizable(true);
    // Tab goes to the controls inside, and the scroller brings the focused one into view.
    scroller->setFocusPolicy(Qt::NoFocus);
    auto* content = new TPlotContent(scroller);
    content->setObjectName(QStringLiteral("PlotContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 4, 8, 8);

    // The controls fold into more rows as the panel narrows, each group kept together, so
    // that the panel fits beside the grid on a small screen.
    auto* axes = new TFlowLayout;
    auto* figure = new TFlowLayout;
    // Puts widgets that belong together into one row, which the flow layout moves as a unit. Combo
    // boxes get a stretch of 1 and the others 0, so spare width goes to the field names. The row
    // is returned so that a caller can add to it, as the overlay group does with its stretch.
    const auto group = [&](TFlowLayout* flow, std::initializer_list<QWidget*> widgets) {
        auto* row = new QHBoxLayout;
        for (QWidget* widget : widgets)
            row->addWidget(widget, qobject_cast<QComboBox*>(widget) ? 1 : 0);
        flow->AddLayout(row);
        return row;
    };
    PlotKind = new TNamedComboBox(content);
    PlotKind->setObjectName(QStringLiteral("PlotKind"));
    // The order counts: ShowSettingsInControls and ControlsChanged take index 0 for the scatter
    // and index 1 for the histogram.
    PlotKind->addItems({QStringLiteral("Scatter"), QStringLiteral("Histogram")});
    PlotKind->setToolTip(QStringLiteral("Two fields against each other, or the distribution of one"));
    PlotX = new TFieldComboBox(content);
    PlotX->setObjectName(QStringLiteral("PlotX"));
    PlotLogX = new QCheckBox(QStringLiteral("log"), content);
    PlotLogX->setObjectName(QStringLiteral("PlotLogX"));
    PlotAgainst = new QLabel(QStringLiteral("against"), content);
    PlotY = new TFieldComboBox(content);
    PlotY->setObjectName(QStringLiteral("PlotY"));
    PlotLogY = new QCheckBox(QStringLiteral("log"), content);
    PlotLogY->setObjectName(QStringLiteral("PlotLogY"));
    // Filled before the connections are made, because the first item added becomes the current one
    // and would otherwise set off FieldChosen while later controls are still missing.
    FillFieldBox(PlotX);
    FillFieldBox(PlotY);
    PlotExport = new QToolButton(content);
    PlotExport->setObjectName(QStringLiteral("PlotExport"));
    PlotExport->setText(QStringLiteral("Export..."));
    PlotExport->setToolTip(
        QStringLiteral("Save the plot as a PNG image or an SVG drawing at the size beside"));
    axes->addWidget(PlotKind);
    group(axes, {PlotX, PlotLogX});
    group(axes, {PlotAgainst, PlotY, PlotLogY});
    layout->addLayout(axes);

    // What goes over the points, and the size of an export.
    const auto toggle = [&](const char* objectName, const QString& text, const QString& tip) {
        auto* box = new QCheckBox(text, content);
        box->setObjectName(QLatin1String(objectName));
        box->setToolTip(tip);
        return box;
    };
    PlotLabels = toggle("PlotLabels", QStringLiteral("Labels"),
                        QStringLiteral("Gene names at the points when at most %1 records are listed")
                            .arg(MaxLabelledRecords));
    PlotMedians =
        toggle("PlotMedians", QStringLiteral("Medians"),
               QStringLiteral("Median lines of the listed records, with the count in each quadrant"));
    PlotFitLine = toggle("PlotFitLine", QStringLiteral("Fit line"),
                         QStringLiteral("The least-squares line of the listed records on the axes' scale"));
    // The size of an export keeps to the right while the row holds it.
    group(figure, {PlotLabels, PlotMedians, PlotFitLine})->addStretch(1);
    const auto spin = [&](const char* objectName, int low, int high, const QString& suffix) {
        auto* box = new QSpinBox(content);
        box->setObjectName(QLatin1String(objectName));
        // A new QSpinBox stops at 99, so the range has to be there before ShowSettingsInControls
        // sets the value, or a larger size would be cut down.
        box->setRange(low, high);
        box->setSuffix(suffix);
        box->setAccelerated(true);
        return box;
    };
    PlotExportWidth = spin("PlotExportWidth", MinExportSide, MaxExportSide, QString());
    PlotExportHeight = spin("PlotExportHeight", MinExportSide, MaxExportSide, QStringLiteral(" px"));
    PlotExportDpi = spin("PlotExportDpi", MinExportDpi, MaxExportDpi, QStringLiteral(" dpi"));
    PlotExportWidth->setToolTip(QStringLiteral("Width of the exported plot in pixels"));
    PlotExportHeight->setToolTip(QStringLiteral("Height of the exported plot in pixels"));
    PlotExportDpi->setToolTip(QStringLiteral("Dots per inch written into an exported PNG image"));
    group(figure, {PlotExportWidth, new QLabel(QStringLiteral("×"), content), PlotExportHeight});
    group(figure, {PlotExportDpi, PlotExport});
    layout->addLayout(figure);

    PlotView = new TPlotView(FDataSets, content);
    PlotView->setObjectName(QStringLiteral("PlotView"));
    // The view alone has a stretch, so height beyond what the controls and the statistics need
    // goes to the plot.
    layout->addWidget(PlotView, 1);
    PlotStats = new QLabel(content);
    PlotStats->setObjectName(QStringLiteral("PlotStats"));
    PlotStats->setWordWrap(true);
    PlotStats->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(PlotStats);
    scroller->setWidget(content);
    PlotDock->setWidget(scroller);
    // Comes after the tool tips are set, since several of the descriptions are copied from them.
    SetAccessibleTexts();
    FHost.addDockWidget(Qt::RightDockWidgetArea, PlotDock, Qt::Horizontal);
    // Hidden until the stored state is applied. ResultChanged only marks a hidden panel as stale,
    // so filling the controls at the end of this constructor computes no statistics.
    PlotDock->hide();

    QAction* show = PlotDock->toggleViewAction();
    show->setObjectName(QStringLiteral("acShowPlotPanel"));
    // The View menu's letters P and D belong to its first items.
    show->setText(QStringLiteral("P&lot"));
    show->setToolTip(QStringLiteral("Show or hide the plot of the measurements"));

    // These signals also fire when code sets a control. The slots for the controls therefore
    // return at once while FFilling is set.
    connect(PlotKind, &QComboBox::currentIndexChanged, this, [this] { ControlsChanged(); });
    connect(PlotX, &QComboBox::currentIndexChanged, this, [this] { FieldChosen(PlotX, PlotLogX); });
    connect(PlotY, &QComboBox::currentIndexChanged, this, [this] { FieldChosen(PlotY, PlotLogY); });
    connect(PlotLogX, &QCheckBox::toggled, this, [this] { ControlsChanged(); });
    connect(PlotLogY, &QCheckBox::toggled, this, [this] { ControlsChanged(); });
    for (QCheckBox* box : {PlotLabels, PlotMedians, PlotFitLine})
        connect(box, &QCheckBox::toggled, this, [this] { OverlaysChanged(); });
    for (QSpinBox* box : {PlotExportWidth, PlotExportHeight, PlotExportDpi})
        connect(box, &QSpinBox::valueChanged, this, [this] { ExportSizeChanged(); });
    connect(PlotExport, &QToolButton::clicked, this, [this] { ExportClicked(); });
    connect(PlotDock, &QDockWidget::visibilityChanged, this,
            [this](bool visible) { DockVisibilityChanged(visible); });
    connect(PlotDock, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        // A report of no dock area is ignored, so AtBottom keeps the side on which the panel was
        // last docked.
        if (area != Qt::NoDockWidgetArea)
            FSettings.AtBottom = area == Qt::BottomDockWidgetArea;
    });
    connect(PlotView, &TPlotView::RecordHovered, this,
            [this](int, const QString& text) { emit StatusTextChanged(text); });
    connect(PlotView, &TPlotView::RecordClicked, this, &TPlotPanel::RecordClicked);
    // A rectangle without records is not passed on, so a drag over bare canvas leaves the list as
    // it is. Otherwise the records become the text of a query, and it is up to the receiver of
    // ListRequested to run it; the panel does not change the listing itself.
    connect(PlotView, &TPlotView::RecordsDragged, this, [this](const std::vector<int>& records) {
        if (!records.empty())
            emit ListRequested(QString::fromStdU16String(IdListQuery(FDataSets, records)));
    });

    ShowSettingsInControls();
}

QAction* TPlotPanel::ShowAction() const
{
    return PlotDock->toggleViewAction();
}

// What a screen reader says of each control: the plot draws itself, so it needs its own words.
void TPlotPanel::SetAccessibleTexts()
{
    // Sets the name and the description together. Where a tool tip already explains a control, its
    // text is reused, so the two cannot drift apart.
    const auto describe = [](QWidget* widget, const QString& name, const QString& description) {
        widget->setAccessibleName(name);
        widget->setAccessibleDescription(description);
    };
    describe(PlotDock, QStringLiteral("Plot"), QStringLiteral("A plot of the listed proteins"));
    describe(PlotKind, QStringLiteral("Plot kind"), PlotKind->toolTip());
    describe(PlotX, QStringLiteral("X axis"), QStringLiteral("The field plotted across"));
    describe(PlotLogX, QStringLiteral("Logarithmic x axis"), QStringLiteral("Decades instead of even steps"));
    describe(PlotY, QStringLiteral("Y axis"), QStringLiteral("The field plotted upwards"));
    describe(PlotLogY, QStringLiteral("Logarithmic y axis"), QStringLiteral("Decades instead of even steps"));
    describe(PlotLabels, QStringLiteral("Labels"), PlotLabels->toolTip());
    describe(PlotMedians, QStringLiteral("Median lines"), PlotMedians->toolTip());
    describe(PlotFitLine, QStringLiteral("Fit line"), PlotFitLine->toolTip());
    describe(PlotExportWidth, QStringLiteral("Export width"), PlotExportWidth->toolTip());
    describe(PlotExportHeight, QStringLiteral("Export height"), PlotExportHeight->toolTip());
    describe(PlotExportDpi, QStringLiteral("Export dots per inch"), PlotExportDpi->toolTip());
    describe(PlotExport, QStringLiteral("Export the plot"), PlotExport->toolTip());
    describe(PlotView, QStringLiteral("Plot"),
             QStringLiteral("All proteins faint, the listed ones strong; a click selects a protein, "
                            "a dragged rectangle lists the proteins inside; Left and Right step "
                            "through the listed proteins, Enter selects one"));
    // The statistics are read out as the label's description, kept to its text.
    describe(PlotStats, QStringLiteral("Statistics"), StatisticsDescription);
}

void TPlotPanel::FillFieldBox(QComboBox* box)
{
    // The field's number goes in as item data, and the choice is read back from there. The order
    // of MeasureFields thus decides how the names are listed, not which field a choice means.
    for (TDataField field : MeasureFields)
        box->addItem(Title(field), static_cast<int>(field));
}

// --- What is plotted ----------------------------------------------------------------------

void TPlotPanel::ShowSettingsInControls()
{
    {
        // Setting the controls fires their change signals. Without this guard the first change
        // would run ControlsChanged, which would read the controls not yet updated back into
        // FSettings. The rollback clears the flag at the end of the block, also on an exception.
        const QScopedValueRollback filling(FFilling, true);
        const TPlotAxes& axes = FSettings.Axes;
        const bool scatter = axes.Kind == TPlotKind::Scatter;
        PlotKind->setCurrentIndex(scatter ? 0 : 1);
        // Looked up by the field's number, not by position. A field that is not in the box gives
        // -1, which leaves the box without a current item.
        PlotX->setCurrentIndex(PlotX->findData(static_cast<int>(axes.X().Field)));
        PlotLogX->setChecked(axes.X().Scale == TAxisScale::Log);
        PlotY->setCurrentIndex(PlotY->findData(static_cast<int>(axes.ScatterY.Field)));
        PlotLogY->setChecked(axes.ScatterY.Scale == TAxisScale::Log);
        // The casts give the braced list one element type; with pointers to different classes the
        // loop would not compile.
        for (QWidget* widget : {static_cast<QWidget*>(PlotAgainst), static_cast<QWidget*>(PlotY),
                                static_cast<QWidget*>(PlotLogY)})
            widget->setVisible(scatter);
        PlotLabels->setChecked(FSettings.Overlays.Labels);
        PlotMedians->setChecked(FSettings.Overlays.Medians);
        PlotFitLine->setChecked(FSettings.Overlays.FitLine);
        // A histogram has no points to name and no line to fit.
        PlotLabels->setEnabled(scatter);
        PlotFitLine->setEnabled(scatter);
        PlotExportWidth->setValue(FSettings.Export.Width);
        PlotExportHeight->setValue(FSettings.Export.Height);
        PlotExportDpi->setValue(FSettings.Export.Dpi);
    }
    // Outside the guarded block, once the controls agree with FSettings: the view gets the
    // overlays, and ApplyAxes ends in a single refresh of points and statistics instead of one for
    // each control.
    PlotView->SetOverlays(FSettings.Overlays);
    ApplyAxes();
}

void TPlotPanel::FieldChosen(QComboBox* box, QCheckBox* logBox)
{
    if (FFilling)
        return;
    // A new field starts on its own kind of axis.
    {
        // Changing the log box would run ControlsChanged by itself. It is held back here so that
        // the field and its scale are applied together in the one call below, which is also needed
        // when the box already stood right and fires nothing.
        const QScopedValueRollback filling(FFilling, true);
        logBox->setChecked(DefaultScale(static_cast<TDataField>(box->currentData().toInt())) ==
                           TAxisScale::Log);
    }
    ControlsChanged();
}

void TPlotPanel::ControlsChanged()
{
    if (FFilling)
        return;
    TPlotAxes& axes = FSettings.Axes;
    const TPlotKind kind = PlotKind->currentIndex() == 1 ? TPlotKind::Histogram : TPlotKind::Scatter;
    // After a change of kind the boxes still hold the former kind's fields, so they are not read.
    // ShowSettingsInControls replaces them with the new kind's settings and applies the axes
    // itself, hence the early return.
    if (kind != axes.Kind) {
        // The other kind shows its own fields.
        axes.Kind = kind;
        ShowSettingsInControls();
        return;
    }
    const auto scaleOf = [](const QCheckBox* logBox) {
        return logBox->isChecked() ? TAxisScale::Log : TAxisScale::Linear;
    };
    axes.X() = {static_cast<TDataField>(PlotX->currentData().toInt()), scaleOf(PlotLogX)};
    // A histogram leaves ScatterY alone, so the scatter's y axis is still there when the user
    // switches back.
    if (kind == TPlotKind::Scatter)
        axes.ScatterY = {static_cast<TDataField>(PlotY->currentData().toInt()), scaleOf(PlotLogY)};
    ApplyAxes();
}

void TPlotPanel::OverlaysChanged()
{
    if (FFilling)
        return;
    // The values are given by position, so a member added to or moved within the overlay type has
    // to be followed here.
    FSettings.Overlays = {PlotLabels->isChecked(), PlotMedians->isChecked(), PlotFitLine->isChecked()};
    PlotView->SetOverlays(FSettings.Overlays);
    // The statistics hold a line about the fit only while its box is checked, so the text is
    // rebuilt although the records are the same.
    UpdateStatistics();
}

void TPlotPanel::ExportSizeChanged()
{
    if (FFilling)
        return;
    // Nothing is redrawn: the size takes effect when a plot is exported. These values too are
    // given by position: width, height, dots per inch.
    FSettings.Export = {PlotExportWidth->value(), PlotExportHeight->value(), PlotExportDpi->value()};
}

void TPlotPanel::ApplyAxes()
{
    // The view gets the axes before ResultChanged, because UpdateStatistics reads the axes and the
    // fit back from the view and not from FSettings.
    PlotView->SetAxes(FSettings.Axes);
    FStale = true;
    ResultChanged();
}

void TPlotPanel::ResultChanged()
{
    // A hidden panel catches up when it shows.
    if (PlotDock->isHidden()) {
        FStale = true;
        return;
    }
    FStale = false;
    // The view gets the records before the statistics are made, since the text takes its line fit
    // from the view.
    PlotView->SetListed(FListing.Sorted());
    UpdateStatistics();
}

void TPlotPanel::SetMarkedRecord(int record)
{
    // Passed on even while the panel is hidden: catching up through FStale renews the listed
    // records, not the mark, so a mark held back here would be lost.
    PlotView->SetMarkedRecord(record);
}

void TPlotPanel::DockVisibilityChanged(bool visible)
{
    // Makes up for a refresh skipped while the panel was hidden. The signal also comes when the
    // dock's tab is selected among tabbed docks, and the flag keeps a mere change of tabs from
    // computing everything again.
    if (visible && FStale)
        ResultChanged();
}

QString TPlotPanel::StatisticsText() const
{
    return PlotStats->text();
}

// Writes the label anew from the listing: a summary of the x field and, for a scatter, one of the
// y field, the correlation, the fit if wanted and the records left out. The summaries count each
// field's own values, but a pair needs both. With 5 listed records, one without x and another
// without y, the summaries have n 4 each and the correlation n 3.
void TPlotPanel::UpdateStatistics()
{
    const TPlotAxis& across = PlotView->Axes().X();
    const TPlotAxis& upward = PlotView->Axes().ScatterY;
    QStringList lines;
    // The scale goes along because a log axis has no place for zero or less; NotPositive counts
    // such values for the remarks added at the end.
    const TFieldValues x = CollectValues(FDataSets, FListing.Sorted(), across.Field, across.Scale);
    lines.append(SummaryLine(across.Field, Summarize(x.Values)));
    if (PlotView->Axes().Kind == TPlotKind::Scatter) {
        const TFieldValues y = CollectValues(FDataSets, FListing.Sorted(), upward.Field, upward.Scale);
        lines.append(SummaryLine(upward.Field, Summarize(y.Values)));
        const TPairedValues pairs = CollectPairs(FDataSets, FListing.Sorted(), across.Field, across.Scale,
                                                 upward.Field, upward.Scale);
        const TCorrelation correlation = Correlate(pairs, across.Scale, upward.Scale);
        const bool logX = across.Scale == TAxisScale::Log;
        const bool logY = upward.Scale == TAxisScale::Log;
        // Names the numbers behind Pearson's r and the line: logs when both axes are logarithmic,
        // values as plotted when one is, plain values when neither is. Spearman's coefficient
        // stands outside this wording, as it rests on ranks, which a logarithm does not change.
        const QString of = logX && logY   ? QStringLiteral("of the logs")
                           : logX || logY ? QStringLiteral("of the values as plotted")
                                          : QStringLiteral("of the values");
        lines.append(QStringLiteral("Pearson r %1 %2 · Spearman ρ %3 · n %4")
                         .arg(of, PlotNumber(correlation.Pearson), PlotNumber(correlation.Spearman),
                              Count(correlation.N)));
        if (FSettings.Overlays.FitLine) {
            // Taken from the view and not computed again here, so that the equation in the text
            // belongs to the line that is drawn.
            const TLineFit& fit = PlotView->Fit();
            lines.append(fit.HasLine() ? QStringLiteral("Least-squares line %1: %2 · R² %3 · n %4")
                                             .arg(of, LineEquation(fit, across.Scale, upward.Scale),
                                                  PlotNumber(fit.RSquared), Count(fit.N))
                                       : QStringLiteral("No least-squares line: it needs two points apart "
                                                        "on the x axis"));
        }
        AddLeftOut(lines, x.WithoutValue, x.NotPositive, across.Field);
        AddLeftOut(lines, y.WithoutValue, y.NotPositive, upward.Field);
    } else {
        AddLeftOut(lines, x.WithoutValue, x.NotPositive, across.Field);
    }
    const QString text = lines.join(QLatin1Char('\n'));
    PlotStats->setText(text);
    // Replaces the general description given in SetAccessibleTexts, so that a screen reader reads
    // the current figures.
    PlotStats->setAccessibleDescription(text.isEmpty() ? StatisticsDescription : text);
}

// --- Export -------------------------------------------------------------------------------

void TPlotPanel::ExportClicked()
{
    // Not the working folder, which a program started from the desktop does not choose.
    QString folder = FExportFolder;
    if (folder.isEmpty())
        folder = QDir::homePath();
    const std::optional<QString> fileName = platform::Dialogs().PickSaveFile(
        &FHost, QStringLiteral("Export the plot"), QDir(folder).filePath(QStringLiteral("plot.png")),
        QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
    // No name means that the dialog was cancelled; the remembered folder then stays as it was.
    if (!fileName)
        return;
    // Remembered before the export is tried, so that after a failed write the next dialog still
    // opens in the chosen folder. It is not part of FSettings, so SaveState does not hand it out.
    FExportFolder = QFileInfo(*fileName).absolutePath();
    // An empty text means success; anything else is the reason, worded so that it fits after the
    // colon in the message below.
    const QString reason = ExportPlot(*fileName);
    if (!reason.isEmpty())
        platform::Dialogs().ShowError(&FHost, QStringLiteral("Export the plot"),
                                      QStringLiteral("The plot could not be written to %1: %2.")
                                          .arg(QDir::toNativeSeparators(*fileName), reason));
}

QString TPlotPanel::ExportPlot(const QString& fileName) const
{
    return ExportPlot(fileName, FSettings.Export);
}

QString TPlotPanel::ExportPlot(const QString& fileName, const TPlotExportSize& exportSize) const
{
    // Drawn into memory first, then written as the data export writes: a new file renamed
    // over the old one, which stays as it was on any failure.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    // The spin boxes' ranges do not cover every way in: LoadState copies sizes straight into
    // FSettings, and a caller of this overload passes its own.
    const QSize pixels(std::clamp(exportSize.Width, MinExportSide, MaxExportSide),
                       std::clamp(exportSize.Height, MinExportSide, MaxExportSide));
    // Laid out at the size the pixels make at that many dots per inch, so that the text keeps
    // its size in points on paper; never smaller than the plot can be on screen. The screen's
    // 96 dots per inch are what the fonts' points are measured in.
    constexpr double ScreenDpi = 96;
    const QSize least = PlotView->minimumSize();
    // The ratio is the number of exported pixels per unit of the layout. At 300 dots per inch it
    // is 300 / 96 = 3.125, so 1600 by 1200 pixels are laid out as 512 by 384. If the view's
    // minimum were 600 by 300, the width would allow only 1600 / 600 = 2.67, and the layout would
    // become 600 by 450.
    const double ratio = std::min({exportSize.Dpi / ScreenDpi, double(pixels.width()) / least.width(),
                                   double(pixels.height()) / least.height()});
    const QSize laidOut(qRound(pixels.width() / ratio), qRound(pixels.height() / ratio));
    // The suffix alone picks the format, in either letter case; another suffix, or none, gives a
    // PNG image.
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        // As many pixels wide and high as asked, drawing what the PNG image shows.
        QSvgGenerator generator;
        generator.setOutputDevice(&bytes);
        generator.setSize(pixels);
        // The view box maps layout units onto the pixel size, doing for the drawing what the
        // device pixel ratio does for the image.
        generator.setViewBox(QRect(QPoint(0, 0), laidOut));
        generator.setResolution(static_cast<int>(ScreenDpi));
        generator.setTitle(QStringLiteral("Plot"));
        QPainter painter;
        // The painter is begun and ended by hand because both calls report failure. Ending it also
        // completes the drawing, so it has to happen before the bytes are read.
        if (!painter.begin(&generator))
            return QStringLiteral("the drawing could not be made");
        PlotView->Render(painter, TPlotDrawing::Vector, laidOut);
        if (!painter.end())
            return QStringLiteral("the drawing could not be made");
    } else {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        // From here on a painter on the image works in layout units: at a ratio of 3.125, 1600
        // pixels are 512 units wide.
        image.setDevicePixelRatio(ratio);
        {
            // The block ends the painter before the image's resolution is changed and the image is
            // saved.
            QPainter painter(&image);
            PlotView->Render(painter, TPlotDrawing::Screen, laidOut);
        }
        // Set once drawn: while painting, the fonts are measured at the screen's resolution.
        const int dotsPerMeter = qRound(exportSize.Dpi / 0.0254);
        // The image takes its resolution in dots per metre, and an inch is 0.0254 metres: 300 dots
        // per inch become 11811.
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        if (!image.save(&bytes, "PNG"))
            return QStringLiteral("the image could not be made");
    }
    const QByteArray& data = bytes.data();
    // The file name is turned into the bytes the file system uses, and the reason comes back as
    // text in the local encoding. When there is no reason, the result is the empty string that
    // ExportClicked takes as success.
    const std::string reason =
        WriteFileReplacing(QFile::encodeName(fileName).toStdString(),
                           std::string_view(data.constData(), std::size_t(data.size())));
    return QString::fromLocal8Bit(reason.c_str());
}

// --- Docking ------------------------------------------------------------------------------

void TPlotPanel::LoadState(const TPlotSettings& values)
{
    // Takes over the settings as a whole and shows the plot's part of them at once. The dock does
    // not move yet: its place and visibility take effect in ApplyState, which therefore has to
    // come after this.
    FSettings = values;
    ShowSettingsInControls();
}

void TPlotPanel::SaveState(TPlotSettings& values) const
{
    values = FSettings;
    // Asks isHidden and not isVisible: a panel left open still counts as shown while the main
    // window around it is hidden or not yet shown.
    values.Visible = !PlotDock->isHidden();
    values.Floating = PlotDock->isFloating();
    // The geometry of a docked panel is a place inside the main window, so it is not taken. The
    // rectangle copied from FSettings then stands, as LoadState or StoreFloatingRect left it.
    if (PlotDock->isFloating())
        values.FloatRect = PlotDock->geometry();
}

void TPlotPanel::ApplyState()
{
    // The constructor has docked the panel on the right, so only the bottom calls for a move. It
    // is done before floating, so that a floating panel has the bottom as the side it belongs to.
    if (FSettings.AtBottom)
        FHost.addDockWidget(Qt::BottomDockWidgetArea, PlotDock);
    if (FSettings.Floating) {
        // Floated before the rectangle is set, since the main window's layout decides the geometry
        // of a docked panel and would override it.
        PlotDock->setFloating(true);
        // A rectangle stored on another screen, or damaged, comes back on this one.
        PlotDock->setGeometry(FitOntoScreen(FSettings.FloatRect));
    }
    // Visibility comes last, so that the panel appears in its final place. Showing it also brings
    // a stale plot up to date through DockVisibilityChanged.
    PlotDock->setVisible(FSettings.Visible);
}

void TPlotPanel::HostFirstShown()
{
    // ApplyState fits the bare rectangle, while the window's frame is known only once it is on
    // screen, so a floating panel is fitted again here. A docked or hidden one needs no fitting.
    if (PlotDock->isFloating() && PlotDock->isVisible())
        FitFrameOntoScreen(*PlotDock);
}

void TPlotPanel::StoreFloatingRect()
{
    // Has to be called while the panel still floats: once it is docked this does nothing, and the
    // rectangle stored before stays.
    if (PlotDock->isFloating())
        FSettings.FloatRect = PlotDock->geometry();
}
