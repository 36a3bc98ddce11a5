/*
 * Runs a fixed table of drawing steps against one BundleWriter and reports whether the run stayed
 * free of failures. The table pairs a label with a pointer to an asset family's static write
 * function; steps() exposes it as a view and generate() walks it from front to back. The steps are
 * handed nothing but the writer, which gathers both the files and the failure messages. The caller
 * must have prepared the writer and set its version beforehand, since neither happens here.
 */
#include "tools/assetgen/draw/BundleGenerator.h"

#include "tools/assetgen/draw/BackgroundMaps.h"
#include "tools/assetgen/draw/BitmapFonts.h"
#include "tools/assetgen/draw/BoatMaps.h"
#include "tools/assetgen/draw/BoatSheet.h"
#include "tools/assetgen/draw/BundleInfo.h"
#include "tools/assetgen/draw/CourseMaps.h"
#include "tools/assetgen/draw/CreditsText.h"
#include "tools/assetgen/draw/DecoSheet.h"
#include "tools/assetgen/draw/GameCenterCatalogue.h"
#include "tools/assetgen/draw/GameMusic.h"
#include "tools/assetgen/draw/GameSounds.h"
#include "tools/assetgen/draw/HarbourTileMap.h"
#include "tools/assetgen/draw/HudSheet.h"
#include "tools/assetgen/draw/IconArt.h"
#include "tools/assetgen/draw/MenuSheet.h"
#include "tools/assetgen/draw/NewspaperArt.h"
#include "tools/assetgen/draw/ParticleArt.h"
#include "tools/assetgen/draw/PortraitArt.h"
#include "tools/assetgen/draw/RozaSheet.h"
#include "tools/assetgen/draw/ShareUiSheet.h"
#include "tools/assetgen/draw/SharerList.h"
#include "tools/assetgen/draw/SoundBoardSheet.h"
#include "tools/assetgen/draw/SplashArt.h"
#include "tools/assetgen/draw/StatsDigits.h"
#include "tools/assetgen/draw/StoreCatalogue.h"
#include "tools/assetgen/draw/TerrainAnimationSheet.h"
#include "tools/assetgen/draw/TestSounds.h"
#include "tools/assetgen/draw/TextTable.h"
#include "tools/assetgen/draw/TextureFixtures.h"
#include "tools/assetgen/draw/TileRendererFixtures.h"
#include "tools/assetgen/draw/TitleArt.h"
#include "tools/assetgen/draw/TitleBackdropArt.h"
#include "tools/assetgen/draw/WidgetImages.h"
#include "tools/assetgen/draw/WindowSheet.h"

#include <array>
#include <exception>
#include <string>

namespace assetgen {

namespace {

// The array size is deduced from the entries, so a new step needs only a new line. Table order is
// run order, and it matters when names collide: the writer refuses a name it has already written,
// so the earlier step keeps the file and the later one is recorded as a failure.
constexpr std::array kSteps{
    BundleGenerator::Step{"splash", &SplashArt::write},
    BundleGenerator::Step{"title backdrop", &TitleBackdropArt::write},
    BundleGenerator::Step{"title decorations", &TitleArt::write},
    BundleGenerator::Step{"menu sheet", &MenuSheet::write},
    BundleGenerator::Step{"fixtures", &TextureFixtures::write},
    BundleGenerator::Step{"tile renderer fixtures", &TileRendererFixtures::write},
    BundleGenerator::Step{"boat sheet", &BoatSheet::write},
    BundleGenerator::Step{"window sheet", &WindowSheet::write},
    BundleGenerator::Step{"widget images", &WidgetImages::write},
    BundleGenerator::Step{"small icon", &IconArt::write},
    BundleGenerator::Step{"test sounds", &TestSounds::write},
    BundleGenerator::Step{"game sounds", &GameSounds::write},
    BundleGenerator::Step{"game music", &GameMusic::write},
    BundleGenerator::Step{"sound board", &SoundBoardSheet::write},
    BundleGenerator::Step{"course maps", &CourseMaps::write},
    BundleGenerator::Step{"background maps", &BackgroundMaps::write},
    BundleGenerator::Step{"decoration sheet", &DecoSheet::write},
    BundleGenerator::Step{"hud sheet", &HudSheet::write},
    BundleGenerator::Step{"boat effect sheet", &RozaSheet::write},
    BundleGenerator::Step{"terrain animation sheet", &TerrainAnimationSheet::write},
    BundleGenerator::Step{"boat maps", &BoatMaps::write},
    BundleGenerator::Step{"bitmap fonts", &BitmapFonts::write},
    BundleGenerator::Step{"statistics digits", &StatsDigits::write},
    BundleGenerator::Step{"particles", &ParticleArt::write},
    BundleGenerator::Step{"harbour tile map", &HarbourTileMap::write},
    BundleGenerator::Step{"bundle info", &BundleInfo::write},
    BundleGenerator::Step{"store catalogue", &StoreCatalogue::write},
    BundleGenerator::Step{"game center catalogue", &GameCenterCatalogue::write},
    BundleGenerator::Step{"text table", &TextTable::write},
    BundleGenerator::Step{"sharer list", &SharerList::write},
    BundleGenerator::Step{"share screens sheet", &ShareUiSheet::write},
    BundleGenerator::Step{"speaker portraits", &PortraitArt::write},
    BundleGenerator::Step{"newspapers", &NewspaperArt::write},
    BundleGenerator::Step{"credits text", &CreditsText::write},
};

} // namespace

// The span views an array with static storage, so callers may keep it for the life of the program.
std::span<const BundleGenerator::Step> BundleGenerator::steps() {
    return kSteps;
}

// The result is read from the writer, not tallied in the loop, so a failure recorded before this
// call also makes it false.
bool BundleGenerator::generate(BundleWriter& bundle) {
    for (const Step& step : kSteps) {
        // The try block sits inside the loop so that a throw ends only its own step. Files which
        // that step had already written stay in the bundle.
        try {
            // A step returns nothing; a write that was refused without a throw shows up only in
            // the writer's failure list.
            step.run(bundle);
        } catch (const std::exception& e) {
            bundle.recordFailure("step '" + std::string(step.name) + "' failed: " + e.what());
        }
    }
    return bundle.ok();
}

} // namespace assetgen
