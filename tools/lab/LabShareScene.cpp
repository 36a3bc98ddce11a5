#include "tools/lab/LabShareScene.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/RootViewController.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/render/VLGLView.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLayer.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/front/MenuButtons.h"
#include "menus/front/SocialLinks.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/HttpClient.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OpenURL.h"
#include "platform/core/Window.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRItem.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "sharing/screens/SHRFormControllerLargeTextField.h"
#include "sharing/screens/SHRMail.h"
#include "sharing/screens/SHRTwitter.h"
#include "tools/lab/LabWidgets.h"

namespace {

enum class Service { Mail, Twitter };

struct Choices {
    Service service = Service::Mail;
    LabShareScene::Item item = LabShareScene::Item::Game;
    bool fetchLogin = false;
    bool untilDone = false;
};

// How --until-done ends the run, set by the lab's main.
struct Finish {
    std::function<void()> quit;
    std::string screenshot;
};

Finish& finish() {
    static Finish hook;
    return hook;
}

Choices& choices() {
    static Choices chosen;
    return chosen;
}

LabShareScene::Item& chosenItem() {
    return choices().item;
}

const char* serviceName() {
    return choices().service == Service::Twitter ? "twitter" : "mail";
}

// The browser, played by the lab: the login page is fetched and its redirects followed, so the service's
// answer reaches the game's callback listener as a browser would carry it there. Asynchronous, since the
// listener answers on the main queue's watch.
bool fetchLoginPage(const std::string& url) {
    lab::report("share", "browser: " + url);
    platform::HttpClient::Request page;
    page.url = url;
    page.timeout = 20;
    platform::HttpClient::shared().send(std::move(page), [](const platform::HttpClient::Response& reply) {
        std::string line = "browser: ended at " + reply.url + " (" + std::to_string(reply.status);
        if (reply.error != platform::HttpClient::Error::None)
            line += ", " + std::string(platform::HttpClient::describe(reply.error)) + ": " + reply.message;
        lab::report("share", line + ")");
    });
    return true;
}

// The file share attaches the game's icon as it lies in the bundle, without a title, so the body names it.
SHRItem* fileItem() {
    const std::string path =
        VLFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(MainMenuLayer::kShareImage);
    std::string bytes;
    std::string error;
    if (!platform::AtomicFile::read(path, bytes, &error)) {
        lab::report("share", "the file " + path + " cannot be read: " + error);
        return nullptr;
    }
    return SHRItem::file(SHRItem::Data(bytes.begin(), bytes.end()), MainMenuLayer::kShareImage, "image/png",
                         {});
}

SHRItem* makeItem() {
    switch (chosenItem()) {
    case LabShareScene::Item::URL:
        return SHRItem::URL(SocialLinks::kStorePage, choices().service == Service::Twitter
                                                         ? MainMenuLayer::kTwitterTitle
                                                         : MainMenuLayer::kMailTitle);
    case LabShareScene::Item::File:
        return fileItem();
    case LabShareScene::Item::Game:
        break;
    }
    return choices().service == Service::Twitter ? MainMenuLayer::twitterItem() : MainMenuLayer::mailItem();
}

// A notification's name, with what the player would be told of it: the login's outcome, the failure's text.
std::string describe(const platform::Notification& notification, const WeakRef<SHRSharer>& sender) {
    std::string line = notification.name;
    if (const auto success = notification.userInfo.find("success"); success != notification.userInfo.end())
        line += success->second.toBool() ? " (logged in)" : " (not logged in)";
    if (notification.name == SHRSharer::kSendDidFailWithError)
        if (SHRSharer* sharer = sender.get();
            sharer && sharer->lastError() && !sharer->lastError()->localizedDescription.empty())
            line += ": " + sharer->lastError()->localizedDescription;
    return line;
}

// The plain screen under the composer or form. The share starts once the scene is on screen, as the title
// menu's button would start it, so the composer has a running scene to come up over.
class LabShareHost : public VLLayer {
public:
    ~LabShareHost() override {
        if (choices().fetchLogin)
            platform::setURLOpener(nullptr);
    }

    bool init() override {
        if (!VLLayer::init())
            return false;
        if (VLSprite* background = MenuButtons::background())
            addChild(background, -1);
        return true;
    }

    void onEnterTransitionDidFinish() override {
        VLLayer::onEnterTransitionDidFinish();
        // The keyboard stands in for the cabinet's reader, which the loading screen's preload turns on in
        // the game: Escape, Backspace, the arrows and Return reach the screens and notices as they do there.
        if (RootViewController* root = AppDelegate::getViewController())
            root->turniCadeOn();
        if (!_sharer)
            startShare();
        if (choices().fetchLogin || choices().untilDone)
            scheduleUpdate();
    }

