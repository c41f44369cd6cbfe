/*
 * Builds the export dialog and turns the state of its controls into the answers the getters
 * return. The constructor makes the controls with their defaults and connects them, but the row
 * label and the caption of the shown-columns button stay empty until Prepare fills them in, so
 * that has to run before the dialog opens. The format buttons drive the rest: the filters offered
 * by Browse and the extension of the file name follow them. Changes to the file name, typed or set
 * by code, end in UpdateOkButton, which keeps Export disabled while the name is blank.
 */
#include "app/ExportDialog.h"

#include "controls/kpContrast.h"
#include "platform/Dialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QVBoxLayout>

namespace
{

QString Extension(TExportFormat format)
{
    // No dot in front: FormatChanged compares this with QFileInfo::suffix(), which has none
    // either, and leaves the name's own dot in place.
    return format == TExportFormat::Csv ? QStringLiteral("csv") : QStringLiteral("tsv");
}

// Styles such as Fusion outline a radio button's circle with a darker window colour, which
// on a dark desktop all but vanishes into the window; there the ring gets a colour that
// stands out. Light desktops keep the style's own drawing.
class TRadioOutlineStyle : public QProxyStyle
{
  public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // The style draws the whole indicator first and the ring goes over it, so the check mark
        // and the states remain the style's work.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorRadioButton || !IsDarkPalette(option->palette))
            return;
        const QPalette& palette = option->palette;
        const QColor ring = OutlineColor(palette.color(QPalette::Window), palette.color(QPalette::Mid),
                                         palette.color(QPalette::WindowText));
        const QRect& rect = option->rect;
        // An even width is rounded up to the next odd one, then a pixel is taken off the radius to
        // leave room for the pen. At a width of 16 this gives 17 / 2 - 1 = 7.5; around the centre
        // (7, 7) + (1, 1) = (8, 8) the ring runs from 0.5 to 15.5 and its 1-pixel line stays
        // inside the rectangle.
        const qreal radius = (rect.width() + (rect.width() + 1) % 2) / 2.0 - 1;
        // The painter belongs to the caller, which goes on drawing with it, so pen, brush and
        // render hint are put back afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(ring, 1));
        painter->drawEllipse(QPointF(rect.center()) + QPointF(1, 1), radius, radius);
        painter->restore();
    }
};

QRadioButton* NewRadio(QWidget* parent, QStyle* style, const char* name, const QString& caption)
{
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // QWidget::setStyle does not take ownership, so one style object can serve several buttons but
    // has to be kept alive by someone else.
    button->setStyle(style);
    return button;
}

} // namespace

