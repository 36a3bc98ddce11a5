/*
 * Draws the racers' progress as markers on a bar. initWith builds the bar, one marker per position
 * and the length that the bar stands for; after that, update moves the markers on each call. A
 * marker belongs to a position and not to a racer: entry position - 1 of mPosSpriteArray serves
 * whoever holds that place now, so update sets its place, scale, colour and depth anew. The game
 * is held weakly, and without it update does nothing.
 */
#include "race/session/MiniMapLayer.h"

#include "app/settings/GlobalSettings.h"
#include "career/GameSettings.h"
#include "career/License.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"
#include "race/actors/Hero.h"
#include "race/actors/Ship.h"
#include "race/session/GameLayer.h"

#include <cmath>
#include <cstdio>

using platform::Log;

MiniMapLayer* MiniMapLayer::layerWith(GameLayer* game) {
    auto* layer = newAutoreleased<MiniMapLayer>();
    return layer->initWith(game) ? layer : nullptr;
}

MiniMapLayer::MiniMapLayer() = default;
MiniMapLayer::~MiniMapLayer() = default;

bool MiniMapLayer::initWith(GameLayer* game) {
    VLSpriteFrame* base = VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("zozaz.png");
    if (!base || !initWithSpriteFrame(base)) {
        Log::error("mini-map: the frame 'zozaz.png' is missing");
        return false;
    }
    // The base frame only makes this node a valid sprite. With its opacity at zero and the cascade
    // off, it stays unseen while its children keep their own opacity.
    setOpacity(0);
    setCascadeOpacityEnabled(false);
    mGameLayerRef = game;
    const bool tablet = GlobalSettings::sharedInstance()->isOnIpad();
    mLineWidth = kLineWidth * (tablet ? 2.0f : 1.0f);

    float lineMiddle = 0;
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    VLSprite* line = frames->spriteFrameByName("trackLine.png")
                         ? VLSprite::spriteWithSpriteFrameName("trackLine.png")
                         : nullptr;
    if (line) {
        mLine = line;
        line->setAnchorPoint({0, 0});
        const float width = line->contentSize().width;
        // Only the width is stretched, so the height read below is still the drawn one. A frame 70
        // wide on a phone gets a scale of 2 to fill 140.
        if (width > 0)
            line->setScaleX(mLineWidth / width);
        addChild(line);
        lineMiddle = line->contentSize().height / 2;
    } else {
        Log::error("mini-map: the frame 'trackLine.png' is missing");
    }

    // The player is not among the opponents, hence the extra one: seven opponents give eight
    // markers, pos_1 to pos_8.
    const int racers = game ? static_cast<int>(game->opponents().size()) + 1 : 1;
    if (racers > kMaxMarkers)
        Log::warning("mini-map: %d racers; the first %d positions are shown", racers, kMaxMarkers);
    const int shown = std::min(racers, kMaxMarkers);
    mPosSpriteArray.reserve(std::size_t(shown));
    for (int k = 0; k < shown; ++k) {
        char name[24];
        std::snprintf(name, sizeof name, "pos_%d.png", k + 1);
        VLSprite* marker =
            frames->spriteFrameByName(name) ? VLSprite::spriteWithSpriteFrameName(name) : nullptr;
        if (!marker) {
            Log::error("mini-map: the frame '%s' is missing", name);
            // An empty entry keeps the later markers at their index, since the lookup in update
            // relies on entry position - 1.
            mPosSpriteArray.emplace_back(nullptr);
            continue;
        }
        marker->setPosition({0, lineMiddle});
        addChild(marker);
        mPosSpriteArray.emplace_back(marker);
    }

    mLenght = game ? game->getTerrainLenght() : 0;
    // In a licence test the bar ends at the test's final distance, except for type 3, which keeps
    // the terrain's length.
    if (game && game->currentGameMode() == GameSettings::kLicenseTest)
        if (const License* license = game->currentLicense(); license && license->licenseType() != 3)
            mLenght = license->finalDistance();
    return true;
}

float MiniMapLayer::relativePosOnLine(float x, float length, float lineWidth) {
    // A course of no length (or a broken one) has no lap to stand for.
    if (!(length > 0) || !std::isfinite(x))
        return 0;
    // With a length of 1000 and a bar of 140, x = 2500 leaves 500 within the lap and lands at 70,
    // half way. A negative x gives a negative point, left of the bar's start, because fmod keeps
    // the sign.
    return std::fmod(x, length) / (length / lineWidth);
}

float MiniMapLayer::getRelativePosOnLine(float x) const {
    return relativePosOnLine(x, mLenght, mLineWidth);
}

vlColor3B MiniMapLayer::colorForPosition(int position) {
    switch (position) {
    case 1:
        return kGold;
    case 2:
        return kSilver;
    case 3:
        return kBronze;
    default:
        return kOther;
    }
}

void MiniMapLayer::update(float) {
    GameLayer* game = mGameLayerRef.get();
    if (!game)
        return;
    const auto markerFor = [this](int position) -> VLSprite* {
        // Positions count from 1. Zero, or a place beyond the markers that were built, has no
        // marker and is skipped by the callers.
        if (position < 1 || position > static_cast<int>(mPosSpriteArray.size()))
            return nullptr;
        return mPosSpriteArray[std::size_t(position - 1)].get();
    };
    if (const Hero* hero = game->hero())
        if (VLSprite* marker = markerFor(hero->currentPos())) {
            marker->setPosition({getRelativePosOnLine(hero->position().x), marker->position().y});
            marker->setScale(kHeroScale);
            marker->setColor(kHeroColor);
            // Reordering is done only when the depth differs, and only while the marker is still a
            // child here, since an eliminated racer's marker may already be off the bar.
            if (marker->zOrder() != kHeroZ && marker->parent() == this)
                reorderChild(marker, kHeroZ);
        }
    for (const RefPtr<Ship>& ref : game->opponents()) {
        const Ship& opponent = *ref;
        const int position = opponent.currentPos();
        VLSprite* marker = markerFor(position);
        if (!marker)
            continue;
        marker->setPosition({getRelativePosOnLine(opponent.position().x), marker->position().y});
        // The player may have held this place a moment ago, so the larger scale has to be undone.
        marker->setScale(1.0f);
        if (opponent.isIncapacitated() && !opponent.canRevive()) {
            if (marker->parent() == this) {
                reorderChild(marker, 0);
                // The array still holds the marker, so it outlives its removal, but nothing adds
                // it to the bar again.
                marker->removeFromParentAndCleanup(true);
            }
            continue;
        }
        // Place 1 gets depth 99 and place 21 gets 79, so better places cover worse ones and all
        // stay under the player's 101.
        if (marker->zOrder() != 100 - position && marker->parent() == this)
            reorderChild(marker, 100 - position);
        marker->setColor(colorForPosition(position));
    }
}

int MiniMapLayer::markersOnLine() const {
    int count = 0;
    // The array keeps removed and missing markers too, so its size is no measure; the parent tells
    // which are still shown.
    for (const RefPtr<VLSprite>& marker : mPosSpriteArray)
        if (marker && marker->parent() == this)
            ++count;
    return count;
}
