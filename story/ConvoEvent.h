#pragma once

#include "engine/core/scene/VLNodeRGBA.h"
#include "story/ConversationProtocol.h"

#include <string>
#include <vector>

// The closing step of a conversation: never shown, it carries the scripted event that the conversation runs
// in its place (ConversationWindow::launchEvent). The event table lives here too, as a list of actions run
// in order, so that the player, the reports and the tests read one table.
//
//     event   actions
//     1       done 0, showMenu
//     2-6     done event + 19
//     7       the intro race
//     8       menu 2, done 1, done 2, title fade, +50 gold
//     9       done 3, showMenuLicense
//     10      done 7, showMenu
//     11      menu 2, done 12, showMenu
//     12      done 10, +50 gold, menu 2, title fade
//     13      done 7, done 18, menu 2, title fade
//     14      nothing
//     15      done 19, tutorial over
//     16-19   done 20, done 13 + showMenu, done 17 + showMenu, done 14
//     20-27   done event + 6;  28 done 39;  29-32 done event + 6;  33 done 34
//     34, 35  done 15, done 16, each + showMenu
//     36      done 40;  37-45 done event + 5;  46 done 52;  47 done 51
//     other   showMenu
class ConvoEvent : public VLNodeRGBA, public ConversationProtocol {
public:
    static constexpr int kEventGold = 50;

    struct Action {
        enum class Kind {
            Done,            // the conversation `value` is done
            MenuTutorial,    // the title menu reopens the tutorial (menu settings 2, 0)
            TitleFade,       // back to the title menu through a 0.4 s fade
            Gold,            // `value` gold for the player
            ShowMenu,        // the host shows its menu
            ShowMenuLicense, // the host shows its licence menu
            TutorialOver,    // the tutorial is over for good
            IntroRace,       // the intro race starts at once
        };
        Kind kind;
        int value = 0;
        bool operator==(const Action&) const = default;
    };

    // The actions of an event, in the order they run.
    static std::vector<Action> actionsFor(int event);
    // "menu 2, done 1, done 2, title fade, +50 gold"; "nothing" for none.
    static std::string describe(const std::vector<Action>& actions);

    // Autoreleased.
    [[nodiscard]] static ConvoEvent* eventWithId(int event);
    [[nodiscard]] bool initWithEvent(int event);
    int convoEventName() const { return mConvoEvent; }

    void showNextElement() override {}
    void showAnimation() override {}
    void hideAnimation() override {}
    void setConversationWindow(ConversationWindow*) override {}
    ConvoEvent* eventStep() override { return this; }

private:
    int mConvoEvent = 0;
};
