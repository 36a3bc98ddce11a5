/*
 * Draws the visible part of a tile layer with one indexed draw call, using a fixed grid of slots,
 * sized for the window, that slides along under the cells it shows. draw finds the base cell and
 * calls refill only when that cell has changed or dirtyAt_ has passed; refill rewrites texture
 * coordinates and indices. Changes to tiles or zoom set dirtyAt_ to minus infinity to force this.
 * Animation chains are worked out during init, and update advances their clock. Cells are stored
 * with the top row first, while slots count rows from the bottom.
 */
#include "race/course/FastTMXLayer.h"

#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLShim.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTMXMapInfo.h"
#include "engine/nodes/VLTMXTilesetInfo.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"

#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cmath>
#include <limits>

using platform::Log;

namespace {

// As an end time it means a frame that never runs out; negated, in dirtyAt_, it means a refill is
// already due.
constexpr double kForever = std::numeric_limits<double>::infinity();
// Per slot: four corners of two floats, and six indices.
constexpr std::size_t kFloatsPerSlot = 8;
constexpr std::size_t kIndicesPerSlot = 6;
// Base cells further out than this are as good as nowhere; keeps the cell arithmetic in range.
constexpr double kFarthestCell = 1e9;
// A "Next" that no tileset can hold.
constexpr std::uint32_t kNowhere = 0xFFFFFFFF;

const void* byteOffset(std::size_t offset) {
    // With a buffer bound, GL takes its pointer arguments as byte offsets into that buffer.
    return reinterpret_cast<const void*>(offset);
}

bool onTablet() {
    return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad;
}

} // namespace

FastTMXLayer* FastTMXLayer::layerWithTilesetInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                                 VLTMXMapInfo* mapInfo) {
    return layerWithTilesetInfo(tileset, layerInfo, mapInfo, 1.0f);
}

FastTMXLayer* FastTMXLayer::layerWithTilesetInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                                 VLTMXMapInfo* mapInfo, float scaleLimit) {
    auto* layer = newAutoreleased<FastTMXLayer>();
    return layer->initWithTilesetInfo(tileset, layerInfo, mapInfo, scaleLimit) ? layer : nullptr;
}

FastTMXLayer::FastTMXLayer() = default;

FastTMXLayer::~FastTMXLayer() {
    // An empty shell creates no buffers and has nothing to delete.
    if (buffers_[0] || buffers_[1] || buffers_[2])
        glDeleteBuffers(3, buffers_);
}

bool FastTMXLayer::initWithTilesetInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                       VLTMXMapInfo* mapInfo) {
    return initWithTilesetInfo(tileset, layerInfo, mapInfo, 1.0f);
}

bool FastTMXLayer::initWithTilesetInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                       VLTMXMapInfo* mapInfo, float scaleLimit) {
    if (!layerInfo || !mapInfo)
        return false;
    // The smallest zoom the grid of slots is sized for: a limit of 0.5 needs about twice the
    // columns and rows of a limit of 1. updateScale ignores anything smaller.
    mScaleLimit = scaleLimit;
    blendFunc_ = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setColor(vlWHITE);
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTexture));
    // Must come first: the offset, the content size, the grid and the animation rules below all
    // use the tile size, layer size or gid range it sets.
    if (!takeLayerInfo(tileset, layerInfo, mapInfo))
        return false;
    setPosition(calculateLayerOffset(layerInfo->offset()));
    setContentSize({layerSize_.width * mapTileSize_.width, layerSize_.height * mapTileSize_.height});

    CGSize grid = gridSizeForScale(mScaleLimit);
    const double slots = double(grid.width) * double(grid.height);
    if (slots > double(kMaxSlots)) {
        // 16-bit indices reach this many slots: a larger window keeps its shape within the limit and leaves
        // the screen's far edges undrawn at the smallest zooms.
        const double shrink = std::sqrt(double(kMaxSlots) / slots);
        // Were the limit 16384, a 256 x 256 grid would give a shrink of 0.5 and a window of 128 x
        // 128. The height is worked out from the rounded width, so the product stays within the
        // limit.
        double width = std::clamp(std::floor(grid.width * shrink), 1.0, double(kMaxSlots));
        double height = std::clamp(std::floor(grid.height * shrink), 1.0, std::floor(kMaxSlots / width));
        Log::warning(
            "tile layer '%s': a window of %.0f x %.0f cells is more than %zu slots; drawing %.0f x %.0f",
            layerName_.c_str(), double(grid.width), double(grid.height), kMaxSlots, width, height);
        grid = {float(width), float(height)};
    }
    // screenGridSize_ is what the buffers are allocated for and stays fixed. zoomGridSize_ is the
    // part filled at the present zoom and may be smaller.
    screenGridSize_ = zoomGridSize_ = grid;
    createBuffers();
    readAnimationRules(mapInfo);
    animClock_ = 0;
    // Makes the first draw fill the buffers.
    dirtyAt_ = -kForever;
    // update does nothing but move the animation clock, so a layer without animated tiles can do
    // without it.
    if (animations_ > 0)
        scheduleUpdate();
    return true;
}

