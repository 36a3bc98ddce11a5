/*
 * Maps an event number to an ordered list of actions and can print that list as text; nothing here
 * carries an action out. A ConvoEvent object holds just the number, and the list is worked out
 * from it by actionsFor. Numbers with irregular results sit in the switch, and the regular runs
 * are computed after it.
 */
#include "story/ConvoEvent.h"

namespace {

using Action = ConvoEvent::Action;
using Kind = ConvoEvent::Action::Kind;

Action done(int convo) {
    return {Kind::Done, convo};
}

} // namespace

std::vector<ConvoEvent::Action> ConvoEvent::actionsFor(int event) {
    const Action showMenu{Kind::ShowMenu};
    const Action menuTutorial{Kind::MenuTutorial};
    const Action titleFade{Kind::TitleFade};
    const Action gold{Kind::Gold, kEventGold};
    switch (event) {
    case 1:
        return {done(0), showMenu};
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        // Event 2 gives conversation 21 and event 6 gives 25.
        return {done(event + 19)};
    case 7:
        return {{Kind::IntroRace}};
    case 8:
        // The order is part of the result: here the gold comes after the fade, while event 12 puts
        // it before.
        return {menuTutorial, done(1), done(2), titleFade, gold};
    case 9:
        return {done(3), {Kind::ShowMenuLicense}};
    case 10:
        return {done(7), showMenu};
    case 11:
        return {menuTutorial, done(12), showMenu};
    case 12:
        return {done(10), gold, menuTutorial, titleFade};
    case 13:
        return {done(7), done(18), menuTutorial, titleFade};
    case 14:
        // An empty list, unlike the fallback at the end: this event does not bring the menu up.
        return {};
    case 15:
        return {done(19), {Kind::TutorialOver}};
    case 16:
        return {done(20)};
    case 17:
        return {done(13), showMenu};
    case 18:
        return {done(17), showMenu};
    case 19:
        return {done(14)};
    case 28:
        return {done(39)};
    case 33:
        return {done(34)};
    case 34:
        return {done(15), showMenu};
    case 35:
        return {done(16), showMenu};
    case 36:
        return {done(40)};
    case 46:
        return {done(52)};
    case 47:
        return {done(51)};
    default:
        break;
    }
    // 20 gives 26, 27 gives 33, 29 gives 35 and 32 gives 38. Events 28 and 33 break the run and
    // have already returned from the switch.
    if ((event >= 20 && event <= 27) || (event >= 29 && event <= 32))
        return {done(event + 6)};
    // 37 gives 42 and 45 gives 50.
    if (event >= 37 && event <= 45)
        return {done(event + 5)};
    // Reached by 0, negative numbers and everything above 47, so an unlisted event still shows the
    // menu.
    return {showMenu};
}

// Joins the actions with commas in list order: event 17 reads "done 13, showMenu". A new Kind
// needs a case here, or it adds no words of its own to the text.
std::string ConvoEvent::describe(const std::vector<Action>& actions) {
    if (actions.empty())
        return "nothing";
    std::string text;
    for (const Action& action : actions) {
        if (!text.empty())
            text += ", ";
        switch (action.kind) {
        case Kind::Done:
            text += "done ";
            text += std::to_string(action.value);
            break;
        case Kind::MenuTutorial:
            text += "menu 2";
            break;
        case Kind::TitleFade:
            text += "title fade";
            break;
        case Kind::Gold:
            text += '+';
            text += std::to_string(action.value);
            text += " gold";
            break;
        case Kind::ShowMenu:
            text += "showMenu";
            break;
        case Kind::ShowMenuLicense:
            text += "showMenuLicense";
            break;
        case Kind::TutorialOver:
            text += "tutorial over";
            break;
        case Kind::IntroRace:
            text += "intro race";
            break;
        }
    }
    return text;
}

ConvoEvent* ConvoEvent::eventWithId(int event) {
    auto* step = newAutoreleased<ConvoEvent>();
    return step->initWithEvent(event) ? step : nullptr;
}

// Takes any number; one without an entry in the table is resolved later, by the fallback in
// actionsFor.
bool ConvoEvent::initWithEvent(int event) {
    mConvoEvent = event;
    return true;
}
