/*
 * Builds a modeless dialog that takes a pasted list and reports what became of it. Find only emits
 * ListSubmitted with the raw text; the search itself is done by whoever receives the signal.
 * SetFinding(true) marks its start and wipes the earlier report, and ShowResult fills in the
 * outcome. ShowResult leaves the Find button as it is, so SetFinding(false) is needed as well
 * before another list can be submitted.
 */
#include "app/IdListBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TIdListBox::TIdListBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IdListBox"));
    setWindowTitle(QStringLiteral("Find list"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Paste identifiers or gene names: one a line, or separated by "
                                             "tabs, commas, semicolons or blanks. Find puts those found into "
                                             "the search box as an id: term; terms typed after it narrow "
                                             "the list."),
                              this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);

    ListEdit = new QPlainTextEdit(this);
    ListEdit->setObjectName(QStringLiteral("ListEdit"));
    // The Tab key types a tab into the list, where tabs are separators, instead of moving the
    // focus on.
    ListEdit->setTabChangesFocus(false);
    ListEdit->setAccessibleName(QStringLiteral("Identifiers or gene names"));
    layout->addWidget(ListEdit, 3);

    ListStatus = new QLabel(this);
    ListStatus->setObjectName(QStringLiteral("ListStatus"));
    layout->addWidget(ListStatus);

    auto* unmatchedLabel = new QLabel(QStringLiteral("&Not found:"), this);
    layout->addWidget(unmatchedLabel);
    UnmatchedEdit = new QPlainTextEdit(this);
    UnmatchedEdit->setObjectName(QStringLiteral("UnmatchedEdit"));
    UnmatchedEdit->setReadOnly(true);
    // A label takes no input itself; its buddy gets the focus when the label's shortcut, Alt+N, is
    // pressed.
    unmatchedLabel->setBuddy(UnmatchedEdit);
    layout->addWidget(UnmatchedEdit, 1);

    auto* buttons = new QDialogButtonBox(this);
    // The role places the button; the button box's accepted signal is connected to nothing here,
    // so the click alone reaches ListSubmitted.
    FindButton = buttons->addButton(QStringLiteral("&Find"), QDialogButtonBox::AcceptRole);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    FindButton->setAutoDefault(false);
    QPushButton* closeButton = buttons->addButton(QDialogButtonBox::Close);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    closeButton->setAutoDefault(false);
    layout->addWidget(buttons);

    // Find keeps the box open: the list is often corrected and searched again.
    connect(FindButton, &QPushButton::clicked, this, [this] { emit ListSubmitted(ListEdit->toPlainText()); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    resize(360, 420);
}

void TIdListBox::SetFinding(bool finding)
{
    FindButton->setEnabled(!finding);
    // Only the start touches the texts, so a result shown before SetFinding(false) stays on
    // screen.
    if (finding) {
        ListStatus->setText(QStringLiteral("Finding\u2026"));
        UnmatchedEdit->clear();
    }
}

void TIdListBox::ShowResult(const TIdListResult& result)
{
    ListStatus->setText(QString::fromStdU16String(IdListStatusText(result)));
    QStringList unmatched;
    for (const std::u16string& entry : result.Unmatched)
        unmatched.append(QString::fromStdU16String(entry));
    // Replaces the whole text, one entry a line; with nothing unmatched the joined string is empty
    // and the field is cleared.
    UnmatchedEdit->setPlainText(unmatched.join(QLatin1Char('\n')));
}
