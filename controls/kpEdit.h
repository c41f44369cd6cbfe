#pragma once

#include "controls/kpDrawStyle.h"
#include "platform/Grids.h"

#include <QLineEdit>
#include <QMargins>

#include <functional>

class QFocusEvent;
class QKeyEvent;

namespace kp
{
class TStringGrid;
}

// A one-line edit box that honours its alignment, reports Enter through its own event
// instead of taking it, and never keeps a line break in its text (pasted line breaks
// become spaces, the selection covering the same characters as before).
class TEdit : public QLineEdit
{
    Q_OBJECT

  public:
    using TNotifyEvent = std::function<void(QObject* sender)>;
    // Key is the typed character; setting it to 0 swallows the key.
    using TKeyPressEvent = std::function<void(QObject* sender, QChar& key)>;

    explicit TEdit(QWidget* parent = nullptr);

    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);

    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }

    // Raised for every change of the text (also the cleaned text after a line break went).
    TNotifyEvent OnChange;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnterKeyPress;

  protected:
    virtual void KeyPress(QChar& key);
    virtual void Change();

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    void RecreateWindow();

    bool FWordWrap = false;
    bool FAutoSelect = true;
};

// The extended grid's in-place editor: shows the edited cell's text in the cell's own
// style (alignment, font, colours, margins, image space, vertical position).
class TkpInplaceEdit : public platform::TInplaceEdit
{
    Q_OBJECT

  public:
    explicit TkpInplaceEdit(kp::TStringGrid& grid);

    kp::TStringGrid& KpGrid() const { return FKpGrid; }
    // Text area inside the editor, computed by UpdateContents.
    const QMargins& Margins() const { return FMargins; }

    // Sets the editor up for the grid's current cell.
    void UpdateContents() override;
    // Applies the margins to the text area and keeps the caret in view.
    void BoundsChanged() override;

  private:
    // The margins for the editor's current size from the style UpdateContents resolved.
    void ComputeMargins();

    kp::TStringGrid& FKpGrid;
    QMargins FMargins;
    TDrawTextStyle FStyle;
    int FImageWidth = -1; // width of the column's images, -1 without a list
    int FFontHeight = 0;
};
