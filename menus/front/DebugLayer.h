#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"

#include <string_view>

class ControlProfile;
class Navig2DMenuContainer;
class VLMenu;
class VLMenuItemSprite;

// The developer's progress screen: one touch resets or skips the tutorial, opens or closes the event and
// licence bundles of a card class (0-3: C, B, A, S), or all of them. Its class operations are the game's
// wholesale progress changes on the current profile; each writes what it changed at once.
class DebugLayer : public VLLayer {
public:
    static constexpr int kCategories = 4;
    static constexpr int kButtons = 21;
    static constexpr int kColumns = 3;
    // Every button's press.
    static constexpr int kPressSound = 39;
    static constexpr float kPressPitch = 2.0f;
    static constexpr float kBackFade = 0.4f;
    // What skipping the tutorial marks done and gives.
    static constexpr int kSkippedConvos = 21;
    static constexpr int kSkipGold = 250;
    static constexpr int kSkipTools = 5;
    static constexpr int kSkipRoza = 1;

    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static DebugLayer* layer();
    [[nodiscard]] bool init() override;
    void createMainMenu();

    // Every conversation not done again and the tutorial not over; the bundles stay.
    static bool resetTuto();
    // The conversations below 21 done; the pilot gains 250 gold, 5 tools and the boat of type 1, raced from
    // now on.
    static bool skipTuto();
    static void unlockEvent(int category);
    // The category's events reset.
    static void lockEvent(int category);
    static void unlockLicense(int category);
    // The category's tests reset and the category closed, except class C, which is always open.
    static void lockLicense(int category);
    // Every bundle locked and reset; the story's flags stay.
    static void lockAll();
    // Every bundle unlocked, then the tutorial skipped.
    static bool unlockAll();
    // The profile's career back to a new one: the story's flags, every bundle, the player, the best times
    // and the ghosts, saved. False when the save could not be written (logged; what was on disk stays).
    static bool completelyWipeSession();

    // The button of the label; null for none.
    VLMenuItemSprite* buttonNamed(std::string_view label) const;
    VLMenu* menu() const { return mMenu.get(); }

    void onEnter() override;
    void onExit() override;

    // Fades back to the title menu, once.
    void back();

private:
    RefPtr<VLMenu> mMenu;
    RefPtr<Navig2DMenuContainer> mNavig;
    RefPtr<ControlProfile> mControlProfile;
    bool mLeaving = false;
};