bool FastTMXLayer::superCrazyInitEmptyShell(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                            VLTMXMapInfo* mapInfo, float scaleLimit) {
    if (!layerInfo || !mapInfo)
        return false;
    mScaleLimit = scaleLimit;
    // A shell takes the layer's cells and properties, so lookups work, but has no buffers or
    // program; draw and updateScale return at once.
    emptyShell_ = true;
    blendFunc_ = {GL_ONE, GL_ZERO};
    return takeLayerInfo(tileset, layerInfo, mapInfo);
}

bool FastTMXLayer::takeLayerInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                 VLTMXMapInfo* mapInfo) {
    layerName_ = layerInfo->name();
    if (tileset) {
        if (tileset->sourceImage().empty())
            Log::error("tile layer '%s': tileset '%s' names no image", layerName_.c_str(),
                       tileset->name().c_str());
        else
            texture_ = VLTextureCache::sharedTextureCache()->addImage(tileset->sourceImage());
        // Every layer on the tileset sets the same size, in pixels like the tile size beside it.
        tileset->setImageSize(texture_ ? texture_->contentSizeInPixels() : CGSize{});
        if (texture_ && texture_->name())
            texture_->setAliasTexParameters();
    }
    layerSize_ = layerInfo->layerSize();
    tiles_ = layerInfo->sharedTiles();
    const double cells = double(layerSize_.width) * double(layerSize_.height);
    if (tiles_ && double(tiles_->size()) != cells) {
        Log::error("tile layer '%s': %zu cells for a %.0f x %.0f layer; the layer stays empty",
                   layerName_.c_str(), tiles_->size(), double(layerSize_.width), double(layerSize_.height));
        tiles_.reset();
    }
    // A size of zero makes every cell lookup fail, so the other methods need no special case for
    // missing cells.
    if (!tiles_)
        layerSize_ = {0, 0};
    layerOpacity_ = layerInfo->opacity();
    setOpacity(layerOpacity_);
    properties_ = layerInfo->properties();
    tileset_ = tileset;
    // The layer keeps its own tile size in points: the tileset is shared by every layer built on it and
    // stays in pixels, as the file gives it.
    const float scale = vlContentScaleFactor();
    mapTileSize_ = {mapInfo->tileSize().width / scale, mapInfo->tileSize().height / scale};
    layerOrientation_ = mapInfo->orientation();
    // Depends on the tileset and on the image size stored in it above.
    computeGIDRange();
    return true;
}

void FastTMXLayer::computeGIDRange() {
    // A minimum above the maximum stands for an empty range. It is kept on each early return
    // below, and draw then shows nothing.
    minGID_ = 1;
    maxGID_ = 0;
    if (!tileset_)
        return;
    const CGSize image = tileset_->imageSize();
    const CGSize tile = tileset_->tileSize();
    const auto margin = float(tileset_->margin());
    const auto spacing = float(tileset_->spacing());
    const float stepX = tile.width + spacing, stepY = tile.height + spacing;
    // A row of n tiles has n - 1 gaps, so one spacing is added back. Four 32-pixel tiles with
    // spacing 2 and margin 1 fill 136 pixels: (136 - 2 + 2) / 34 = 4.
    const float across = (image.width - 2 * margin + spacing) / stepX;
    const float down = (image.height - 2 * margin + spacing) / stepY;
    // Tiles counted without rounding each factor down, as the gid range has always been reckoned.
    const float count = across * down;
    // Written as a negated whole so that NaN from odd sizes is refused as well.
    if (!(stepX > 0 && stepY > 0 && across >= 1 && down >= 1 && std::isfinite(count))) {
        if (texture_)
            Log::error(
                "tile layer '%s': tileset '%s' holds no whole tile (%gx%g image, %gx%g tiles, spacing %g)",
                layerName_.c_str(), tileset_->name().c_str(), double(image.width), double(image.height),
                double(tile.width), double(tile.height), double(spacing));
        return;
    }
    const double first = tileset_->firstGid();
    if (first > kGIDMask) {
        Log::error("tile layer '%s': tileset '%s' starts at gid %.0f, beyond any cell", layerName_.c_str(),
                   tileset_->name().c_str(), first);
        return;
    }
    // The fraction is dropped only here: 8.5 across by 4 down counts 34 tiles, not 32, so a
    // tileset starting at gid 1 ends at 34.
    double last = std::trunc(first + double(count) - 1);
    // The animation tables hold an entry per gid, so this cap also bounds their memory.
    if (last - first + 1 > kMaxTilesetGIDs) {
        Log::warning("tile layer '%s': tileset '%s' counts %.0f tiles; only the first %u are drawn",
                     layerName_.c_str(), tileset_->name().c_str(), last - first + 1, kMaxTilesetGIDs);
        last = first + kMaxTilesetGIDs - 1;
    }
    minGID_ = std::uint32_t(first);
    maxGID_ = std::uint32_t(std::min(last, double(kGIDMask)));
}

CGSize FastTMXLayer::gridSizeForScale(float scale) const {
    const CGSize window = VLDirector::sharedDirector()->winSizeInPixels();
    const double w = double(mapTileSize_.width) * scale, h = double(mapTileSize_.height) * scale;
    // A tile without a usable size would divide by zero below; a single slot keeps the buffers
    // valid.
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)))
        return {1, 1};
    // One column more than fits, because a window that starts inside a cell shows part of another
    // at its far edge. A 960-wide window over 32-wide cells gets 30 + 1 = 31.
    const double columns = std::ceil(double(window.width) / w) + 1;
    const double rows = std::ceil(double(window.height) / h) + 1;
    return {float(std::clamp(columns, 1.0, 1e6)), float(std::clamp(rows, 1.0, 1e6))};
}

