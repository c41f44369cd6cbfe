#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QMessageBox>

namespace platform
{

namespace
{

// The font dialog refuses a size outside its limits, and offers no effects.
class TLimitedFontDialog : public QFontDialog
{
  public:
    TLimitedFontDialog(const QFont& initial, QWidget* parent, int minPoints, int maxPoints)
        : QFontDialog(initial, parent), FMinPoints(minPoints), FMaxPoints(maxPoints)
    {
        setOption(QFontDialog::DontUseNativeDialog);
        for (QGroupBox* box : findChildren<QGroupBox*>()) {
            if (!box->findChildren<QCheckBox*>().isEmpty())
                box->hide();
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
    int FMinPoints;
    int FMaxPoints;
};

TDialogs* CurrentDialogs = nullptr;

} // namespace

TDialogs::~TDialogs() = default;

void TDialogs::ShowMessage(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text);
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

std::optional<QString> TDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                              const QString& filters)
{
    const QString fileName = QFileDialog::getSaveFileName(parent, title, suggested, filters);
    if (fileName.isEmpty())
        return std::nullopt;
    return fileName;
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