    // The kit's activity box outlives any screen; it goes with the lab's one scene, while the director that
    // runs its spinner is still there.
    void onExit() override {
        SHRActivityIndicator::purgeCurrentIndicator();
        VLLayer::onExit();
    }

    void update(float) override {
        if (!_sharer)
            return;
        if (choices().fetchLogin)
            playThePlayer();
        if (choices().untilDone)
            endOnceDone();
    }

private:
    // Where the lab plays the browser it plays the player too: the tweet form, once it has been seen a
    // moment (a screenshot catches it) and the queue's replay that its login started is over, is sent as it
    // came, as its Send button sends it. The tweets that waited thus go before the new one.
    void playThePlayer() {
        // The sharer shows the form as its navigation's top page.
        auto* form = dynamic_cast<SHRFormControllerLargeTextField*>(_sharer->topViewController());
        if (!form || SHR::currentHelper()->currentView() != _sharer.get() || !_sharer->isPresented() ||
            !form->isSendEnabled()) {
            _formFrames = 0;
            return;
        }
        if (++_formFrames < kFormFramesBeforeSend || SHR::currentHelper()->isReplayingOfflineQueue())
            return;
        lab::report("share", "player: " + form->sendButtonTitle());
        _formFrames = 0;
        form->save();
    }

    // The run ends once the share is over (sent, failed, cancelled, or, where the lab does not play the
    // player, waiting for one on its login page or form) and no replay is under way, and has stayed so a
    // moment: the replay the kit's set-up asks for starts at the next frame, and the picture shows what
    // came last settled.
    void endOnceDone() {
        const bool waitsForThePlayer = !choices().fetchLogin && SHR::currentHelper()->currentView();
        const bool done =
            (_shareOver || waitsForThePlayer) && !SHR::currentHelper()->isReplayingOfflineQueue();
        _doneFrames = done ? _doneFrames + 1 : 0;
        if (_doneFrames < kDoneFramesBeforeEnd || !finish().quit)
            return;
        lab::report("share", "done");
        if (!finish().screenshot.empty())
            if (VLGLView* view = VLDirector::sharedDirector()->view(); view && view->context())
                view->context()->captureNextPresent(finish().screenshot);
        finish().quit();
        unscheduleUpdate();
    }

    void heard(const platform::Notification& n) {
        if (n.name == SHRSharer::kSendDidFinish || n.name == SHRSharer::kSendDidCancel)
            _shareOver = true;
        // A failure that asks for the login again goes on after it.
        else if (n.name == SHRSharer::kSendDidFailWithError)
            _shareOver = _sharer->pendingAction() == SHRSharer::SHRPendingNone;
        else if (n.name == SHRSharer::kAuthDidFinish && !n.userInfo.at("success").toBool())
            _shareOver = true;
    }

    void startShare() {
        // Lab scenes skip the loading screen that sets the kit up.
        if (!SHRConfiguration::isConfigured())
            AppDelegate::setUpSharing();
        SHRItem* item = makeItem();
        if (!item)
            return;
        if (choices().fetchLogin)
            platform::setURLOpener(fetchLoginPage);
        if (choices().service == Service::Twitter)
            _sharer = RefPtr<SHRTwitter>::make();
        else
            _sharer = RefPtr<SHRMail>::make();
        WeakRef<SHRSharer> sharer(_sharer.get());
        // The queue's replay, which the kit's set-up starts, tells how each waiting share ended, as the
        // game's notices do.
        for (const char* name :
             {SHR::kOfflineShareSent, SHR::kOfflineShareFailed, SHR::kOfflineShareNeedsLogin})
            _observations.push_back(platform::NotificationCenter::defaultCenter().observe(
                name, [](const platform::Notification& n) {
                    std::string line = "replay: " + n.name + " (" + n.userInfo.at("title").toString() + ")";
                    if (const std::string error = n.userInfo.at("error").toString(); !error.empty())
                        line += ": " + error;
                    if (n.name == SHR::kOfflineShareNeedsLogin)
                        line += n.userInfo.at("loginRefused").toBool() ? ": the login was turned down"
                                                                       : ": not logged in";
                    lab::report("share", line);
                }));
        for (const char* name :
             {SHRSharer::kSendDidStart, SHRSharer::kSendDidFinish, SHRSharer::kSendDidFailWithError,
              SHRSharer::kSendDidCancel, SHRSharer::kAuthDidFinish})
            _observations.push_back(platform::NotificationCenter::defaultCenter().observe(
                name,
                [this, sharer](const platform::Notification& n) {
                    lab::report("share", describe(n, sharer));
                    heard(n);
                },
                _sharer.get()));
        lab::report("share", std::string(serviceName()) + ": " +
                                 SHRItem::shareTypeToString(item->shareType()) + " \"" + item->title() +
                                 "\"");
        _sharer->setItem(item);
        _sharer->share();
    }

