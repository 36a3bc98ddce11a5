#pragma once

#include "engine/nodes/VLLayer.h"

class EventBundle;
class LicenseBundle;

// A mode menu as the title menu drives it: the arcade set-up, the licence categories, the event classes and
// the training menu are layers of their own, made by their factories (ModeMenuFactories) with the title menu
// as their parent and added to it, then shown, hidden and pointed at a bundle through these calls. They call
// the title menu back directly (showMenu, showCampaignMenu) when they close.
class ModeMenuLayer : public VLLayer {
public:
    // Slides the menu in.
    virtual void showMenu() = 0;
    virtual void hideMenu() {}
    // Rebuilds what the menu lists from the save data, before a later showMenu.
    virtual void refreshMenu() {}
    // Opens the list of the licence category, or of the event class, after `delay` seconds; a menu that has
    // no such list shows itself.
    virtual void closeAndGoToBundle(LicenseBundle* bundle, float delay);
    virtual void closeAndGoToBundle(EventBundle* bundle, float delay);
};