void FastTMXLayer::createBuffers() {
    const auto width = std::size_t(screenGridSize_.width), height = std::size_t(screenGridSize_.height);
    const std::size_t slots = width * height;
    // A vertex array bound now would take the element buffer into its own state.
    vlGLBindVAO(0);
    glGenBuffers(3, buffers_);
    const auto bytes = GLsizeiptr(slots * kFloatsPerSlot * sizeof(GLfloat));
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    // Slot corners are written once; scrolling moves the whole grid instead.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
    auto* corners = VLGLShim::hasMapBuffer()
                        ? static_cast<GLfloat*>(VLGLShim::mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES))
                        : nullptr;
    std::vector<GLfloat> memory;
    // Taken both when mapping is not supported and when the driver refuses it: the corners are
    // built in memory and uploaded.
    if (!corners) {
        memory.resize(slots * kFloatsPerSlot);
        corners = memory.data();
    }
    const float w = mapTileSize_.width, h = mapTileSize_.height;
    GLfloat* p = corners;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            // Reckoned from x + 1 rather than as left + w, so neighbouring slots get exactly the
            // same value for their shared edge and no seam opens by rounding.
            const float left = float(x) * w, right = float(x + 1) * w;
            const float bottom = float(y) * h, top = float(y + 1) * h;
            // Corner order is lower left, lower right, upper left, upper right. The texture
            // coordinates and indices written by refill rely on it.
            const GLfloat slot[kFloatsPerSlot] = {left, bottom, right, bottom, left, top, right, top};
            p = std::copy(std::begin(slot), std::end(slot), p);
        }
    // Empty only when the buffer was mapped, since the grid has at least one slot.
    if (memory.empty())
        VLGLShim::unmapBuffer(GL_ARRAY_BUFFER);
    else
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, memory.data());
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[1]);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(slots * kIndicesPerSlot * sizeof(GLushort)), nullptr,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Sets up the copies in memory that refill needs when it cannot map, now that the grid size is
    // known.
    setIgnoresMapBuffer(ignoreMapBuffer_);
}

void FastTMXLayer::setIgnoresMapBuffer(bool ignore) {
    ignoreMapBuffer_ = ignore;
    // Mapped buffers are written in place, and a shell is not filled at all, so neither needs
    // copies in memory.
    if (usesMapBuffer() || emptyShell_) {
        texCoordsMemory_ = {};
        indicesMemory_ = {};
        return;
    }
    // Sized for the full grid, not the zoomed part, as refill may write to any slot of it.
    const auto slots = std::size_t(screenGridSize_.width) * std::size_t(screenGridSize_.height);
    texCoordsMemory_.assign(slots * kFloatsPerSlot, 0);
    indicesMemory_.assign(slots * kIndicesPerSlot, 0);
}

bool FastTMXLayer::usesMapBuffer() const {
    return !ignoreMapBuffer_ && VLGLShim::hasMapBuffer();
}

// ---- Animation rules

