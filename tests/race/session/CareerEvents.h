#pragma once

#include "career/Event.h"
#include "platform/core/RefPtr.h"

#include <cstddef>

// An event of the type from the career's table with exactly `opponents` pilots, else the first with more;
// null when none has enough.
inline RefPtr<Event> eventOfType(int type, std::size_t opponents) {
    RefPtr<Event> larger;
    for (int id = 1; id < Event::kEventCount; ++id) {
        RefPtr<Event> event = RefPtr<Event>::make();
        if (!event->initWithName(id) || event->eventType() != type ||
            event->getPilotsArray().size() < opponents)
            continue;
        if (event->getPilotsArray().size() == opponents)
            return event;
        if (!larger)
            larger = event;
    }
    return larger;
}
