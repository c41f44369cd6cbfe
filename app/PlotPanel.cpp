// The plot panel: a scatter or a histogram of the measurements, linked to the result list.

#include "app/PlotPanel.h"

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
#include <QSvgGenerator>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

QString Count(std::size_t count)
{
    return QString::fromStdU16String(
        IntToStrGrouped(static_cast<std::int64_t>(count), UserNumberSeparators()));
}

QString Title(TDataField field)
{
    return QString::fromStdString(DataFieldTitle(field));
}

QString SummaryLine(TDataField field, const TSummary& summary)
{
    return QStringLiteral("%1: n %2 · median %3 · geometric mean %4 · min %5 · max %6")
        .arg(Title(field), Count(summary.N), PlotNumber(summary.Median), PlotNumber(summary.GeometricMean),
             PlotNumber(summary.Min), PlotNumber(summary.Max));
}

// "312 records without mRNA Copy Number", "3 records with zero or less Protein Half Life".
void AddLeftOut(QStringList& lines, int without, int notPositive, TDataField field)
{
    if (without > 0)
        lines.append(QStringLiteral("%1 records without %2")
                         .arg(Count(static_cast<std::size_t>(without)), Title(field)));
    if (notPositive > 0)
        lines.append(QStringLiteral("%1 records with zero or less %2 left out of the log axis")
                         .arg(Count(static_cast<std::size_t>(notPositive)), Title(field)));
}

} // namespace