void FastTMXLayer::readAnimationRules(const VLTMXMapInfo* mapInfo) {
    animations_ = 0;
    if (minGID_ > maxGID_)
        return;
    const std::size_t size = std::size_t(maxGID_ - minGID_) + 1;
    // Both tables are indexed by gid - minGID_, so callers must check inRange first.
    animRules_.assign(size, {});
    animCache_.assign(size, {});
    int unusableDelays = 0;
    for (const auto& [gid, properties] : mapInfo->tileProperties()) {
        if (gid < minGID_ || gid > maxGID_)
            continue;
        const auto nextIt = properties.find("Next");
        const auto delayIt = properties.find("Delay");
        // Read as 64 bits so that a negative or oversized number is caught below rather than
        // wrapped into a valid gid.
        const std::int64_t next64 = nextIt != properties.end() ? nextIt->second.toInteger() : 0;
        double delay = delayIt != properties.end() ? delayIt->second.toDouble() : 0;
        if (delayIt != properties.end() && !(delay > 0 && std::isfinite(delay))) {
            ++unusableDelays;
            delay = 0;
        }
        // Leaves the whole rule at zero, "Next" included: a tile without a usable delay ends the
        // chains that reach it.
        if (!(delay > 0))
            continue;
        FastTMXAnimRule& rule = animRules_[gid - minGID_];
        rule.delay = delay;
        // An impossible "Next" is kept as kNowhere rather than dropped. As 0 it would pass for the
        // proper end of a chain instead of a break.
        if (next64 != 0)
            rule.next = next64 > 0 && next64 <= std::int64_t(kGIDMask) ? std::uint32_t(next64) : kNowhere;
    }
    if (unusableDelays > 0)
        Log::warning("tile layer '%s': %d tiles have a \"Delay\" that is not a positive number of seconds",
                     layerName_.c_str(), unusableDelays);

    // Where each chain goes, worked out once per gid however long the chains: a chain ends on a gid without
    // "Next", loops when its gid lies on a cycle, and is broken when it leaves the tileset or runs into a
    // cycle that does not pass through it.
    enum : std::uint8_t { kUnseen, kOnPath, kEnds, kLoops, kBroken };
    std::vector<std::uint8_t> state(size, kUnseen);
    std::vector<std::uint32_t> path;
    const auto index = [&](std::uint32_t gid) { return std::size_t(gid - minGID_); };
    for (std::size_t start = 0; start < size; ++start) {
        // Settled by an earlier walk that passed through it.
        if (state[start] != kUnseen)
            continue;
        path.clear();
        std::size_t i = start;
        std::uint8_t outcome = kEnds;
        std::uint32_t last = 0;
        double tail = 0;
        std::size_t loopFrom = 0;
        while (true) {
            const FastTMXAnimRule& rule = animRules_[i];
            if (rule.next == 0) {
                // The end of every chain through here.
                state[i] = kEnds;
                animRules_[i].last = minGID_ + std::uint32_t(i);
                last = animRules_[i].last;
                // The end gid's own delay is left out of the chain's length; frameForGID deals
                // with it separately.
                tail = 0;
                break;
            }
            state[i] = kOnPath;
            path.push_back(std::uint32_t(i));
            if (!inRange(rule.next)) {
                outcome = kBroken;
                break;
            }
            const std::size_t n = index(rule.next);
            if (state[n] == kOnPath) {
                outcome = kLoops;
                // Finds where the loop begins on the path. With 3 to 4, 4 to 5 and 5 back to 4,
                // the path is 3, 4, 5 and the loop starts at index 1: 4 and 5 loop, while 3 only
                // leads in.
                loopFrom = std::size_t(std::find(path.begin(), path.end(), std::uint32_t(n)) - path.begin());
                break;
            }
            if (state[n] != kUnseen) {
                // A chain worked out before: ending there ends here; running into its loop or its break
                // breaks this one.
                outcome = state[n] == kEnds ? kEnds : kBroken;
                last = animRules_[n].last;
                tail = animRules_[n].next != 0 ? animRules_[n].cycleTime : 0;
                break;
            }
            i = n;
        }
        if (outcome == kLoops) {
            double cycle = 0;
            for (std::size_t k = loopFrom; k < path.size(); ++k)
                cycle += animRules_[path[k]].delay;
            for (std::size_t k = loopFrom; k < path.size(); ++k) {
                // Each gid on the loop has the same turn length whichever one a cell starts from,
                // and a last of 0 marks it as looping.
                animRules_[path[k]].cycleTime = cycle;
                animRules_[path[k]].last = 0;
                state[path[k]] = kLoops;
            }
            path.resize(loopFrom);
            // frameForGID takes the clock modulo the cycle starting from the gid itself, which
            // works only if the loop comes back to it. A gid that merely leads in is therefore
            // treated as broken.
            outcome = kBroken;
        }
        // The rest of the path, from its far end back: each gid's chain runs on through the next.
        for (auto k = path.rbegin(); k != path.rend(); ++k) {
            FastTMXAnimRule& rule = animRules_[*k];
            if (outcome == kBroken) {
                state[*k] = kBroken;
                continue;
            }
            // For 5 to 6 to 7 with delays 1 and 2 and the end at 7, the walk back gives 6 a
            // cycleTime of 2, then 5 one of 3, both with last 7.
            rule.last = last;
            rule.cycleTime = rule.delay + tail;
            tail = rule.cycleTime;
            state[*k] = kEnds;
        }
    }
    int broken = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (state[i] == kBroken) {
            // Becomes a still tile: no delay, no next, and itself as the last frame, which
            // frameForGID shows for good.
            animRules_[i] = {0, 0, 0, minGID_ + std::uint32_t(i)};
            ++broken;
        } else if (animRules_[i].next != 0) {
            ++animations_;
        }
    }
    if (broken > 0)
        Log::warning(
            "tile layer '%s': %d tiles have a \"Next\" chain that leaves the tileset or loops without "
            "coming back to them; they do not animate",
            layerName_.c_str(), broken);
}

const FastTMXAnimRule* FastTMXLayer::animRuleFor(std::uint32_t gid) const {
    return inRange(gid) && !animRules_.empty() ? &animRules_[gid - minGID_] : nullptr;
}

const FastTMXAnimCacheEntry* FastTMXLayer::animCacheFor(std::uint32_t gid) const {
    return inRange(gid) && !animCache_.empty() ? &animCache_[gid - minGID_] : nullptr;
}

void FastTMXLayer::startAnimation(std::uint32_t gid) {
    if (!inRange(gid) || animRules_.empty())
        return;
    const FastTMXAnimRule& rule = animRules_[gid - minGID_];
    // The entry belongs to the gid, so placing one tile restarts a finite chain in every cell that
    // holds the same gid. Still tiles are left out.
    if (rule.delay != 0 && rule.next != 0)
        animCache_[gid - minGID_] = {animClock_, gid, animClock_ + rule.delay};
}

