/*
 * Plays one conversation in a scene of its own and logs what it asks of its host. takeArguments
 * stores the id in the shared settings, scene() builds the backdrop and the host, and entering the
 * host starts the conversation, so the arguments must be taken before the scene is entered. The
 * conversation gets the host as its menu: the menu calls are only logged, while
 * setupControllerForLayer really installs a control profile.
 */
#include "tools/lab/LabConvoLayer.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/sounds/WKLSounds.h"
#include "engine/nodes/VLScene.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MenuButtons.h"
#include "platform/core/Log.h"
#include "story/ConversationScript.h"
#include "story/ConversationWindow.h"
#include "story/ConversationWindowCreator.h"
#include "tools/lab/LabConvoWatcher.h"
#include "tools/lab/LabStoryDump.h"
#include "tools/lab/RaceLabLayer.h"

#include <charconv>

using platform::Log;

LabConvoLayer::Settings& LabConvoLayer::settings() {
    static Settings chosen;
    return chosen;
}

bool LabConvoLayer::takeArguments(const std::vector<std::string>& words, std::string& error) {
    int id = -1;
    const std::string word = words.empty() ? std::string() : words.front();
    // The whole word must be used up: "12" passes, "12x" stops at the x, and an empty word fails
    // to parse. from_chars takes no leading space or plus sign either.
    const auto [end, problem] = std::from_chars(word.data(), word.data() + word.size(), id);
    if (words.size() != 1 || problem != std::errc() || end != word.data() + word.size()) {
        error = "convo wants one conversation id, 0 to 52";
        return false;
    }
    if (!ConversationScript::forConvo(id)) {
        error = "conversation " + word + " has no script (ids 0 to 52 have one, but 11 and 18)";
        return false;
    }
    settings().convo = id;
    return true;
}

VLScene* LabConvoLayer::scene() {
    VLScene* scene = VLScene::node();
    auto* host = newAutoreleased<LabConvoLayer>();
    if (!scene || !host->init())
        return nullptr;
    // The scene works without a backdrop; when there is one, z order -1 keeps it behind the host.
    if (VLSprite* background = MenuButtons::background())
        scene->addChild(background, -1);
    scene->addChild(host);
    return scene;
}

LabConvoLayer::LabConvoLayer() = default;

LabConvoLayer::~LabConvoLayer() = default;

void LabConvoLayer::onEnter() {
    VLLayer::onEnter();
    // Made here, as the loading screen would have made it: the letters' blips and the newspapers' spin.
    WKLSounds::sharedInstance();
    RootViewController* root = AppDelegate::getViewController();
    if (root) {
        // Return stands for the cabinet's A.
        root->turniCadeOn();
        // The watcher hangs on the root view, not on this scene, and the tag keeps a second entry
        // from adding another one.
        if (!root->view()->getChildByTag(LabConvoWatcher::kTag))
            if (LabConvoWatcher* watcher = LabConvoWatcher::watcher(RaceLabLayer::settings().autopilot))
                root->view()->addChild(watcher, 0, LabConvoWatcher::kTag);
    }
    // On the first entry mStarted is still false, so this call is not logged as the controller
    // coming back from the conversation.
    setupControllerForLayer();
    if (mStarted)
        return;
    // Set before the conversation is made, so that entering again neither restarts it nor retries
    // one that could not be made.
    mStarted = true;
    const int id = settings().convo;
    Log::info("convo: %s", describeConvo(id).c_str());
    ConversationWindow* conversation = ConversationWindowCreator::createConvo(id, this);
    if (!conversation) {
        Log::error("convo: conversation %d cannot be made", id);
        return;
    }
    conversation->setPosition({0, 0});
    addChild(conversation);
    conversation->startConvo();
}

void LabConvoLayer::onExit() {
    // Removes the same object that setupControllerForLayer installed; mProfile keeps it, ready for
    // a later entry.
    if (mProfile)
        if (RootViewController* root = AppDelegate::getViewController())
            root->removeControlProfile(mProfile.get());
    VLLayer::onExit();
}

void LabConvoLayer::hideMenu() {
    Log::info("convo: host hideMenu");
}

void LabConvoLayer::showMenu() {
    Log::info("convo: host showMenu");
}

void LabConvoLayer::closeAndGoToParent() {
    Log::info("convo: host closeAndGoToParent");
}

void LabConvoLayer::showMenuLicense() {
    Log::info("convo: host showMenuLicense");
}

void LabConvoLayer::setupControllerForLayer() {
    RootViewController* root = AppDelegate::getViewController();
    if (!root)
        return;
    if (!mProfile)
        mProfile = ControlProfile::profileWithBlock([](bool pressed, int code) {
            Log::info("convo: the host's controller: %s %d", pressed ? "press" : "release", code);
        });
    root->setControlProfile(mProfile.get());
    if (mStarted)
        Log::info("convo: host takes the controller");
}
