/*
 * Holds the table of everything the lab can show and looks entries up by name. An entry joins the
 * text a user reads with the functions that take its words, list its options and build its scene,
 * so a caller can handle every scene alike without knowing its class. Nothing here runs those
 * functions: the table only stores their addresses, and a scene is built when a caller invokes
 * make. The one factory defined here loads the profile first, because the menu it opens works on
 * loaded career data.
 */
#include "tools/lab/LabScene.h"

#include "app/shell/AppDelegate.h"
#include "career/GlobalDataManager.h"
#include "menus/front/SceneDebugMenu.h"
#include "tools/lab/BoatViewerLayer.h"
#include "tools/lab/CourseViewerLayer.h"
#include "tools/lab/LabConvoLayer.h"
#include "tools/lab/LabInputLayer.h"
#include "tools/lab/LabLayoutCheck.h"
#include "tools/lab/LabMonkey.h"
#include "tools/lab/LabShareScene.h"
#include "tools/lab/LabShareScreensLayer.h"
#include "tools/lab/LabStoreLayer.h"
#include "tools/lab/LabTitleScene.h"
#include "tools/lab/LabWidgetsLayer.h"
#include "tools/lab/MapViewerLayer.h"
#include "tools/lab/RaceLabLayer.h"

#include <cstring>

namespace {

// The developer's progress screen on the current profile, which the loading screen would have loaded.
VLScene* debugMenuScene() {
    // An existing manager means the profile is already loaded, so it is left as it is. Otherwise
    // the load must come before the scene is made, since this scene is shown in place of the
    // loading screen.
    if (!GlobalDataManager::existingInstance())
        AppDelegate::loadStuff();
    return SceneDebugMenu::scene();
}

} // namespace

