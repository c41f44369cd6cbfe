#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right and starts a new row where the next one does not fit,
// so that a row of controls folds into more rows as its widget gets narrower. What a row
// has to spare goes to its items that expand horizontally; an item wider than the whole
// width is given the width, down to its minimum. Items are centred in their row's height.
class TFlowLayout : public QLayout
{
  public:
    explicit TFlowLayout(QWidget* parent = nullptr);
    ~TFlowLayout() override;

    void AddLayout(QLayout* layout);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

  private:
    int Spacing(Qt::Orientation orientation) const;
    // Places the items in rect when place is set; the height they take at rect's width.
    int Arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> FItems;
    mutable int FCachedWidth = -1;
    mutable int FCachedHeight = 0;
};
