#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The "Find list" box: a list of identifiers or gene names is pasted in, "Find" hands it
// to the owner, which searches and answers with ShowResult. Not modal, so the grid can
// be read beside it. Knows nothing of the main window.
class TIdListBox : public QDialog
{
    Q_OBJECT

  public:
    explicit TIdListBox(QWidget* parent);

    // The status of the search ("28 of 30 listed entries found") and the entries that
    // matched nothing, shown one a line, ready to copy.
    void ShowResult(const QString& status, const QStringList& unmatched);

  signals:
    // The pasted text, as it stands.
    void ListSubmitted(const QString& text);

  private:
    QPlainTextEdit* ListEdit = nullptr;
    QPushButton* FindButton = nullptr;
    QLabel* ListStatus = nullptr;
    QPlainTextEdit* UnmatchedEdit = nullptr;
};