TExportDialog::TExportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("Export"));

    // Follows the application's style; the dialog owns it, the buttons only use it.
    auto* radioStyle = new TRadioOutlineStyle;
    radioStyle->setParent(this);

    LabelRows = new QLabel(this);
    LabelRows->setObjectName(QStringLiteral("LabelRows"));

    // Radio buttons with the same parent exclude each other. Each pair therefore has a container
    // of its own; directly in the dialog, choosing a format would clear the choice of columns.
    auto* formats = new QWidget(this);
    auto* formatLayout = new QVBoxLayout(formats);
    formatLayout->setContentsMargins(0, 0, 0, 0);
    rbTsv = NewRadio(formats, radioStyle, "rbTsv", QStringLiteral("&Tab-separated (.tsv)"));
    rbCsv = NewRadio(formats, radioStyle, "rbCsv", QStringLiteral("Co&mma-separated (.csv)"));
    formatLayout->addWidget(rbTsv);
    formatLayout->addWidget(rbCsv);
    // Has to agree with the .tsv ending of the default file name set below, as FormatChanged runs
    // only when the format is switched later.
    rbTsv->setChecked(true);

    auto* columns = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(columns);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    rbShownColumns = NewRadio(columns, radioStyle, "rbShownColumns", QString());
    rbAllFields =
        NewRadio(columns, radioStyle, "rbAllFields", QStringLiteral("&All %1 fields").arg(DataFieldCount));
    columnLayout->addWidget(rbShownColumns);
    columnLayout->addWidget(rbAllFields);
    rbShownColumns->setChecked(true);

    auto* file = new QWidget(this);
    auto* fileLayout = new QHBoxLayout(file);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    edFileName = new QLineEdit(file);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setMinimumWidth(320);
    // The form's label names the row, which holds the browse button too.
    edFileName->setAccessibleName(QStringLiteral("File"));
    edFileName->setText(QDir(QDir::homePath()).filePath(QStringLiteral("tavro-proteomics.tsv")));
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), file);
    browse->setObjectName(QStringLiteral("btBrowse"));
    // Push buttons in a QDialog are auto-default and take over Enter while they have the focus.
    // With that off, Enter goes to the dialog's default button even from here.
    browse->setAutoDefault(false);
    fileLayout->addWidget(edFileName, 1);
    fileLayout->addWidget(browse);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Export"));
    // Most desktops give Cancel Alt+C, some none; the same letter everywhere.
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Format:"), formats);
    form->addRow(QStringLiteral("Columns:"), columns);
    form->addRow(QStringLiteral("&File:"), file);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelRows);
    layout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("Values are written as the study gives them: numbers in full, "
                                           "missing values empty, every entry of a list, joined by \";\"."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(Buttons);

    connect(browse, &QPushButton::clicked, this, [this] { BrowseClick(); });
    // One connection covers both directions: the buttons exclude each other, so choosing rbTsv
    // unchecks rbCsv, which emits toggled as well. By then isChecked() already has the new value,
    // so Format() can be asked in the slot.
    connect(rbCsv, &QRadioButton::toggled, this, [this] { FormatChanged(); });
    connect(edFileName, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Touches only the counts and the Export button; format, columns and file name keep what was
// chosen the last time.
void TExportDialog::Prepare(int rowCount, int shownColumnCount)
{
    LabelRows->setText(rowCount == 1
                           ? QStringLiteral("Export the 1 listed row, in the order shown.")
                           : QStringLiteral("Export the %1 listed rows, in the order shown.").arg(rowCount));
    rbShownColumns->setText(QStringLiteral("&Shown columns (%1)").arg(shownColumnCount));
    UpdateOkButton();
}

TExportFormat TExportDialog::Format() const
{
    return rbCsv->isChecked() ? TExportFormat::Csv : TExportFormat::Tsv;
}

TExportColumns TExportDialog::Columns() const
{
    return rbAllFields->isChecked() ? TExportColumns::All : TExportColumns::Shown;
}

QString TExportDialog::FileName() const
{
    // Trimmed here, so that a name of blanks counts as empty for UpdateOkButton and a trailing
    // blank does not hide the extension from FormatChanged.
    return edFileName->text().trimmed();
}

void TExportDialog::BrowseClick()
{
    // The filter of the chosen format comes first in the list, ahead of the one for all files.
    const QString filters = Format() == TExportFormat::Csv
                                ? QStringLiteral("Comma-separated values (*.csv);;All files (*)")
                                : QStringLiteral("Tab-separated values (*.tsv);;All files (*)");
    // No value means nothing was picked, and the name stays as it was.
    if (const std::optional<QString> picked =
            platform::Dialogs().PickSaveFile(this, QStringLiteral("Export to"), FileName(), filters))
        edFileName->setText(*picked);
}

// A name that ends in the other format's extension follows the format.
void TExportDialog::FormatChanged()
{
    const QString wanted = Extension(Format());
    const QString other =
        Format() == TExportFormat::Csv ? Extension(TExportFormat::Tsv) : Extension(TExportFormat::Csv);
    QString name = FileName();
    // Only the part after the last dot counts, in either case: on a switch to CSV "run.TSV" loses
    // three letters and becomes "run.csv", while "run.txt", "run" and "run.tsv.gz" stay as they
    // are.
    if (QFileInfo(name).suffix().compare(other, Qt::CaseInsensitive) == 0) {
        name.chop(other.size());
        edFileName->setText(name + wanted);
    }
}

void TExportDialog::UpdateOkButton()
{
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(!FileName().isEmpty());
}
