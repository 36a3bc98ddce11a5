#include "menus/modes/ModeMenus.h"

#include "menus/front/MainMenuLayer.h"
#include "menus/modes/ArcadeMenuInfo.h"
#include "menus/modes/EventClassLayer.h"
#include "menus/modes/LicenseLayer.h"
#include "menus/modes/TrainingLayer.h"

void installModeMenus() {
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
