/*
 * Formats dates, durations and prices, switches menu touches, draws random numbers and drops
 * engine caches. The functions keep no state of their own: what they read or change lives in the
 * node tree, the shared random source, the engine's caches or the bundle. Two local helpers carry
 * the common work, one for both date texts and one for both random ranges.
 */
#include "app/shell/Tools.h"

#include "app/shell/PriceFormatter.h"
#include "engine/core/scene/VLNode.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/BundleInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

std::string today(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    // strftime returns 0 when the text and its terminator do not fit, which gives an empty string
    // here; "%d/%m/%y" needs 9 of the 16 bytes.
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

// rand() times 2^-31, as a float: 0 ... 1 (1 itself when the float rounds the largest draws up).
float randomFactor() {
    return static_cast<float>(platform::Random::rand()) * (1.0f / 2147483648.0f);
}

} // namespace

void Tools::MenuStatus(bool status, VLNode* node) {
    if (!node)
        return;
    // The node passed in is not tested itself: given a menu, the call changes only menus found
    // below it.
    for (const RefPtr<VLNode>& child : node->children()) {
        if (auto* menu = dynamic_cast<VLMenu*>(child.get()))
            menu->setTouchEnabled(status);
        else
            MenuStatus(status, child.get());
    }
}

std::string Tools::getCurrentDay() {
    return today("%d%m%y");
}

std::string Tools::getCurrentDayWithDash() {
    return today("%d/%m/%y");
}

std::string Tools::formatTime(int seconds) {
    char text[48];
    // From one hour on the seconds are left out: 3725 gives "1 h 2 m", while 125 gives "2 m 5 s".
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%d h %d m", seconds / 3600, (seconds % 3600) / 60);
    else if (seconds < 60)
        std::snprintf(text, sizeof text, "%d s", seconds);
    else
        std::snprintf(text, sizeof text, "%d m %d s", seconds / 60, seconds % 60);
    return text;
}

std::string Tools::formatPreciseTime(float seconds) {
    // A time that is not a number has no minutes (and converting it to an integer would be undefined).
    const double minutes = std::isfinite(seconds) ? std::fmod(seconds, 3600.0) / 60.0 : 0.0;
    // For 3675.5 seconds, the remainder by 3600 is 75.5, so m is 1; the remainder by 60 is 15.5,
    // and the text is "1:15.50s".
    const int m = static_cast<int>(minutes);
    const float rest = std::fmod(seconds, 60.0f);
    // The width of 5 in the formats counts the point and both decimals, so 9.25 is padded to
    // "09.25".
    char text[64];
    if (m >= 1)
        std::snprintf(text, sizeof text, "%d:%05.2fs", m, static_cast<double>(rest));
    else
        std::snprintf(text, sizeof text, "%05.2fs", static_cast<double>(rest));
    return text;
}

float Tools::frandWithRange(float low, float high) {
    return low + (high - low) * randomFactor();
}

int Tools::randWithRange(int low, int high) {
    // The difference is taken wide so that extreme bounds cannot overflow; the result stays in the range.
    const float span = static_cast<float>(static_cast<std::int64_t>(high) - low);
    // For 3 to 7 the span is 4; a factor of 0.6 gives 2.4, cut to 2, and the answer is 5.
    const auto offset = static_cast<std::int64_t>(span * randomFactor());
    return static_cast<int>(low + offset);
}

void Tools::purgeMemory() {
    VLLabelBMFont::purgeCachedData();
    VLSpriteFrameCache::purgeSharedSpriteFrameCache();
    VLTextureCache::purgeSharedTextureCache();
}

void Tools::purgeUnusedMemory() {
    VLLabelBMFont::purgeCachedData();
    // Frames go before textures, so that a texture whose last other holder was a dropped frame can
    // go in the same call.
    VLSpriteFrameCache::sharedSpriteFrameCache()->removeUnusedSpriteFrames();
    VLTextureCache::sharedTextureCache()->removeUnusedTextures();
}

void Tools::purgeUnusedMemoryInGame() {
    VLTextureCache::sharedTextureCache()->removeUnusedTextures();
}

std::string Tools::getStringPrice(std::string_view locale, double price) {
    return PriceFormatter::format(locale, price);
}

std::string Tools::getVersionNumber() {
    const auto version = platform::BundleInfo::main().version();
    if (!version)
        platform::Log::error("Tools: %s holds no CFBundleVersion text",
                             platform::BundleInfo::main().path().c_str());
    return version.value_or("");
}
