#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class TListingModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The "Find list" box: a list of identifiers or gene names is pasted in, "Find" hands it
// to the owner, which lists it; the box shows what the listing found. Not modal, so the
// grid can be read beside it. Knows nothing of the main window.
class TIdListBox : public QDialog
{
    Q_OBJECT

  public:
    // Follows the listing, which outlives it.
    TIdListBox(QWidget* parent, const TListingModel& listing);

    // While a long list is being found: Find waits, the status says so.
    void SetFinding(bool finding);

  signals:
    // The pasted text, as it stands.
    void ListSubmitted(const QString& text);

  private:
    // The status of a listed list ("28 of 30 listed entries found") and the entries that
    // matched nothing, shown one a line, ready to copy.
    void ShowResult();

    const TListingModel& FListing;
    QPlainTextEdit* ListEdit = nullptr;
    QPushButton* FindButton = nullptr;
    QLabel* ListStatus = nullptr;
    QPlainTextEdit* UnmatchedEdit = nullptr;
};
