/*
 * Turns the steps of a script, in order, into dialogs appended to one conversation: a newspaper
 * step becomes a picture page, any other step a speaker window with one text page per line. A step
 * whose window cannot be made is skipped, so it shortens the conversation instead of cancelling
 * it. The script's event, if it has one, goes in last.
 */
#include "story/ConversationWindowCreator.h"

#include "app/settings/GlobalSettings.h"
#include "engine/core/scene/VLDirector.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "story/ConversationScript.h"
#include "story/ConversationWindow.h"
#include "story/ConvoEvent.h"
#include "story/DialogElement.h"
#include "story/DialogWindow.h"
#include "story/NewspaperWindow.h"

using platform::Log;

// The y is negative because a window's origin is the top edge of its band and y grows upwards: -30
// starts the text 30 points below that edge.
CGPoint ConversationWindowCreator::textOrigin() {
    return GlobalSettings::sharedInstance()->isOnIpad() ? CGPoint{12, -60} : CGPoint{6, -30};
}

ConversationWindow* ConversationWindowCreator::createConvo(int id, VLDelegate<WKLMenuProtocol> host) {
    // Checked before the conversation is made: a conversation takes the controller as it is made.
    const ConversationScript* script = ConversationScript::forConvo(id);
    if (!script)
        return nullptr;
    VLDirector* director = VLDirector::sharedDirector();
    const CGSize screen = director ? director->winSize() : CGSize{};
    ConversationWindow* conversation = ConversationWindow::windowWithParent(host);
    if (!conversation)
        return nullptr;
    const CGPoint origin = textOrigin();
    for (const ConversationScript::Step& step : script->steps) {
        if (step.newspaper) {
            const std::string image = NewspaperWindow::imageFor(step.number);
            NewspaperWindow* page = NewspaperWindow::windowWithFile(image);
            if (!page) {
                Log::error("story: conversation %d goes on without its newspaper '%s'", id, image.c_str());
                continue;
            }
            page->setPosition({screen.width * 0.5f, screen.height * 0.5f});
            conversation->addDialog(page);
            continue;
        }
        DialogWindow* window = DialogWindow::windowWithAvatar(step.number);
        if (!window)
            continue;
        window->setAnchorPoint({0, 1});
        // On a screen 320 points high the band's top edge stands at y = 192, and the pages hang
        // below it.
        window->setPosition({0, screen.height * 0.6f});
        for (std::string_view line : step.lines)
            window->addDialogElement(
                DialogElement::elementWithTxt(platform::Localization::localized(line), origin));
        conversation->addDialog(window);
    }
    // Appended after the windows, so the event's place in the conversation follows the last spoken
    // page.
    if (script->event != ConversationScript::kNoEvent)
        conversation->addDialog(ConvoEvent::eventWithId(script->event));
    return conversation;
}
