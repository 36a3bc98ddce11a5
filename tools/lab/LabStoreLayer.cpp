/*
 * Opens the store screen for gold or tools over a plain background and reports the player's
 * balance as the store works. takeArguments() records the choice in a static flag that scene() and
 * the host layer read later, so it has to run first; without it the gold screen opens. The host
 * reports on opening, on closing and at three of the store's notifications.
 */
#include "tools/lab/LabStoreLayer.h"

#include "app/shell/IAPHelper.h"
#include "career/GlobalDataManager.h"
#include "career/PilotPlayer.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLScene.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/IapScreenLayer.h"
#include "menus/front/MenuButtons.h"
#include "platform/core/NotificationCenter.h"
#include "tools/lab/LabWidgets.h"

namespace {

// Returned by reference, so that takeArguments() can assign through the call.
bool& forTools() {
    static bool tools = false;
    return tools;
}

std::string balance() {
    const PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    if (!player)
        return "no player";
    return "gold " + std::to_string(player->currentGold()) + ", tools " +
           std::to_string(player->currentTool());
}

// The plain screen under the store: it reports what the store posts and what the screen shows.
class LabStoreHost : public VLLayer {
public:
    bool init() override {
        if (!VLLayer::init())
            return false;
        // The page does without a background if there is none, but not without the store screen
        // below.
        if (VLSprite* background = MenuButtons::background())
            addChild(background, -1);
        lab::report("store",
                    std::string(forTools() ? "the tools screen" : "the gold screen") + "; " + balance());
        IapScreenLayer* screen = IapScreenLayer::layerFor(forTools(), [](bool bought) {
            lab::report("store", std::string("closed, bought ") + (bought ? "YES" : "NO") + "; " + balance());
        });
        if (!screen)
            return false;
        _screen = screen;
        addChild(screen, 5);
        // After the screen's own observers, so that what it made of each notification is reported.
        for (const char* name :
             {IAPHelper::kProductsLoaded, IAPHelper::kProductPurchased, IAPHelper::kProductPurchaseFailed})
            _observations.push_back(platform::NotificationCenter::defaultCenter().observe(
                name, [this](const platform::Notification& n) { heard(n.name); }));
        return true;
    }

private:
    // Writes one line such as "NAME; gold 500, tools 3; prices A B". Missing or hidden price
    // labels are skipped, and "none" stands for no visible price.
    void heard(const std::string& name) {
        std::string line = name;
        line.append("; ").append(balance());
        if (IapScreenLayer* screen = _screen.get()) {
            line.append("; prices");
            bool any = false;
            for (int index = 0; index < 4; ++index)
                if (const VLLabelTTF* label = screen->priceLabel(index); label && label->visible()) {
                    line.append(" ").append(label->string());
                    any = true;
                }
            if (!any)
                line.append(" none");
        }
        lab::report("store", line);
    }

    // Weak, because notifications can still arrive after the screen has gone; heard() then leaves
    // the prices out.
    WeakRef<IapScreenLayer> _screen;
    // The callbacks capture this, so the subscriptions are kept with the host they call.
    std::vector<platform::NotificationCenter::Subscription> _observations;
};

} // namespace

// On a wrong word it fills error and leaves the earlier choice unchanged.
bool LabStoreLayer::takeArguments(const std::vector<std::string>& words, std::string& error) {
    std::string which;
    if (!lab::oneWord(words, "store", "gold or tools", which, error))
        return false;
    if (which != "gold" && which != "tools") {
        error = "store shows gold or tools, not '" + which + "'";
        return false;
    }
    forTools() = which == "tools";
    return true;
}

VLScene* LabStoreLayer::scene() {
    return lab::sceneWith<LabStoreHost>();
}