void FastTMXLayer::walkChain(std::uint32_t gid, double t, FastTMXAnimCacheEntry& entry) const {
    std::uint32_t current = gid;
    // A valid chain never needs more steps than the table has gids; rounding cannot make it loop on.
    for (std::size_t steps = animRules_.size(); steps > 0; --steps) {
        const FastTMXAnimRule& rule = animRules_[current - minGID_];
        // Here t is the time already spent in the chain. With delays 1 and 2 and t = 1.5, one step
        // leaves 0.5 and stops on the second frame, which then holds for another 1.5 s.
        if (!(t > rule.delay) || !inRange(rule.next))
            break;
        t -= rule.delay;
        current = rule.next;
    }
    entry.frame = current;
    entry.validUntil = animClock_ + animRules_[current - minGID_].delay - t;
}

std::uint32_t FastTMXLayer::frameForGID(std::uint32_t gid, CGPoint cell) {
    if (!inRange(gid) || animRules_.empty())
        return 0;
    FastTMXAnimCacheEntry& entry = animCache_[gid - minGID_];
    const FastTMXAnimRule& rule = animRules_[gid - minGID_];
    // The frame still holds, perhaps worked out for another cell with this gid.
    if (entry.validUntil > animClock_)
        return entry.frame;
    if (rule.last == 0 && rule.cycleTime > 0) {
        // Loops run on the layer's clock, so cells with the same gid keep in step whenever they
        // were placed. With a cycle of 3 s and the clock at 7.5, the walk starts 1.5 s in.
        walkChain(gid, std::fmod(animClock_, rule.cycleTime), entry);
        return entry.frame;
    }
    const double elapsed = animClock_ - entry.startTime;
    // A finite chain counts from the moment its gid was last placed; until then startTime is 0,
    // the start of the layer's clock.
    if (float(elapsed) < rule.cycleTime) {
        walkChain(gid, elapsed, entry);
        return entry.frame;
    }
    // The chain is over; its last frame's own delay says whether it stays or goes.
    entry.frame = rule.last != 0 ? rule.last : gid;
    const double lastDelay = animRules_[entry.frame - minGID_].delay;
    if (lastDelay <= 0) {
        entry.validUntil = kForever;
        return entry.frame;
    }
    // validUntil still marks the end of the frame before. A gid placed at clock 2 with a delay of
    // 0.1, leading to a last frame with a delay of 0.3, shows that frame until just past 2.4; then
    // the cell itself is emptied.
    if (entry.validUntil + lastDelay < animClock_) {
        removeTileAt(cell);
        return 0;
    }
    return entry.frame;
}

// ---- Cells

bool FastTMXLayer::cellIndex(CGPoint cell, std::size_t& index) const {
    // Comparing this way round also refuses NaN, which would fail every range test.
    if (!tiles_ || !(cell.x >= 0 && cell.y >= 0 && cell.x < layerSize_.width && cell.y < layerSize_.height))
        return false;
    // Rows run from the top of the map, and fractions of a cell are cut off.
    index = std::size_t(cell.x) + std::size_t(cell.y) * std::size_t(layerSize_.width);
    return index < tiles_->size();
}

std::uint32_t FastTMXLayer::tileGIDAt(CGPoint cell) const {
    std::size_t i = 0;
    // A cell outside the layer reads as 0, just like an empty one.
    return cellIndex(cell, i) ? (*tiles_)[i] & kGIDMask : 0;
}

std::uint32_t FastTMXLayer::tileFlipBitsAt(CGPoint cell) const {
    std::size_t i = 0;
    return cellIndex(cell, i) ? (*tiles_)[i] & kFlipMask : 0;
}

bool FastTMXLayer::isGhostAt(CGPoint cell) const {
    std::size_t i = 0;
    return cellIndex(cell, i) && ((*tiles_)[i] & kGhostFlag) != 0;
}

void FastTMXLayer::setTileGID(std::uint32_t gid, CGPoint cell) {
    // The new tile keeps the flips of the one before. The gid is not masked, so it must carry no
    // bits outside kGIDMask.
    if (std::size_t i = 0; cellIndex(cell, i))
        placeTile(i, ((*tiles_)[i] & kFlipMask) | gid, gid);
}

void FastTMXLayer::setTileGIDWithFlip(std::uint32_t gid, CGPoint cell, std::uint32_t flags) {
    // The old value is dropped entirely, unlike in setTileGID, so the flags given here are the
    // ones the cell ends up with.
    if (std::size_t i = 0; cellIndex(cell, i))
        placeTile(i, flags | gid, gid);
}

void FastTMXLayer::placeTile(std::size_t index, std::uint32_t value, std::uint32_t gid) {
    (*tiles_)[index] = value;
    // Forces a refill at the next draw, even if the base cell has not moved.
    dirtyAt_ = -kForever;
    startAnimation(gid);
}

void FastTMXLayer::setTileFlipBits(std::uint32_t flags, CGPoint cell) {
    std::size_t i = 0;
    if (!cellIndex(cell, i))
        return;
    (*tiles_)[i] = ((*tiles_)[i] & kGIDMask) | flags;
    dirtyAt_ = -kForever;
}

void FastTMXLayer::setGhostAt(CGPoint cell, bool ghost) {
    std::size_t i = 0;
    if (!cellIndex(cell, i))
        return;
    // The ghost bit has no part in what refill draws, so no refill is asked for.
    if (ghost)
        (*tiles_)[i] |= kGhostFlag;
    else
        (*tiles_)[i] &= ~kGhostFlag;
}

