#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

#include <vector>

// The accessibility events the grids send while the object lives, as a screen reader would
// hear them.
class TAccessibleEvents
{
  public:
    struct TEvent {
        QObject* Object;
        QAccessible::Event Type;
        int Child;
        // The name of what the event is about (a cell's text).
        QString Text;
    };

    TAccessibleEvents();
    ~TAccessibleEvents();

    const std::vector<TEvent>& Events() const;
    void Clear();
    // Was an event of that type sent for that child of the object?
    bool Heard(const QObject* object, QAccessible::Event type, int child) const;
    // The text of the last cell of the object that got the focus; empty for none.
    QString LastFocusText(const QObject* object) const;
};
