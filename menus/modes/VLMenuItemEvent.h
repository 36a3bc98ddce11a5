#pragma once

#include "engine/nodes/VLMenuItemSprite.h"
#include "platform/core/RefPtr.h"

class Event;

// A card of a career bundle's strip: a menu item of images that knows its event.
class VLMenuItemEvent : public VLMenuItemSprite {
public:
    // Autoreleased.
    [[nodiscard]] static VLMenuItemEvent* itemWithEvent(Event* event, VLNode* normal, VLNode* selected,
                                                        Block block);

    Event* event() const { return mEvent.get(); }
    void setEvent(Event* event) { mEvent = event; }

private:
    RefPtr<Event> mEvent;
};