void FastTMXLayer::resetGhostAt(CGPoint cell) {
    setGhostAt(cell, false);
}

void FastTMXLayer::removeTileAt(CGPoint cell) {
    // Setting gid 0 keeps the flip bits, so the second call is needed to clear them.
    setTileGID(0, cell);
    setTileFlipBits(0, cell);
}

// ---- Geometry

CGPoint FastTMXLayer::calculateLayerOffset(CGPoint offset) const {
    const float w = mapTileSize_.width, h = mapTileSize_.height;
    switch (layerOrientation_) {
    case kVLTMXOrientationOrtho:
        // Map rows grow downwards and node y upwards, hence the minus: an offset of (2, 3) with
        // 32-point tiles gives (64, -96).
        return {offset.x * w, -offset.y * h};
    case kVLTMXOrientationIso:
        return {w / 2 * (offset.x - offset.y), h / 2 * (-offset.x - offset.y)};
    default:
        return {0, 0};
    }
}

CGPoint FastTMXLayer::positionAt(CGPoint cell) const {
    return layerOrientation_ == kVLTMXOrientationOrtho ? positionForOrthoAt(cell) : CGPoint{0, 0};
}

CGPoint FastTMXLayer::positionForOrthoAt(CGPoint cell) const {
    // Snaps to whole points, with a half going down: 31.5 becomes 31 and 31.6 becomes 32.
    return {std::trunc(cell.x * mapTileSize_.width + 0.49f),
            std::trunc(cell.y * mapTileSize_.height + 0.49f)};
}

CGPoint FastTMXLayer::toTMXPos(CGPoint cell) const {
    // Turns a row counted from the bottom into one counted from the top, or back again. In a layer
    // of 10 rows, 0 and 9 change places.
    return {std::trunc(cell.x), std::trunc(layerSize_.height - cell.y - 1)};
}

CGRect FastTMXLayer::rectForGID(std::uint32_t gid) const {
    // The tileset works in pixels, while sprites and refill need points.
    return tileset_ ? vlPixelsToPoints(tileset_->rectForGID(gid)) : CGRect{};
}

// ---- Sprites of tiles

VLSprite* FastTMXLayer::tileAt(CGPoint cell, bool convert) {
    if (convert)
        cell = toTMXPos(cell);
    const std::uint32_t gid = tileGIDAt(cell);
    const std::uint32_t flags = tileFlipBitsAt(cell);
    if (gid == 0)
        return nullptr;
    // The sprite is a separate copy of the tile's look: it is not added to the layer, and the cell
    // keeps its tile.
    VLSprite* sprite = VLSprite::spriteWithTexture(texture_.get(), rectForGID(gid));
    if (!sprite)
        return nullptr;
    // positionAt is in points already: the cell's corner, rows as the map counts them.
    sprite->setPosition(positionAt(cell));
    sprite->setAnchorPoint({0, 0});
    sprite->setOpacity(layerOpacity_);
    const bool horizontal = flags & kHorizontalFlag, vertical = flags & kVerticalFlag,
               diagonal = flags & kDiagonalFlag;
    // A diagonal flip swaps the tile's axes, so together with a horizontal flip it makes a quarter
    // turn, and with a vertical one three quarters.
    if (horizontal && diagonal) {
        sprite->setRotation(90);
        if (vertical)
            sprite->setFlipY(true);
    } else if (vertical && diagonal) {
        sprite->setRotation(270);
    } else {
        sprite->setFlipX(horizontal);
        sprite->setFlipY(vertical);
    }
    return sprite;
}

VLSprite* FastTMXLayer::getSpriteForGid(std::uint32_t gid) {
    if (gid == 0)
        return nullptr;
    VLSprite* sprite = VLSprite::spriteWithTexture(texture_.get(), rectForGID(gid));
    if (sprite)
        sprite->setAnchorPoint({0, 0});
    return sprite;
}

void FastTMXLayer::setTile(VLSprite* sprite, CGPoint cell) {
    if (!sprite)
        return;
    const CGPoint tmx = toTMXPos(cell);
    // The sprite takes the tile's place, so the cell must be emptied or both would be drawn.
    removeTileAt(tmx);
    const float w = mapTileSize_.width, h = mapTileSize_.height;
    sprite->setAnchorPoint({0.5f, 0.5f});
    // The centre of the cell, measured from the bottom. With 10 rows, cell row 0 is map row 9, and
    // 9h - 8.5h puts the sprite half a tile up.
    sprite->setPosition({(tmx.x + 0.5f) * w, (layerSize_.height - 1) * h - (tmx.y - 0.5f) * h});
    // Calls the base class by name because this class's own addChild does nothing.
    VLNode::addChild(sprite, zOrder(), 0);
}

void FastTMXLayer::addChild(VLNode*, int, int) {}

// ---- Drawing

