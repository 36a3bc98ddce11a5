#include "tools/lab/LabShareScene.h"

#include "app/shell/AppDelegate.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/nodes/VLLayer.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/front/MenuButtons.h"
#include "menus/front/SocialLinks.h"
#include "platform/AtomicFile.h"
#include "platform/AutoreleasePool.h"
#include "platform/NotificationCenter.h"
#include "sharing/SHR.h"
#include "sharing/SHRConfiguration.h"
#include "sharing/SHRItem.h"
#include "sharing/screens/SHRMail.h"
#include "tools/lab/LabWidgets.h"

namespace {

LabShareScene::Item& chosenItem() {
    static LabShareScene::Item item = LabShareScene::Item::Game;
    return item;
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
        return SHRItem::URL(SocialLinks::kStorePage, MainMenuLayer::kMailTitle);
    case LabShareScene::Item::File:
        return fileItem();
    case LabShareScene::Item::Game:
        break;
    }
    return MainMenuLayer::mailItem();
}

// The plain screen under the composer. The share starts once the scene is on screen, as the title menu's
// button would start it, so the composer has a running scene to come up over.
class LabShareHost : public VLLayer {
public:
    bool init() override {
        if (!VLLayer::init())
            return false;
        if (VLSprite* background = MenuButtons::background())
            addChild(background, -1);
        return true;
    }

    void onEnterTransitionDidFinish() override {
        VLLayer::onEnterTransitionDidFinish();
        if (!_sharer)
            startShare();
    }

private:
    void startShare() {
        // Lab scenes skip the loading screen that sets the kit up.
        if (!SHRConfiguration::isConfigured())
            AppDelegate::setUpSharing();
        SHRItem* item = makeItem();
        if (!item)
            return;
        _sharer = RefPtr<SHRMail>::make();
        for (const char* name : {SHRSharer::kSendDidStart, SHRSharer::kSendDidFinish,
                                 SHRSharer::kSendDidFailWithError, SHRSharer::kSendDidCancel})
            _observations.push_back(platform::NotificationCenter::defaultCenter().observe(
                name, [](const platform::Notification& n) { lab::report("share", n.name); }, _sharer.get()));
        lab::report("share",
                    "mail: " + SHRItem::shareTypeToString(item->shareType()) + " \"" + item->title() + "\"");
        _sharer->setItem(item);
        _sharer->share();
    }

    RefPtr<SHRSharer> _sharer;
    std::vector<platform::NotificationCenter::Subscription> _observations;
};

} // namespace

bool LabShareScene::takeArguments(const std::vector<std::string>& words, std::string& error) {
    std::string which;
    if (!lab::oneWord(words, "share", "mail or queue", which, error))
        return false;
    if (which != "mail") {
        error = "share shows mail (or lists the queue), not '" + which + "'";
        return false;
    }
    return true;
}

std::span<const platform::LaunchOptions::Extra> LabShareScene::options() {
    static const std::vector<platform::LaunchOptions::Extra> extras{
        {"--item", "game|url|file",
         "share mail: what is shared (the title menu's item, the store's address, or the icon as a file)",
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
    };
    return extras;
}

VLScene* LabShareScene::scene() {
    return lab::sceneWith<LabShareHost>();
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
