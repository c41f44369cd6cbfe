#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace platform
{

namespace
{

// The font dialog offers only the sizes within its limits, and no effects.
class TLimitedFontDialog : public QFontDialog
{
  public:
    TLimitedFontDialog(const QFont& initial, QWidget* parent, int minPoints, int maxPoints)
        : QFontDialog(initial, parent), FMinPoints(minPoints), FMaxPoints(maxPoints)
    {
        setOption(QFontDialog::DontUseNativeDialog);
        int effectsHeight = 0;
        for (QGroupBox* box : findChildren<QGroupBox*>()) {
            if (!box->findChildren<QCheckBox*>().isEmpty()) {
                effectsHeight = box->sizeHint().height();
                box->hide();
            }
        }
        // The sample shares the row of the hidden effects; without their height it
        // collapses to an empty frame.
        for (QGroupBox* box : findChildren<QGroupBox*>()) {
            if (box->findChildren<QCheckBox*>().isEmpty())
                box->setMinimumHeight(effectsHeight);
        }
        // Family, style and size lists, in this order; the size list is refilled for
        // each family and style, then its current size is selected by row.
        const QList<QListView*> lists = findChildren<QListView*>();
        if (lists.size() == 3) {
            FSizeList = lists[2];
            FilterSizes();
            connect(FSizeList->model(), &QAbstractItemModel::modelReset, this,
                    [this] { QTimer::singleShot(0, this, [this] { FilterSizes(); }); });
        }
        for (QLineEdit* edit : findChildren<QLineEdit*>()) {
            if (qobject_cast<const QIntValidator*>(edit->validator()))
                edit->setValidator(new QIntValidator(FMinPoints, FMaxPoints, edit));
        }
    }

    void done(int result) override
    {
        if (result == QDialog::Accepted) {
            const int points = currentFont().pointSize();
            if (points < FMinPoints || points > FMaxPoints)
                return;
        }
        QFontDialog::done(result);
    }

  private:
    // Removing rows keeps the selection on the size it was on.
    void FilterSizes()
    {
        QAbstractItemModel* model = FSizeList->model();
        for (int row = model->rowCount() - 1; row >= 0; --row) {
            const int points = model->index(row, 0).data().toInt();
            if (points < FMinPoints || points > FMaxPoints)
                model->removeRow(row);
        }
    }

    int FMinPoints;
    int FMaxPoints;
    QListView* FSizeList = nullptr;
};

// A message box that keeps the text's own lines: help examples are indented, and a
// wrapped line would lose that.
class TMessageDialog : public QDialog
{
  public:
    TMessageDialog(QWidget* parent, const QString& title, const QString& text) : QDialog(parent)
    {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QString(text).remove(QLatin1Char('\r')), this);
        label->setObjectName(QStringLiteral("MessageText"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        layout->addWidget(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
};

// The save chooser. The desktop's own chooser, where there is one, keeps its own size; Qt's
// chooser opens at a size whose detail view cuts off the Size, Type and Date columns, so it
// opens wide enough to show them beside a useful part of the name.
class TSaveFileDialog : public QFileDialog
{
  public:
    TSaveFileDialog(QWidget* parent, const QString& title, const QString& initialPath, const QString& filters)
        : QFileDialog(parent, title, initialPath, filters)
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
    }

  protected:
    void showEvent(QShowEvent* event) override
    {
        if (!FFitted)
            FitColumns();
        QFileDialog::showEvent(event);
    }

  private:
    void FitColumns()
    {
        auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!tree)
            return; // the desktop's chooser
        FFitted = true;
        QHeaderView* header = tree->header();
        const QFontMetrics metrics(tree->font());
        const int padding =
            4 * metrics.averageCharWidth() + header->style()->pixelMetric(QStyle::PM_HeaderMargin);
        // The widest texts the columns usually show: a size, a type, a date with its time.
        const QString samples[] = {
            QStringLiteral("Name"), QStringLiteral("1023.9 KiB"), QStringLiteral("jpeg File"),
            QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat)};
        int columnsWidth = 0;
        for (int column = 1; column < header->count() && column < 4; ++column) {
            const int width =
                std::max(metrics.horizontalAdvance(samples[column]), header->sectionSizeHint(column)) +
                padding;
            header->resizeSection(column, width);
            columnsWidth += width;
        }
        const int nameWidth = 30 * metrics.averageCharWidth();
        header->resizeSection(0, nameWidth);
        // The tree shares the dialog with the sidebar and the margins.
        const int wanted = width() - tree->width() + nameWidth + columnsWidth +
                           tree->verticalScrollBar()->sizeHint().width() + 2 * tree->frameWidth();
        int room = wanted;
        if (const QScreen* monitor = screen())
            room = std::min(wanted, monitor->availableGeometry().width() * 9 / 10);
        if (width() < room)
            resize(room, height());
    }

    bool FFitted = false;
};

TDialogs* CurrentDialogs = nullptr;

} // namespace

TDialogs::~TDialogs() = default;

void TDialogs::ShowMessage(QWidget* parent, const QString& title, const QString& text)
{
    TMessageDialog dialog(parent, title, text);
    dialog.exec();
}

void TDialogs::ShowError(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::critical(parent, title, text);
}

std::optional<QFont> TDialogs::PickFont(QWidget* parent, const QFont& initial, int minPoints, int maxPoints)
{
    TLimitedFontDialog dialog(initial, parent, minPoints, maxPoints);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QFont font = dialog.selectedFont();
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

std::optional<QColor> TDialogs::PickColor(QWidget* parent, const QColor& initial)
{
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

std::optional<QString> TDialogs::PickSaveFile(QWidget* parent, const QString& title,
                                              const QString& initialPath, const QString& filters)
{
    // The chooser asks before it replaces a file.
    TSaveFileDialog dialog(parent, title, initialPath, filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString fileName = dialog.selectedFiles().constFirst();
    if (fileName.isEmpty())
        return std::nullopt;
    return fileName;
}

bool TDialogs::OpenUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

TDialogs& Dialogs()
{
    static TDialogs builtIn;
    return CurrentDialogs ? *CurrentDialogs : builtIn;
}

void SetDialogs(TDialogs* dialogs)
{
    CurrentDialogs = dialogs;
}

} // namespace platform