void FastTMXLayer::updateScale(float scale) {
    // The buffers were sized for mScaleLimit, and a smaller zoom would need more slots. The
    // negated test refuses NaN too.
    if (emptyShell_ || !(scale >= mScaleLimit) || !std::isfinite(scale))
        return;
    const CGSize grid = gridSizeForScale(scale);
    // The limit is needed even at an accepted zoom, since init may have cut the grid down to the
    // slot limit.
    zoomGridSize_ = {std::min(grid.width, screenGridSize_.width),
                     std::min(grid.height, screenGridSize_.height)};
    dirtyAt_ = -kForever;
}

void FastTMXLayer::update(float dt) {
    animClock_ += dt;
}

void FastTMXLayer::baseCell(long& bx, long& by) const {
    // The translation of this transform is where the world's origin, the screen's lower left
    // corner, falls in the layer.
    const CGAffineTransform t = worldToNodeTransform();
    // Rounded down, not towards zero, so that left of the map -10 over 32-wide tiles gives column
    // -1 and not 0.
    const double x = std::floor(double(t.tx) / mapTileSize_.width);
    const double y = std::floor(double(t.ty) / mapTileSize_.height);
    // A tile size of zero yields infinity or NaN above, which must not be converted to an integer.
    bx = std::isfinite(x) ? long(std::clamp(x, -kFarthestCell, kFarthestCell)) : 0;
    by = std::isfinite(y) ? long(std::clamp(y, -kFarthestCell, kFarthestCell)) : 0;
}

void FastTMXLayer::visit() {
    if (!children().empty() && mapTileSize_.width > 0 && mapTileSize_.height > 0) {
        long bx = 0, by = 0;
        baseCell(bx, by);
        const long width = long(screenGridSize_.width), height = long(screenGridSize_.height);
        // Sprites put in by setTile are hidden outside the window of slots. It uses the full grid
        // rather than the zoomed part.
        for (const RefPtr<VLNode>& child : children()) {
            const CGPoint p = child->position();
            const double col = std::trunc(p.x / mapTileSize_.width),
                         row = std::trunc(p.y / mapTileSize_.height);
            child->setVisible(col >= bx && col < bx + width && row >= by && row < by + height);
        }
    }
    VLNodeRGBA::visit();
}

void FastTMXLayer::draw() {
    VLGLProgram* program = shaderProgram();
    // A layer without tiles has no tileset and nothing to show; so has one whose image is missing.
    if (emptyShell_ || !texture_ || !texture_->name() || !tileset_ || !tiles_ || !program || !buffers_[0] ||
        minGID_ > maxGID_)
        return;
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_Position | kVLVertexAttribFlag_TexCoords);
    vlGLBlendFunc(blendFunc_.src, blendFunc_.dst);
    vlGLBindTexture2D(texture_->name());
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glVertexAttribPointer(kVLVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, byteOffset(0));
    // refill writes to whichever buffers are bound, so both must be bound before it runs and stay
    // so for the texture coordinate pointer and the draw.
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[1]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[2]);

    long bx = 0, by = 0;
    baseCell(bx, by);
    // The filled buffers are reused while no frame shown has run out and the window still starts
    // on the same cell.
    if (!(dirtyAt_ > animClock_ && float(bx) == lastBaseTile_.x && float(by) == lastBaseTile_.y))
        refill(bx, by);

    vmGLPushMatrix();
    // The static grid of slots moves under the cells it shows.
    vmGLTranslatef(float(bx) * mapTileSize_.width, float(by) * mapTileSize_.height, 0);
    program->use();
    program->setUniformsForBuiltins();
    glVertexAttribPointer(kVLVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, byteOffset(0));
    if (lastVertexCount_ > 0) {
        glDrawElements(GL_TRIANGLES, lastVertexCount_, GL_UNSIGNED_SHORT, byteOffset(0));
        VLDirector::addDrawCalls(1);
    }
    // Left bound, these would make later code that passes plain memory pointers have them read as
    // offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    vmGLPopMatrix();
}

