/*
 * Builds three text labels from one digit texture and draws them as the statistics overlay.
 * create() hands out an object only after init() has loaded the strip, put it in the texture cache
 * under a fixed key and made all three labels. From then on refresh() rewrites the texts and
 * draw() visits the labels, both without checking for null, so neither may run on an object whose
 * init() failed.
 */
#include "engine/nodes/VLStatsLabels.h"

#include "engine/core/files/VLFileUtils.h"
#include "engine/core/render/VLConfiguration.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/core/time/VLProfiler.h"
#include "engine/nodes/VLLabelAtlas.h"
#include "platform/core/Log.h"
#include "platform/core/PngImage.h"

#include <cstdio>

namespace {

// Retina phones and retina tablets get the high-resolution strip.
const char* digitImage() {
    const int device = VLConfiguration::sharedConfiguration()->runningDevice();
    return device == 1 || device == 3 || device == 5 ? kVLFPSImageHDFile : kVLFPSImageFile;
}

} // namespace

RefPtr<VLStatsDisplay> VLStatsLabels::create() {
    RefPtr<VLStatsLabels> labels = RefPtr<VLStatsLabels>::make();
    if (!labels->init())
        return nullptr;
    return labels;
}

VLStatsLabels::~VLStatsLabels() = default;

bool VLStatsLabels::init() {
    // The strip of an earlier display goes: the device (and so the strip) may have changed since.
    VLTextureCache* cache = VLTextureCache::sharedTextureCache();
    cache->removeTextureForKey(kTextureKey);
    VLFileUtils::sharedFileUtils()->purgeCachedEntries();

    const char* name = digitImage();
    const std::string path = VLFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(name);
    std::string error;
    // An empty path skips the read, so `error` stays empty and the log line then ends without a
    // reason.
    const std::optional<platform::PngImage> image =
        path.empty() ? std::nullopt : platform::PngImage::read(path, &error);
    if (!image) {
        platform::Log::warning("VLStatsLabels: no digit image %s%s%s; statistics stay hidden", name,
                               error.empty() ? "" : ": ", error.c_str());
        return false;
    }
    // Sixteen bits a pixel are plenty for white digits.
    const int format = VLTexture2D::defaultAlphaZozazFormat();
    // The default format is global state: it is restored straight after the upload, before the
    // null check, so later textures keep their own format even when this one fails.
    VLTexture2D::setDefaultAlphaZozazFormat(kVLTexture2DZozazFormat_RGBA4444);
    VLTexture2D* texture = cache->addCGImage(&*image, kTextureKey);
    VLTexture2D::setDefaultAlphaZozazFormat(format);
    if (!texture)
        return false;

    // Glyph cells count from '.', so '0', two codes later in ASCII, is the third cell of the
    // strip.
    constexpr unsigned kWidth = 12, kHeight = 32, kFirst = '.';
    _fpsLabel = VLLabelAtlas::labelWithString("00.0", texture, kWidth, kHeight, kFirst);
    _spfLabel = VLLabelAtlas::labelWithString("0.000", texture, kWidth, kHeight, kFirst);
    _drawsLabel = VLLabelAtlas::labelWithString("000", texture, kWidth, kHeight, kFirst);
    if (!_fpsLabel || !_spfLabel || !_drawsLabel)
        return false;
    _drawsLabel->setPosition({0, 34});
    _spfLabel->setPosition({0, 17});
    _fpsLabel->setPosition({0, 0});
    return true;
}

void VLStatsLabels::refresh(float frameRate, float secondsPerFrame, std::uint32_t drawCalls) {
    char text[32];
    // A frame time of 0.016667 shows as "0.017", and a rate of 59.94 below as "59.9".
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(secondsPerFrame));
    _spfLabel->setString(text);
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(frameRate));
    _fpsLabel->setString(text);
    std::snprintf(text, sizeof text, "%4lu", static_cast<unsigned long>(drawCalls));
    _drawsLabel->setString(text);
}

void VLStatsLabels::draw() {
    _drawsLabel->visit();
    _fpsLabel->visit();
    _spfLabel->visit();
}
