/*
 * Collects the events handed to the grids' accessibility listener in one static list that the
 * tests search. Construction empties the list and installs Record, destruction removes it and
 * empties the list again, so keep one recorder alive at a time: a second would clear the first's
 * events.
 */
#include "AccessibleEvents.h"

#include "platform/GridAccessible.h"

#include <algorithm>

namespace
{

std::vector<TAccessibleEvents::TEvent>& Store()
{
    static std::vector<TAccessibleEvents::TEvent> events;
    return events;
}

void Record(QAccessibleEvent* event)
{
    // The name is read while the event is sent; the cell's text may differ by the time a test
    // looks.
    QAccessibleInterface* iface = event->accessibleInterface();
    Store().push_back(
        {event->object(), event->type(), event->child(), iface ? iface->text(QAccessible::Name) : QString()});
}

} // namespace

TAccessibleEvents::TAccessibleEvents()
{
    Store().clear();
    platform::SetGridAccessibleListener(Record);
}

TAccessibleEvents::~TAccessibleEvents()
{
    platform::SetGridAccessibleListener(nullptr);
    Store().clear();
}

const std::vector<TAccessibleEvents::TEvent>& TAccessibleEvents::Events() const
{
    return Store();
}

void TAccessibleEvents::Clear()
{
    Store().clear();
}

bool TAccessibleEvents::Heard(const QObject* object, QAccessible::Event type, int child) const
{
    return std::any_of(Store().begin(), Store().end(), [&](const TEvent& event) {
        return event.Object == object && event.Type == type && event.Child == child;
    });
}

QString TAccessibleEvents::LastFocusText(const QObject* object) const
{
    for (auto event = Store().rbegin(); event != Store().rend(); ++event) {
        if (event->Object == object && event->Type == QAccessible::Focus)
            return event->Text;
    }
    return {};
}