TPlotPanel::TPlotPanel(QMainWindow& host, const TDataSets& dataSets, const TListing& listing)
    : FHost(host), FDataSets(dataSets), FListing(listing)
{
    PlotDock = new QDockWidget(QStringLiteral("Plot"), &FHost);
    PlotDock->setObjectName(QStringLiteral("PlotDock"));
    PlotDock->setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    PlotDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
    auto* content = new QWidget(PlotDock);
    content->setObjectName(QStringLiteral("PlotContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 4, 8, 8);

    auto* row = new QHBoxLayout;
    PlotKind = new QComboBox(content);
    PlotKind->setObjectName(QStringLiteral("PlotKind"));
    PlotKind->addItems({QStringLiteral("Scatter"), QStringLiteral("Histogram")});
    PlotKind->setToolTip(QStringLiteral("Two fields against each other, or the distribution of one"));
    PlotX = new QComboBox(content);
    PlotX->setObjectName(QStringLiteral("PlotX"));
    PlotLogX = new QCheckBox(QStringLiteral("log"), content);
    PlotLogX->setObjectName(QStringLiteral("PlotLogX"));
    PlotAgainst = new QLabel(QStringLiteral("against"), content);
    PlotY = new QComboBox(content);
    PlotY->setObjectName(QStringLiteral("PlotY"));
    PlotLogY = new QCheckBox(QStringLiteral("log"), content);
    PlotLogY->setObjectName(QStringLiteral("PlotLogY"));
    FillFieldBox(PlotX);
    FillFieldBox(PlotY);
    PlotExport = new QToolButton(content);
    PlotExport->setObjectName(QStringLiteral("PlotExport"));
    PlotExport->setText(QStringLiteral("Export..."));
    PlotExport->setToolTip(QStringLiteral("Save the plot as a PNG image or an SVG drawing"));
    row->addWidget(PlotKind);
    row->addWidget(PlotX, 1);
    row->addWidget(PlotLogX);
    row->addWidget(PlotAgainst);
    row->addWidget(PlotY, 1);
    row->addWidget(PlotLogY);
    row->addWidget(PlotExport);
    layout->addLayout(row);

    PlotView = new TPlotView(FDataSets, content);
    PlotView->setObjectName(QStringLiteral("PlotView"));
    layout->addWidget(PlotView, 1);
    PlotStats = new QLabel(content);
    PlotStats->setObjectName(QStringLiteral("PlotStats"));
    PlotStats->setWordWrap(true);
    PlotStats->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(PlotStats);
    PlotDock->setWidget(content);
    SetAccessibleTexts();
    FHost.addDockWidget(Qt::RightDockWidgetArea, PlotDock, Qt::Horizontal);
    PlotDock->hide();

    QAction* show = PlotDock->toggleViewAction();
    show->setObjectName(QStringLiteral("acShowPlotPanel"));
    // The View menu's letters P and D belong to its first items.
    show->setText(QStringLiteral("P&lot"));
    show->setToolTip(QStringLiteral("Show or hide the plot of the measurements"));

    connect(PlotKind, &QComboBox::currentIndexChanged, this, [this] { ControlsChanged(); });
    connect(PlotX, &QComboBox::currentIndexChanged, this, [this] { FieldChosen(PlotX, PlotLogX); });
    connect(PlotY, &QComboBox::currentIndexChanged, this, [this] { FieldChosen(PlotY, PlotLogY); });
    connect(PlotLogX, &QCheckBox::toggled, this, [this] { ControlsChanged(); });
    connect(PlotLogY, &QCheckBox::toggled, this, [this] { ControlsChanged(); });
    connect(PlotExport, &QToolButton::clicked, this, [this] { ExportClicked(); });
    connect(PlotDock, &QDockWidget::visibilityChanged, this,
            [this](bool visible) { DockVisibilityChanged(visible); });
    connect(PlotDock, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        if (area != Qt::NoDockWidgetArea)
            FSettings.AtBottom = area == Qt::BottomDockWidgetArea;
    });
    connect(PlotView, &TPlotView::RecordHovered, this,
            [this](int, const QString& text) { emit StatusTextChanged(text); });
    connect(PlotView, &TPlotView::RecordClicked, this, &TPlotPanel::RecordClicked);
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
    const auto describe = [](QWidget* widget, const QString& name, const QString& description) {
        widget->setAccessibleName(name);
        widget->setAccessibleDescription(description);
    };
    describe(PlotDock, QStringLiteral("Plot"), QStringLiteral("A plot of the listed proteins"));
    describe(PlotKind, QStringLiteral("Kind of plot"), PlotKind->toolTip());
    describe(PlotX, QStringLiteral("Field on the x axis"), QStringLiteral("The field plotted across"));
    describe(PlotLogX, QStringLiteral("Logarithmic x axis"), QStringLiteral("Decades instead of even steps"));
    describe(PlotY, QStringLiteral("Field on the y axis"), QStringLiteral("The field plotted upwards"));
    describe(PlotLogY, QStringLiteral("Logarithmic y axis"), QStringLiteral("Decades instead of even steps"));
    describe(PlotExport, QStringLiteral("Export the plot"), PlotExport->toolTip());
    describe(PlotView, QStringLiteral("Plot"),
             QStringLiteral("All proteins faint, the listed ones strong; a click selects a protein, "
                            "a dragged rectangle lists the proteins inside"));
    describe(PlotStats, QStringLiteral("Statistics"),
             QStringLiteral("n, median, geometric mean, minimum and maximum of the listed proteins"));
}

void TPlotPanel::FillFieldBox(QComboBox* box)
{
    for (TDataField field : MeasureFields)
        box->addItem(Title(field), static_cast<int>(field));
}

// --- What is plotted ----------------------------------------------------------------------

void TPlotPanel::ShowSettingsInControls()
{
    {
        const QScopedValueRollback filling(FFilling, true);
        const TPlotAxes& axes = FSettings.Axes;
        const bool scatter = axes.Kind == TPlotKind::Scatter;
        PlotKind->setCurrentIndex(scatter ? 0 : 1);
        PlotX->setCurrentIndex(PlotX->findData(static_cast<int>(axes.X().Field)));
        PlotLogX->setChecked(axes.X().Scale == TAxisScale::Log);
        PlotY->setCurrentIndex(PlotY->findData(static_cast<int>(axes.ScatterY.Field)));
        PlotLogY->setChecked(axes.ScatterY.Scale == TAxisScale::Log);
        for (QWidget* widget : {static_cast<QWidget*>(PlotAgainst), static_cast<QWidget*>(PlotY),
                                static_cast<QWidget*>(PlotLogY)})
            widget->setVisible(scatter);
    }
    ApplyAxes();
}

void TPlotPanel::FieldChosen(QComboBox* box, QCheckBox* logBox)
{
    if (FFilling)
        return;
    // A new field starts on its own kind of axis.
    {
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
    if (kind == TPlotKind::Scatter)
        axes.ScatterY = {static_cast<TDataField>(PlotY->currentData().toInt()), scaleOf(PlotLogY)};
    ApplyAxes();
}

void TPlotPanel::ApplyAxes()
{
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
    PlotView->SetListed(FListing.Sorted());
    UpdateStatistics();
}

void TPlotPanel::SetMarkedRecord(int record)
{
    PlotView->SetMarkedRecord(record);
}

void TPlotPanel::DockVisibilityChanged(bool visible)
{
    if (visible && FStale)
        ResultChanged();
}

QString TPlotPanel::StatisticsText() const
{
    return PlotStats->text();
}

void TPlotPanel::UpdateStatistics()
{
    const TPlotAxis& across = PlotView->Axes().X();
    const TPlotAxis& upward = PlotView->Axes().ScatterY;
    QStringList lines;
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
        const QString of = logX && logY   ? QStringLiteral("of the logs")
                           : logX || logY ? QStringLiteral("of the values as plotted")
                                          : QStringLiteral("of the values");
        lines.append(QStringLiteral("Pearson r %1 %2 · Spearman ρ %3 · n %4")
                         .arg(of, PlotNumber(correlation.Pearson), PlotNumber(correlation.Spearman),
                              Count(correlation.N)));
        AddLeftOut(lines, x.WithoutValue, x.NotPositive, across.Field);
        AddLeftOut(lines, y.WithoutValue, y.NotPositive, upward.Field);
    } else {
        AddLeftOut(lines, x.WithoutValue, x.NotPositive, across.Field);
    }
    PlotStats->setText(lines.join(QLatin1Char('\n')));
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
    if (!fileName)
        return;
    FExportFolder = QFileInfo(*fileName).absolutePath();
    const QString reason = ExportPlot(*fileName);
    if (!reason.isEmpty())
        platform::Dialogs().ShowError(&FHost, QStringLiteral("Export the plot"),
                                      QStringLiteral("The plot could not be written to %1: %2.")
                                          .arg(QDir::toNativeSeparators(*fileName), reason));
}

QString TPlotPanel::ExportPlot(const QString& fileName) const
{
    // Drawn into memory first, then written as the data export writes: a new file renamed
    // over the old one, which stays as it was on any failure.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    const QSize size = PlotView->size();
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        QSvgGenerator generator;
        generator.setOutputDevice(&bytes);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(QStringLiteral("Plot"));
        QPainter painter;
        if (!painter.begin(&generator))
            return QStringLiteral("the drawing could not be made");
        PlotView->Render(painter, TPlotDrawing::Vector);
        if (!painter.end())
            return QStringLiteral("the drawing could not be made");
    } else {
        // Twice the pixels of the screen's plot, so that it stays sharp in print.
        constexpr int Scale = 2;
        QImage image(size * Scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(Scale);
        {
            QPainter painter(&image);
            PlotView->Render(painter, TPlotDrawing::Screen);
        }
        if (!image.save(&bytes, "PNG"))
            return QStringLiteral("the image could not be made");
    }
    const QByteArray& data = bytes.data();
    const std::string reason =
        WriteFileReplacing(QFile::encodeName(fileName).toStdString(),
                           std::string_view(data.constData(), std::size_t(data.size())));
    return QString::fromLocal8Bit(reason.c_str());
}

// --- Docking ------------------------------------------------------------------------------

void TPlotPanel::LoadState(const TPlotSettings& values)
{
    FSettings = values;
    ShowSettingsInControls();
}

void TPlotPanel::SaveState(TPlotSettings& values) const
{
    values = FSettings;
    values.Visible = !PlotDock->isHidden();
    values.Floating = PlotDock->isFloating();
    if (PlotDock->isFloating())
        values.FloatRect = PlotDock->geometry();
}

void TPlotPanel::ApplyState()
{
    if (FSettings.AtBottom)
        FHost.addDockWidget(Qt::BottomDockWidgetArea, PlotDock);
    if (FSettings.Floating) {
        PlotDock->setFloating(true);
        // A rectangle stored on another screen, or damaged, comes back on this one.
        PlotDock->setGeometry(FitOntoScreen(FSettings.FloatRect));
    }
    PlotDock->setVisible(FSettings.Visible);
}

void TPlotPanel::HostFirstShown()
{
    if (PlotDock->isFloating() && PlotDock->isVisible())
        FitFrameOntoScreen(*PlotDock);
}

void TPlotPanel::StoreFloatingRect()
{
    if (PlotDock->isFloating())
        FSettings.FloatRect = PlotDock->geometry();
}
