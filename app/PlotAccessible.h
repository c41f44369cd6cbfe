#pragma once

#include <QComboBox>

// A combo box that a screen reader calls by its accessible name ("X axis"), reading its
// current item as the value. Qt's own interface for combo boxes on Linux names a box by its
// current item, so boxes of field names would all sound alike; a class of its own gets an
// interface of its own, since Qt looks interfaces up by the most derived class first.
class TNamedComboBox : public QComboBox
{
    Q_OBJECT

  public:
    explicit TNamedComboBox(QWidget* parent);
};
