#pragma once

#include "data/IdList.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The "Find list" box: a list of identifiers or gene names is pasted in, "Find" hands it
// to the owner, which lists it; the box shows what the list found. Not modal, so the
// grid can be read beside it. Knows nothing of the main window.
class TIdListBox : public QDialog
{
    Q_OBJECT

  public:
    explicit TIdListBox(QWidget* parent);

    // While a long list is being found: Find waits, the status says so.
    void SetFinding(bool finding);

    // The status of a found list ("28 of 30 listed entries found") and the entries that
    // matched nothing, shown one a line, ready to copy. The pasted list stays as it is.
    void ShowResult(const TIdListResult& result);

  signals:
    // The pasted text, as it stands.
    void ListSubmitted(const QString& text);

  private:
    QPlainTextEdit* ListEdit = nullptr;
    QPushButton* FindButton = nullptr;
    QLabel* ListStatus = nullptr;
    QPlainTextEdit* UnmatchedEdit = nullptr;
};
