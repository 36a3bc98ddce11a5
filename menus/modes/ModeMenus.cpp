/*
 * Fills in the function slots through which the title menu, the shell, the race and the settings
 * reach screens they do not name themselves. installGameScreens sets the slots one after another
 * and ends with installModeMenus, which supplies the makers of the arcade, licence, event class
 * and training menus. Nothing is built here: a screen is made when the slot's owner calls its
 * function.
 */
#include "menus/modes/ModeMenus.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "menus/front/CreditLayer.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/front/ProfileBox.h"
#include "menus/front/SceneMainMenu.h"
#include "menus/modes/ArcadeMenuInfo.h"
#include "menus/modes/EventClassLayer.h"
#include "menus/modes/LicenseLayer.h"
#include "menus/modes/TrainingLayer.h"
#include "race/actors/GhostSprite.h"
#include "race/session/GameLayer.h"
#include "race/session/PauseMenu.h"
#include "story/StoryCoders.h"
#include "ui/widgets/NoticeWindow.h"

void installModeMenus() {
    // Works on a copy of the makers already set, so a maker that is not assigned below keeps its
    // present value when the whole set is written back.
    ModeMenuFactories factories = MainMenuLayer::modeMenuFactories();
    factories.arcade = [](MainMenuLayer* parent) -> ModeMenuLayer* {
        return ArcadeMenuInfo::layerWithParent(parent);
    };
    factories.licenses = [](MainMenuLayer* parent) -> ModeMenuLayer* {
        return LicenseLayer::layerWithParent(parent);
    };
    factories.eventClasses = [](MainMenuLayer* parent) -> ModeMenuLayer* {
        return EventClassLayer::layerWithParent(parent);
    };
    factories.training = [](MainMenuLayer* parent) -> ModeMenuLayer* {
        return TrainingLayer::layerWithParent(parent);
    };
    MainMenuLayer::setModeMenuFactories(std::move(factories));
}

void installGameScreens() {
    AppDelegate::setMainMenuScene(&SceneMainMenu::scene);
    AppDelegate::setPauseQuestion(&PauseMenu::PauseIfYouCanPlz);
    GameLayer::setCreditsLayerFactory(
        [](GameLayer* game) -> VLNode* { return CreditLayer::layerWithGame(game); });
    AppDelegate::setPendingSaves(
        [](std::chrono::milliseconds limit) { GhostSprite::waitForArchives(limit); });
    GlobalSettings::setProfileSlotCheck(&ProfileBox::checkIfUsed);
    NoticeWindow::install();
    installStory();
    installModeMenus();
}