void FastTMXLayer::refill(long bx, long by) {
    ++refills_;
    // Starts at forever, and each visible cell then lowers it to its own frame's end.
    dirtyAt_ = kForever;
    const auto screenWidth = std::size_t(screenGridSize_.width);
    const bool mapped = usesMapBuffer();
    GLfloat* uv = mapped ? static_cast<GLfloat*>(VLGLShim::mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES))
                         : texCoordsMemory_.data();
    GLushort* indices =
        mapped ? static_cast<GLushort*>(VLGLShim::mapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY_OES))
               : indicesMemory_.data();
    if (!uv || !indices) {
        // A driver that refuses the mapping leaves the layer undrawn this frame rather than half written.
        if (mapped) {
            VLGLShim::unmapBuffer(GL_ARRAY_BUFFER);
            VLGLShim::unmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
        }
        lastVertexCount_ = 0;
        // Makes the next draw try again.
        dirtyAt_ = -kForever;
        return;
    }
    const CGSize image = texture_->contentSize();
    const float W = image.width, H = image.height;
    // Half a texel in from each edge (a whole one on tablet art), so that no neighbour bleeds in.
    const float a = onTablet() ? 2.0f : 1.0f, b = 2 * a;
    const long layerWidth = long(layerSize_.width), layerHeight = long(layerSize_.height);
    const long zoomWidth = long(zoomGridSize_.width), zoomHeight = long(zoomGridSize_.height);
    const std::uint32_t* cells = tiles_->data();
    std::size_t count = 0;
    std::size_t slotsWritten = 0;
    for (long y = 0; y < zoomHeight; ++y) {
        const long row = by + y;
        if (row < 0 || row >= layerHeight)
            continue;
        for (long x = 0; x < zoomWidth; ++x) {
            const long col = bx + x;
            if (col < 0 || col >= layerWidth)
                continue;
            // Slot rows count from the bottom and stored rows from the top: in a layer of 10 rows,
            // row 0 reads stored row 9.
            const std::size_t at =
                std::size_t(col) + std::size_t(layerWidth) * std::size_t(layerHeight - 1 - row);
            const std::uint32_t value = cells[at];
            const std::uint32_t gid = value & kGIDMask;
            if (!inRange(gid))
                continue;
            // Passes the stored row, since an animation that is over may remove the tile at that
            // cell.
            const std::uint32_t frame = frameForGID(gid, {float(col), float(layerHeight - 1 - row)});
            // A copy: the packed entry's double may not be bound by reference.
            const double until = animCache_[gid - minGID_].validUntil;
            // The earliest end among the visible cells is when the next refill falls due. Cells
            // outside the window can wait, as moving or zooming to them brings a refill anyway.
            dirtyAt_ = std::min(dirtyAt_, until);
            if (frame == 0)
                continue;
            const CGRect r = rectForGID(frame);
            // A tile 32 wide at x = 32 in an image 256 wide, with a = 1, runs from 65/512 to
            // 127/512, that is from 32.5 to 63.5.
            const float left = (2 * r.origin.x + a) / (2 * W);
            const float right = left + (2 * r.size.width - b) / (2 * W);
            const float top = (2 * r.origin.y + a) / (2 * H);
            const float bottom = top + (2 * r.size.height - b) / (2 * H);
            // Slots start at their lower corners while image rows run downwards, so the tile's
            // bottom edge comes first.
            float u0 = left, u1 = right, vA = bottom, vB = top;
            if (value & kHorizontalFlag)
                std::swap(u0, u1);
            if (value & kVerticalFlag)
                std::swap(vA, vB);
            // The stride is the full grid's width even when zoomed in, because createBuffers laid
            // the corners out that way.
            const std::size_t slot = std::size_t(x) + std::size_t(y) * screenWidth;
            GLfloat* q = uv + slot * kFloatsPerSlot;
            // With the diagonal bit set, u runs along the slot's height and v along its width. The
            // two cases below differ in the direction of each.
            if (!(value & kDiagonalFlag)) {
                q[0] = u0, q[1] = vA, q[2] = u1, q[3] = vA, q[4] = u0, q[5] = vB, q[6] = u1, q[7] = vB;
            } else if (bool(value & kHorizontalFlag) == bool(value & kVerticalFlag)) {
                q[0] = u1, q[1] = vB, q[2] = u1, q[3] = vA, q[4] = u0, q[5] = vB, q[6] = u0, q[7] = vA;
            } else {
                q[0] = u0, q[1] = vA, q[2] = u0, q[3] = vB, q[4] = u1, q[5] = vA, q[6] = u1, q[7] = vB;
            }
            // Four corners to a slot: slot 3 uses 12 to 15, as triangles 12, 13, 14 and 15, 14,
            // 13. The slot limit set in init keeps this within 16 bits.
            const auto s = GLushort(4 * slot);
            GLushort* i = indices + count;
            i[0] = s, i[1] = GLushort(s + 1), i[2] = GLushort(s + 2);
            i[3] = GLushort(s + 3), i[4] = GLushort(s + 2), i[5] = GLushort(s + 1);
            // Indices are packed without gaps, so skipped cells cost nothing to draw and old
            // texture coordinates left in their slots are not read.
            count += kIndicesPerSlot;
            slotsWritten = std::max(slotsWritten, slot + 1);
        }
    }
    if (mapped) {
        VLGLShim::unmapBuffer(GL_ARRAY_BUFFER);
        VLGLShim::unmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
    } else {
        // Uploads up to the highest slot used, gaps included, rather than the whole grid.
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(slotsWritten * kFloatsPerSlot * sizeof(GLfloat)), uv);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(GLushort)), indices);
    }
    // Lets draw tell whether the window has moved since this fill.
    lastBaseTile_ = {float(bx), float(by)};
    lastVertexCount_ = int(count);
}

const platform::PropertyValue* FastTMXLayer::propertyNamed(std::string_view name) const {
    const auto found = properties_.find(name);
    return found != properties_.end() ? &found->second : nullptr;
}

void FastTMXLayer::setupTiles() {
    parseInternalProperties();
}

void FastTMXLayer::updateDisplayedColor(vlColor3B parentColor) {
    // Takes the colour as its own without handing it back to the cascade, which would call here again.
    const bool cascade = isCascadeColorEnabled();
    setCascadeColorEnabled(false);
    setColor(parentColor);
    setCascadeColorEnabled(cascade);
}

void FastTMXLayer::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The same guard as for the colour, so that setting the opacity does not come back here
    // through the cascade.
    const bool cascade = isCascadeOpacityEnabled();
    setCascadeOpacityEnabled(false);
    setOpacity(parentOpacity);
    setCascadeOpacityEnabled(cascade);
}
