/*
 * Builds the licence test's row of bronze, silver and gold trophies with their times, the
 * best-time label beside it, and the windows at the test's start and end. The methods that build
 * or refresh these parts read mLicense and do nothing without one. showLicenseTrophyTime goes
 * first, because the best-time label takes its scale from the gold time when it is made. The start
 * and result windows share mLicenseWindow, so later calls reach the one opened last.
 */
#include "race/session/HudLayer.h"

#include "career/License.h"
#include "career/LocalizedFormat.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLSprite.h"
#include "race/session/GameLayer.h"
#include "race/session/HudArt.h"
#include "race/session/LicenseInfoLayer.h"

using hud_art::spriteOfFrame;

// ---- The licence test's trophy row and windows

void HudLayer::showLicenseTrophyTime() {
    const License* license = mLicense.get();
    if (!license)
        return;
    // The last two fields point at the HUD's own members, so one loop fills them for all three
    // medals. A member whose sprite or label cannot be made is left as it was.
    struct Row {
        const char* image;
        float time;
        RefPtr<VLSprite>* trophy;
        RefPtr<VLLabelBMFont>* label;
    };
    const Row rows[] = {{"small_bronze_trophy.png", license->timeBronze(), &mLilTrophyBronze, &mLabelBronze},
                        {"small_silver_trophy.png", license->timeSilver(), &mLilTrophySilver, &mLabelSilver},
                        {"small_gold_trophy.png", license->timeGold(), &mLilTrophyGold, &mLabelGold}};
    // The room between a time and its trophy and the least between a time and the trophy before it, doubled
    // on a tablet as the rest of the HUD is.
    const float k = mTablet ? 2.0f : 1.0f;
    const float toTrophy = 5 * k;
    const float toTrophyBefore = 3 * k;
    for (std::size_t i = 0; i < 3; ++i) {
        VLSprite* trophy = spriteOfFrame(rows[i].image);
        if (!trophy)
            continue;
        trophy->setAnchorPoint({1, 0});
        trophy->setPosition(mLayout.trophyRow[i]);
        addChild(trophy);
        *rows[i].trophy = trophy;
        VLLabelBMFont* label = VLLabelBMFont::labelWithString(
            LocalizedFormat::format("%.2f s", {double(rows[i].time)}), kOutlineFont);
        if (!label)
            continue;
        label->setAnchorPoint({1, 0});
        // The trophy is anchored at its lower right corner, so its left edge lies one scaled width
        // left of its position, and the time ends just before that.
        label->setPosition({trophy->position().x - trophy->contentSize().width * trophy->scaleX() - toTrophy,
                            trophy->position().y});
        // The time fits the gap left of its trophy, so that the row's three times stay apart.
        {
            // The spacing of the first two trophies serves for all three. With trophies 100 apart
            // and 20 wide on a phone, the gap is 100 - 20 - 5 - 3 = 72, and a time 90 wide is
            // scaled to 0.8.
            const float gap = mLayout.trophyRow[1].x - mLayout.trophyRow[0].x -
                              trophy->contentSize().width * trophy->scaleX() - toTrophy - toTrophyBefore;
            const float width = label->contentSize().width;
            if (width > 0 && gap > 0 && width > gap)
                label->setScale(gap / width);
        }
        addChild(label);
        *rows[i].label = label;
    }
    updateLicenseBest();
}

// Medals count from 0 for bronze; whatever is neither 0 nor 1 gives gold. The result is null while
// that trophy has not been made.
VLSprite* HudLayer::licenseTrophy(int medal) const {
    return (medal == 0 ? mLilTrophyBronze : medal == 1 ? mLilTrophySilver : mLilTrophyGold).get();
}

VLLabelBMFont* HudLayer::licenseTime(int medal) const {
    return (medal == 0 ? mLabelBronze : medal == 1 ? mLabelSilver : mLabelGold).get();
}

std::string HudLayer::licenseBestText(float timeBest) {
    return timeBest > 0 ? LocalizedFormat::format("Best %.2f s", {double(timeBest)}) : std::string();
}

void HudLayer::updateLicenseBest() {
    const License* license = mLicense.get();
    if (!license)
        return;
    const std::string text = licenseBestText(license->timeBest());
    // Made on the first call only; later calls change just the text, so the scale taken from the
    // gold time is not renewed.
    if (!mLabelLicenseBest) {
        // Right of the gold trophy, on the trophy row.
        const float k = mTablet ? 2.0f : 1.0f;
        VLLabelBMFont* label = VLLabelBMFont::labelWithString(text.empty() ? " " : text, kOutlineFont);
        if (!label)
            return;
        label->setAnchorPoint({0, 0});
        label->setPosition({mLayout.trophyRow[2].x + 10 * k, mLayout.trophyRow[2].y});
        // As large as the row's times.
        if (mLabelGold)
            label->setScale(mLabelGold->scale());
        addChild(label);
        mLabelLicenseBest = label;
    }
    mLabelLicenseBest->setString(text.empty() ? " " : text);
}

void HudLayer::createLicenseWindow() {
    License* license = mLicense.get();
    if (!license)
        return;
    if (LicenseInfoLayer* window = LicenseInfoLayer::layerLicenseStart(license, mGameRef.get())) {
        window->setPosition({mScreenSize.width / 2, mScreenSize.height / 2});
        addChild(window, kWindowZ);
        mLicenseWindow = window;
    }
}

void HudLayer::closeLicenseStartWindow() {
    LicenseInfoLayer* window = mLicenseWindow.get();
    // A result window in the same member is left open.
    if (window && window->isStartWindow())
        window->closeLayer();
}

void HudLayer::licenseOver(int passed, float time, bool newBest, int gain) {
    License* license = mLicense.get();
    if (!license)
        return;
    const int trophy = license->getTrophyForTime(time);
    // The label reads the licence's own best time, not the time passed in, so the licence must
    // hold the new best before this call.
    if (newBest)
        updateLicenseBest();
    if (LicenseInfoLayer* window = LicenseInfoLayer::layerLicenseOver(license, passed == 1, trophy, time,
                                                                      newBest, gain, mGameRef.get())) {
        window->setPosition({mScreenSize.width / 2, mScreenSize.height / 2});
        addChild(window, kWindowZ);
        mLicenseWindow = window;
    }
}