    static constexpr int kFormFramesBeforeSend = 60;
    static constexpr int kDoneFramesBeforeEnd = 30;

    RefPtr<SHRSharer> _sharer;
    int _formFrames = 0;
    int _doneFrames = 0;
    bool _shareOver = false;
    std::vector<platform::NotificationCenter::Subscription> _observations;
};

} // namespace

bool LabShareScene::takeArguments(const std::vector<std::string>& words, std::string& error) {
    std::string which;
    if (!lab::oneWord(words, "share", "mail, twitter or queue", which, error))
        return false;
    if (which == "mail")
        choices().service = Service::Mail;
    else if (which == "twitter")
        choices().service = Service::Twitter;
    else {
        error = "share shows mail or twitter (or lists the queue), not '" + which + "'";
        return false;
    }
    if (choices().service == Service::Twitter && chosenItem() == Item::File) {
        error = "share twitter sends the game's item or the store's address (--item game|url): Twitter "
                "takes no files";
        return false;
    }
    return true;
}

std::span<const platform::LaunchOptions::Extra> LabShareScene::options() {
    static const std::vector<platform::LaunchOptions::Extra> extras{
        {"--item", "game|url|file",
         "share mail or twitter: what is shared (the title menu's item, the store's address, or for mail "
         "the icon as a file)",
         [](const std::string& value, std::string& error) {
             if (value == "game")
                 chosenItem() = Item::Game;
             else if (value == "url")
                 chosenItem() = Item::URL;
             else if (value == "file")
                 chosenItem() = Item::File;
             else {
                 error = "--item wants game, url or file, not '" + value + "'";
                 return false;
             }
             return true;
         }},
        {"--fetch-login", "",
         "share twitter: the lab plays the browser, fetching the login page and following it back to the "
         "game, instead of opening it with xdg-open; then it plays the player, sending the tweet form a "
         "second after it comes up, once the queue's replay is over",
         [](const std::string&, std::string&) { return choices().fetchLogin = true; }},
        {"--until-done", "",
         "share mail or twitter: the run ends half a second after the share is over (sent, failed, or "
         "waiting for the player where the lab does not play one) and the queue's replay too, --frames "
         "being only the most it may take",
         [](const std::string&, std::string&) { return choices().untilDone = true; }},
    };
    return extras;
}

VLScene* LabShareScene::scene() {
    return lab::sceneWith<LabShareHost>();
}

void LabShareScene::setFinish(std::function<void()> quit, std::string screenshot) {
    finish() = {std::move(quit), std::move(screenshot)};
}

void printShareQueue(std::FILE* out) {
    AutoreleasePool pool;
    const platform::PropertyValue::Array entries = SHR::getOfflineQueueList();
    std::fprintf(out, "offline queue %s: %zu entries\n", SHR::offlineQueueListPath().c_str(), entries.size());
    int number = 0;
    for (const platform::PropertyValue& entry : entries) {
        ++number;
        const platform::PropertyValue::Dictionary* fields = entry.dictionary();
        const platform::PropertyValue::Dictionary* item = nullptr;
        std::string sharer = "?";
        if (fields) {
            if (const auto found = fields->find("sharer"); found != fields->end())
                sharer = found->second.toString();
            if (const auto found = fields->find("item"); found != fields->end())
                item = found->second.dictionary();
        }
        std::string title;
        int type = SHRItem::SHRShareTypeUndefined;
        if (item) {
            if (const auto found = item->find("title"); found != item->end())
                title = found->second.toString();
            if (const auto found = item->find("shareType"); found != item->end())
                type = static_cast<int>(found->second.toInteger());
        }
        std::fprintf(out, "  %d. %-12s \"%s\" %s%s\n", number, sharer.c_str(), title.c_str(),
                     SHRItem::shareTypeToString(type).c_str(),
                     SHR::isOfflineQueueEntry(entry) ? "" : " (damaged: a flush drops it)");
    }
}
