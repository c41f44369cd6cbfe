#pragma once

#include "data/Export.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;

enum class TExportColumns : std::uint8_t {
    Shown, // the grid's columns, in their order
    All,   // every field of the record
};

// File > Export: the format, the columns and the file. It only asks; the owner writes
// the file when the dialog is accepted, and keeps it so that the choices stay for the
// next export of the session.
class TExportDialog : public QDialog
{
    Q_OBJECT

  public:
    explicit TExportDialog(QWidget* parent);

    // Sets the counts it shows before it opens.
    void Prepare(int rowCount, int shownColumnCount);

    TExportFormat Format() const;
    TExportColumns Columns() const;
    QString FileName() const;

  private:
    void BrowseClick();
    void FormatChanged();
    void UpdateOkButton();

    QLabel* LabelRows = nullptr;
    QRadioButton* rbTsv = nullptr;
    QRadioButton* rbCsv = nullptr;
    QRadioButton* rbShownColumns = nullptr;
    QRadioButton* rbAllFields = nullptr;
    QLineEdit* edFileName = nullptr;
    QDialogButtonBox* Buttons = nullptr;
};