// The table is built on the first call and lives until the process ends. It is const and never
// resized, so references to it and pointers to its entries stay valid for callers to keep.
const std::vector<LabScene>& labScenes() {
    // Fields are given by position: name, summary, make, takeArguments, options, inApplication. A
    // nullptr holds the place of a function the scene lacks when a later field follows, and fields
    // left off the end take their defaults. So map and boat, which stop after takeArguments, have
    // no options and, like course, run outside the launched game. A summary is one string made of
    // adjacent literals; a comma between two of them would push the rest into the next field.
    // Nothing ties a summary to the options: convo names --autopilot but passes nullptr, so that
    // switch comes from outside its entry.
    static const std::vector<LabScene> scenes = {
        {"title",
         "[--career new|licensed|all] [--menu MODE,SECTION] [--autopilot]: the title menu inside the game, "
         "on "
         "the current profile (written first with --career), opening the section of the menu settings; the "
         "computer drives the races it starts with --autopilot",
         &LabTitleScene::scene, nullptr, &LabTitleScene::options, true},
        {"course",
         "TRACK [--zoom Z] [--speed S] [--boat NAME] [--mode M] [--guns on|off] [--timing]: a track's water "
         "and tile worlds scrolling lap after lap, with coins to click, rewards to deny, bounces, the "
         "physics "
         "outline and a pixel boat floating on it",
         &CourseViewerLayer::scene, &CourseViewerLayer::takeArguments, &CourseViewerLayer::options},
        {"race",
         "[--mode M] [--track T] [--laps N] [--opponents N] [--roza TYPE] [--guns on|off] [--autopilot] "
         "[--system TYPE] [--gun N] [--gun2 N] [--event C,I]: a race of the race settings under its HUD, the "
         "player's boat on the grid among its computer-driven opponents (a career event's behind its "
         "begin-race window); the keyboard plays as a cabinet (Right or Space holds the throttle, the first "
         "press shows the start lights, Left Ctrl fires, Left Shift holds the second gun "
         "and the active system, Up and Down tilt the boat's nose up and down in a figure test's jumps, "
         "G mounts the next gun type) or the computer's driver "
         "takes the player's controls, and the laps, the result and the final order are logged",
         &RaceLabLayer::scene, nullptr, &RaceLabLayer::options, true},
        {"map", "FILE.tmx [--zoom Z]: a map of the bundle scrolling through the course's tile renderer",
         &MapViewerLayer::scene, &MapViewerLayer::takeArguments},
        {"boat", "NAME: a pixel boat shown large; clicks knock pixels off, buttons mend and explode it",
         &BoatViewerLayer::scene, &BoatViewerLayer::takeArguments},
        {"input",
         "[--cabinet] [--press KEY@FRAME]: the game controllers, every control event and the filtered tilt, "
         "printed",
         &LabInputLayer::scene, nullptr, &LabInputLayer::options, true},
        {"convo",
         "ID [--autopilot]: conversation ID over a plain host; clicks, Return or a controller's A or B move "
         "it "
         "on, and its steps, event, flags and scenes are printed (conversation 1 with --autopilot races the "
         "intro race under the computer's driver on to conversation 2)",
         &LabConvoLayer::scene, &LabConvoLayer::takeArguments, nullptr, true},
        {"widgets",
         "[windows|controls|menus|progress|grids|slots|gamecenter]: the framed windows and confirm windows, "
         "the "
         "touch buttons and the slider, the swiped menus, the progress overlay, the results grids, the "
         "equipment slots, or the Game Center button and its leaderboards",
         &LabWidgetsLayer::scene, &LabWidgetsLayer::takeArguments, nullptr, true},
        {"store",
         "gold|tools: the store screen of the currency over a plain screen, its prices, a click on an offer "
         "buying it on the simulated store, the balance credited (WAKELOOP_NETWORK=offline|connected plays "
         "no internet or a connection, WAKELOOP_STORE=fail|cancel|offline the store's refusals)",
         &LabStoreLayer::scene, &LabStoreLayer::takeArguments, nullptr, true},
        {"share-screens",
         "[sheet|menu|login|large-text|options|activity|alert|login-page]: the sharing kit's screens inside "
         "the game with stand-in sharers: the quick share sheet, the share menu (Edit shows its switches), a "
         "login form, the post editor with its counter on Twitter's bar, an option list, the activity box, "
         "an "
         "alert and the OAuth login page; taps, the keyboard and a pad work, and every choice, share and "
         "form's values is printed",
         &LabShareScreensLayer::scene, &LabShareScreensLayer::takeArguments, nullptr, true},
        {"debugmenu",
         "the developer's progress screen on the current profile: its 21 buttons reset or skip the tutorial "
         "and lock or unlock the event and licence bundles of each class (a click runs one, logged as "
         "'debug menu: LABEL'; 'dump profile' shows the result)",
         &debugMenuScene, nullptr, nullptr, true},
        {"share",
         "mail [--item game|url|file]: the title menu's mail share (or an address or a file) through the "
         "game's mail composer, whose Save writes an .eml into Documents/Mail of the data folder and Send "
         "hands it to the desktop's mail program; 'twitter [--fetch-login]': the title menu's tweet through "
         "the browser login and the tweet form to WAKELOOP_TWITTER_URL and WAKELOOP_IMAGEHOST_URL (with "
         "--fetch-login the lab fetches the login page in the browser's place); each notification of the "
         "share is logged ('share queue' lists the offline queue instead)",
         &LabShareScene::scene, &LabShareScene::takeArguments, &LabShareScene::options, true},
        {"layout-check",
         "[--shots DIR]: every screen the game names, opened in turn on a profile the debug menu unlocks "
         "(in a data home of its own), reporting each label that leaves its window or frame, crosses another "
         "or a window's rule, or leaves the screen, each button or arrow cut by the screen's edge and each "
         "activity spinner without its box ('layout: SCREEN: ...'); exits with 1 when any was reported",
         &LabLayoutCheck::scene, nullptr, &LabLayoutCheck::options, true},
        {"monkey",
         "[--seed N] [--frames M] [--keys-only] [--career new|licensed|all]: the game from \"Touch to "
         "Start\" on a new profile (in a data home of its own; --career writes it as the title does) under "
         "random keys, clicks, drags, text and controller buttons (with --keys-only no click or drag), "
         "checked every frame for a locked screen shown or a stuck game, and at the end for saves that load; "
         "a fault prints the seed and the inputs that led to it as options that replay them, and exits with "
         "1",
         &LabMonkey::scene, nullptr, &LabMonkey::options, true},
    };
    return scenes;
}

// Compares whole names, case included, so "share" does not stop at "share-screens", which stands
// earlier in the table. The name must not be null, as strcmp reads it at once. The result points
// into the table and is not the caller's to free.
const LabScene* findLabScene(const char* name) {
    // Taken by reference: the address returned must be that of the table's entry, not of a copy
    // that ends with the loop. The first match wins, so a second entry with the same name could
    // not be reached.
    for (const LabScene& scene : labScenes())
        if (std::strcmp(scene.name, name) == 0)
            return &scene;
    // An unknown name gives null, which callers must check before they use the entry.
    return nullptr;
}
