#include "tools/lab/LabTitleScene.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/RootViewController.h"
#include "career/EventBundle.h"
#include "career/GlobalDataManager.h"
#include "career/LicenseBundle.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "menus/front/SceneMainMenu.h"
#include "platform/core/Log.h"
#include "story/StoryCoordinator.h"
#include "tools/lab/LabConvoWatcher.h"
#include "tools/lab/RaceLabLayer.h"

#include <charconv>
#include <vector>

namespace {

constexpr int kCategories = 4;
// The conversations a licensed player has seen: the tutorial up to the first career event.
constexpr int kLicensedConvos = 21;

bool parseMenu(const std::string& value, std::pair<int, int>& menu) {
    const std::size_t comma = value.find(',');
    if (comma == std::string::npos)
        return false;
    const char* end = value.data() + value.size();
    const auto [modeEnd, modeProblem] = std::from_chars(value.data(), value.data() + comma, menu.first);
    const auto [sectionEnd, sectionProblem] = std::from_chars(value.data() + comma + 1, end, menu.second);
    return modeProblem == std::errc() && modeEnd == value.data() + comma && sectionProblem == std::errc() &&
           sectionEnd == end;
}

} // namespace

const char* LabTitleScene::name(Career career) {
    switch (career) {
    case Career::New:
        return "new";
    case Career::Licensed:
        return "licensed";
    case Career::All:
        return "all";
    }
    return "new";
}

LabTitleScene::Settings& LabTitleScene::settings() {
    static Settings chosen;
    return chosen;
}

std::span<const platform::LaunchOptions::Extra> LabTitleScene::options() {
    static const std::vector<platform::LaunchOptions::Extra> extras{
        {"--career", "new|licensed|all",
         "title: write the current profile's career first (nothing done; licence category 0 passed and the "
         "tutorial over; every bundle unlocked too)",
         [](const std::string& value, std::string& error) {
             for (const Career career : {Career::New, Career::Licensed, Career::All})
                 if (value == name(career)) {
                     settings().career = career;
                     return true;
                 }
             error = "--career wants new, licensed or all, not '" + value + "'";
             return false;
         }},
        {"--menu", "MODE,SECTION",
         "title: the menu settings the title menu opens on, such as 5,1 for the shop",
         [](const std::string& value, std::string& error) {
             std::pair<int, int> menu;
             if (!parseMenu(value, menu)) {
                 error = "--menu wants two whole numbers MODE,SECTION, not '" + value + "'";
                 return false;
             }
             settings().menu = menu;
             return true;
         }},
    };
    return extras;
}

void LabTitleScene::writeCareer(Career career) {
    GlobalDataManager* data = GlobalDataManager::sharedInstance();
    StoryCoordinator* story = StoryCoordinator::current();
    ProfileSettings* profile = ProfileSettings::sharedInstance();
    for (int category = 0; category < kCategories; ++category) {
        LicenseBundle* licenses = data->getLicenseForCategory(category);
        EventBundle* events = data->getEventForCategory(category);
        const bool unlock = career == Career::All || (career == Career::Licensed && category == 0);
        if (licenses) {
            if (unlock) {
                licenses->unlockAll();
                // The category's trophy is the lowest of its tests' medals, as a passed test leaves it.
                licenses->updateTrophy();
            } else {
                licenses->resetAll();
                // Category 0 is always open.
                if (category > 0)
                    licenses->lock();
            }
        }
        if (events && career == Career::All) {
            events->unlockAll();
            // The bundle's trophy follows its events' places, as a finished race leaves it.
            events->updateTrophy();
        } else if (events && career == Career::New)
            events->resetAll();
    }
    if (story) {
        story->resetAll();
        if (career != Career::New)
            story->unlockUntilConvo(kLicensedConvos);
    }
    profile->setIsTutoOver(career != Career::New);
    // A player past the tutorial has raced it in a boat of class C, which the training menu offers.
    if (PilotPlayer* player = data->pilotPlayer();
        player && career != Career::New && player->boatsOwnedList().empty())
        if (player->addRoza(RozaStats::createRozaStatsFromType(0)))
            player->setCurrentRoza(0);
    if (!data->save())
        platform::Log::error("lab: the written career could not be saved");
}

VLScene* LabTitleScene::scene() {
    // The loading screen that would load the game's data never shows.
    if (!GlobalDataManager::existingInstance())
        AppDelegate::loadStuff();
    const Settings& chosen = settings();
    if (chosen.career)
        writeCareer(*chosen.career);
    if (chosen.menu)
        ProfileSettings::sharedInstance()->setMenuSettings(chosen.menu->first, chosen.menu->second);
    if (RootViewController* root = AppDelegate::getViewController()) {
        // The keyboard stands in for the cabinet's reader, which the loading screen's preload turns on in
        // the game: arrows and Return move through the menus and drive the races they start.
        root->turniCadeOn();
        // With --autopilot the computer drives every race the menus start, from the root view that outlives
        // the scenes.
        if (RaceLabLayer::settings().autopilot && !root->view()->getChildByTag(LabConvoWatcher::kTag))
            if (LabConvoWatcher* watcher = LabConvoWatcher::watcher(true))
                root->view()->addChild(watcher, 0, LabConvoWatcher::kTag);
    }
    return SceneMainMenu::scene();
}
