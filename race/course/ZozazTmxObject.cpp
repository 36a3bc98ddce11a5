/*
 * Builds sprites for the filled cells of a map layer, keeps them in a table by cell, and knocks
 * them off or brings them home. Building runs from initWithShellMap through construct to
 * constructObject, which fills the table and the two counts; damage and repair then walk that
 * table and choose pixels by their visibility, scale and opacity. For a flight, flightOf hands out
 * the pixel's two actions, the caller aims them, and fly starts both. Map size, content size and
 * table must agree, because indices and home positions are worked out from them on each use.
 */
#include "race/course/ZozazTmxObject.h"

#include "engine/actions/VLFadeOut.h"
#include "engine/core/base/VLPointMath.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLRenderTexture.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/course/FastTMXLayer.h"
#include "race/course/FastTMXTiledMap.h"

#include <algorithm>
#include <cmath>

using platform::Log;

namespace {

constexpr const char* kLayerName = "layer";
// Cells and areas further out than this lie outside any object; keeps the cell arithmetic in range.
constexpr double kFarCell = 1e6;

// From 0 to modulo - 1, so roll(80) - 40 spans -40 to 39. The modulo must not be zero.
int roll(int modulo) {
    return platform::Random::rand() % modulo;
}

// The pixel's flying scale: 2.0 to 3.9.
float flyingScale() {
    return 2.0f + float(roll(20)) / 10;
}

// A zero vector has no direction to normalise, so it becomes straight up; callers can multiply the
// result by a distance without a special case.
CGPoint unit(CGPoint v) {
    return vlPointLength(v) > 0 ? vlPointNormalize(v) : CGPoint{0, 1};
}

bool finite(CGPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

ZozazTmxObject* ZozazTmxObject::objectWithTMXFile(const std::string& file) {
    auto* object = newAutoreleased<ZozazTmxObject>();
    return object->initWithTMXFile(file) ? object : nullptr;
}

ZozazTmxObject::ZozazTmxObject() = default;
ZozazTmxObject::~ZozazTmxObject() = default;

bool ZozazTmxObject::initWithTMXFile(const std::string& file) {
    return initWithTMXFile(file, 0);
}

bool ZozazTmxObject::initWithTMXFile(const std::string& file, std::uint32_t gid) {
    auto map = RefPtr<FastTMXTiledMap>::make();
    map->initWithTMXFile(file, 1.0f, true);
    return initWithShellMap(map.get(), file, gid);
}

bool ZozazTmxObject::initWithShellMap(FastTMXTiledMap* map, const std::string& file, std::uint32_t gid) {
    mTmxName = file;
    if (!map)
        return false;
    // The size is needed before the layer is examined, and stays the reference for the bounds and
    // indices used later.
    mMapSize = map->mapSize();
    FastTMXLayer* layer = map->layerNamed(kLayerName);
    if (!layer) {
        Log::error("pixel object %s: no layer \"%s\"", file.c_str(), kLayerName);
        return false;
    }
    const double cells = double(mMapSize.width) * double(mMapSize.height);
    // Written as a negated condition so that a NaN size is refused too. The product is taken in
    // doubles and cannot overflow an int: 256 x 256 = 65536 cells just pass, 257 x 256 = 65792 do
    // not.
    if (!(mMapSize.width >= 0 && mMapSize.height >= 0 && cells <= kMaxCells)) {
        Log::error("pixel object %s: a map of %g x %g cells is more than %.0f", file.c_str(),
                   double(mMapSize.width), double(mMapSize.height), kMaxCells);
        return false;
    }
    const int width = int(mMapSize.width), height = int(mMapSize.height);
    // The batch takes the texture of the first pixel, scanning columns from the left, rows from the bottom.
    VLSprite* first = nullptr;
    for (int x = 0; x < width && !first; ++x)
        for (int y = 0; y < height && !first; ++y)
            first = layer->tileAt({float(x), float(y)}, true);
    if (!first) {
        Log::error("pixel object %s: the layer \"%s\" holds no tile", file.c_str(), kLayerName);
        return false;
    }
    // Without its tileset image the object still counts its pixels, and draws nothing.
    RefPtr<VLTexture2D> texture = first->texture();
    if (!texture)
        texture = RefPtr<VLTexture2D>::make();
    if (!initWithTexture(texture.get(), kCapacity))
        return false;
    const CGSize tile = layer->mapTileSize();
    // Must come before construct(): homePosition divides the content size by the map size, so
    // pixels placed earlier would get the wrong spacing.
    setContentSize({tile.width * mMapSize.width, tile.height * mMapSize.height});
    construct(map, gid);
    mZozazArray.clear();
    mFadeOut = VLFadeOut::actionWithDuration(1.5f);
    mOpacity = mDisplayedOpacity = 255;
    const CGSize size = contentSize();
    mZozazSize = width > 0 && height > 0
                     ? CGPoint{std::trunc(size.width / float(width)), std::trunc(size.height / float(height))}
                     : CGPoint{0, 0};
    return true;
}

// mMapSize must be final before this runs. pixelAt checks coordinates against the map size, not
// against the length of the table, so the two have to change together.
bool ZozazTmxObject::makeCellTable() {
    const auto cells = std::size_t(mMapSize.width) * std::size_t(mMapSize.height);
    mChildArray.assign(cells, nullptr);
    mFlights.assign(cells, Flight{});
    return true;
}

void ZozazTmxObject::construct(FastTMXTiledMap* map, std::uint32_t gid) {
    makeCellTable();
    constructObject(map, gid);
}

// Can be run again to rebuild the pixels, but does not size the tables: makeCellTable must have
// run for the current map size. With no map or no layer the object ends up empty, with both counts
// at 0.
void ZozazTmxObject::constructObject(FastTMXTiledMap* map, std::uint32_t gid) {
    removeAllChildrenWithCleanup(true);
    std::fill(mChildArray.begin(), mChildArray.end(), nullptr);
    std::fill(mFlights.begin(), mFlights.end(), Flight{});
    mOriginalZozazNumbers = 0;
    FastTMXLayer* layer = map ? map->layerNamed(kLayerName) : nullptr;
    const int width = int(mMapSize.width), height = int(mMapSize.height);
    for (int x = 0; layer && x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const CGPoint cellAt{float(x), float(y)};
            VLSprite* pixel = nullptr;
            // With a gid given, the cell's own tile only tells whether the cell is filled; the
            // sprite comes from the gid.
            if (gid == 0)
                pixel = layer->tileAt(cellAt, true);
            else if (layer->tileGIDAt(layer->toTMXPos(cellAt)) != 0)
                pixel = layer->getSpriteForGid(gid);
            if (!pixel)
                continue;
            pixel->setPosition(homePosition(x, y));
            // Columns lie one after another: in a map 5 cells high, cell (2, 3) has index 3 + 2 *
            // 5 = 13. The same number serves as the child's tag and as the index into both tables.
            const int index = y + x * height;
            addChild(pixel, 0, index);
            // A batch full to its 16-bit limit refuses the pixel (with a log line); it is not counted.
            if (pixel->parent() != this)
                continue;
            ++mOriginalZozazNumbers;
            mChildArray[std::size_t(index)] = pixel;
            // Its flight is made with it rather than mid-race, and so is the flag by which actions hold it
            // weakly.
            mFlights[std::size_t(index)] = {RefPtr<ZozazFlight>::make(), RefPtr<ZozazFlight>::make()};
            static_cast<void>(pixel->aliveFlag());
        }
    mCurrentZozazNumbers = mOriginalZozazNumbers;
}

// Copies pixels where they stand now, not at their home positions. Scale, opacity and visibility
// are not carried over, and no flights are made here; flightOf makes them if the clone ever needs
// one.
bool ZozazTmxObject::cloneFromTmxObject(ZozazTmxObject* other) {
    if (!other || !other->texture())
        return false;
    if (!initWithTexture(other->texture(), kCloneCapacity))
        return false;
    mTmxName = other->mTmxName;
    mMapSize = other->mMapSize;
    mZozazSize = other->mZozazSize;
    setContentSize(other->contentSize());
    makeCellTable();
    mOriginalZozazNumbers = 0;
    // Both tables use the same map size and so the same indices, which lets index i name the same
    // cell in each.
    for (std::size_t i = 0; i < other->mChildArray.size() && i < mChildArray.size(); ++i) {
        const VLSprite* source = other->mChildArray[i].get();
        if (!source)
            continue;
        VLSprite* pixel = VLSprite::spriteWithTexture(source->texture(), source->textureRect());
        if (!pixel)
            continue;
        // The corner anchor, flips and turn too: a pixel anchored at its centre would stand half a pixel off
        // and the picture would lose its outer half pixels.
        pixel->setAnchorPoint(source->anchorPoint());
        pixel->setFlipX(source->flipX());
        pixel->setFlipY(source->flipY());
        pixel->setRotation(source->rotation());
        pixel->setPosition(source->position());
        addChild(pixel, 0, int(i));
        if (pixel->parent() != this)
            continue;
        ++mOriginalZozazNumbers;
        mChildArray[i] = pixel;
    }
    mCurrentZozazNumbers = mOriginalZozazNumbers;
    mZozazArray.clear();
    mFadeOut = VLFadeOut::actionWithDuration(1.5f);
    return true;
}

// Draws a clone rather than the object itself, so the object's own position and place in the scene
// stay untouched.
VLTexture2D* ZozazTmxObject::createTexture() {
    auto clone = RefPtr<ZozazTmxObject>::make();
    if (!clone->cloneFromTmxObject(this))
        return nullptr;
    const CGSize size = contentSize();
    // The grid is centred on the origin while the picture starts at its lower-left corner: an 80 x
    // 40 object is moved by (40, 20) to fit.
    clone->setPosition({size.width / 2, size.height / 2});
    // Fractions are dropped and each side is capped at 8192; a side shorter than one point becomes
    // 0 and ends in null below.
    const int width = int(std::min(std::trunc(size.width), 8192.0f));
    const int height = int(std::min(std::trunc(size.height), 8192.0f));
    if (width <= 0 || height <= 0)
        return nullptr;
    VLRenderTexture* target = VLRenderTexture::renderTextureWithWidth(width, height);
    if (!target)
        return nullptr;
    target->begin();
    clone->visit();
    target->end();
    return target->sprite() ? target->sprite()->texture() : nullptr;
}

// ---- Damage and repair

VLSprite* ZozazTmxObject::pixelAt(int x, int y) const {
    const int width = int(mMapSize.width), height = int(mMapSize.height);
    // Null stands for an empty cell as well as for one outside the map, so callers can walk the
    // full grid and need only one test.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    return mChildArray[std::size_t(y + x * height)].get();
}

CGPoint ZozazTmxObject::homePosition(int x, int y) const {
    // A map 10 cells wide over 80 points has a step of 8: column 0 stands at -40 and column 9 at
    // 32. An empty map gets a step of 0 instead of a division by zero.
    const float w = mMapSize.width > 0 ? contentSize().width / mMapSize.width : 0;
    const float h = mMapSize.height > 0 ? contentSize().height / mMapSize.height : 0;
    // Rows step by the pixel's height: the grid of a map with pixels taller than wide keeps its shape.
    return {float(x) * w - mMapSize.width * w / 2, float(y) * h - mMapSize.height * h / 2};
}

bool ZozazTmxObject::isIntact(const VLSprite& pixel) {
    // The scale is compared exactly, which works because repairs set it to 1.0 outright. Flying
    // pixels start at a scale of 2 or more, so damage passes over them.
    return pixel.visible() && pixel.scale() == 1.0f && pixel.opacity() == 255;
}

float ZozazTmxObject::distanceScale() const {
    return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad ? 2.0f : 1.0f;
}

// The start point lies 120 to 199 points from home, doubled on the tablet, in the direction of the
// pixel's present position from the grid's centre, shaken by up to 40 points on each axis.
void ZozazTmxObject::throwIn(VLSprite& pixel, int x, int y) {
    const CGPoint from = pixel.position();
    const CGPoint home = homePosition(x, y);
    pixel.setScale(flyingScale());
    const float dx = float(roll(80) - 40);
    const float dy = float(roll(80) - 40);
    const CGPoint direction = unit({from.x + dx, from.y + dy});
    const float distance = float(roll(80) + 120) * distanceScale();
    // Placed before the flight starts, since a MoveTo measures its distance from where the pixel
    // stands at that moment.
    pixel.setPosition({home.x + direction.x * distance, home.y + direction.y * distance});
    pixel.stopAllActions();
    Flight& flight = flightOf(pixel, x, y);
    flight.move->aimMoveTo(0.3f, home);
    // 0.2 of waiting and 0.1 of scaling add up to the move's 0.3, so the pixel reaches full size
    // as it lands.
    flight.look->aimScaleToOneAfter(0.2f, 0.1f);
    fly(pixel, *flight.move, *flight.look);
}

// Call this before aiming: aiming an action still under way would change it in mid-flight. The
// table holds one reference to each action, so a retain count above 1 means something else, such
// as a running flight, still holds it. The cell must lie inside the map; it is not checked here.
ZozazTmxObject::Flight& ZozazTmxObject::flightOf(VLSprite& pixel, int x, int y) {
    Flight& flight = mFlights[std::size_t(y + x * int(mMapSize.height))];
    if (!flight.move) {
        flight.move = RefPtr<ZozazFlight>::make();
        flight.look = RefPtr<ZozazFlight>::make();
    }
    // One still under way (it lands on this very frame) is called off: its actions are about to start over.
    for (ZozazFlight* action : {flight.move.get(), flight.look.get()})
        if (action->retainCount() > 1)
            pixel.stopAction(action);
    return flight;
}

void ZozazTmxObject::fly(VLSprite& pixel, ZozazFlight& first, ZozazFlight& second) {
    pixel.runAction(&first);
    pixel.runAction(&second);
}

void ZozazTmxObject::reformPartialyTo(float percent, bool animated) {
    // Nothing is missing, or there are no pixels at all; the second test also keeps the division
    // below from dividing by zero.
    if (mCurrentZozazNumbers == mOriginalZozazNumbers || mOriginalZozazNumbers <= 0)
        return;
    const double full = mOriginalZozazNumbers;
    const double share = std::isfinite(percent) ? double(percent) / 100 : 0;
    // The target count, rounded down and never above the whole: with 32 of 64 pixels in place, 20
    // percent more gives 0.7 * 64 = 44.8, so 44, and 12 pixels are put back. A percent that is not
    // finite adds nothing.
    const double wanted = std::trunc(std::min(double(mCurrentZozazNumbers) / full + share, 1.0) * full);
    const int target = int(std::clamp(wanted, 0.0, full));
    const int width = int(mMapSize.width), height = int(mMapSize.height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            VLSprite* pixel = pixelAt(x, y);
            if (!pixel || isIntact(*pixel))
                continue;
            // Stopped first, or a fade still running would overwrite the opacity set next.
            pixel->stopAllActions();
            pixel->setOpacity(255);
            pixel->setVisible(true);
            pixel->setScale(1.0f);
            if (animated)
                throwIn(*pixel, x, y);
            else
                pixel->setPosition(homePosition(x, y));
            // Counted before the comparison, so one pixel returns even when the percentage is too
            // small to raise the target. Pixels come back column by column from the left, each
            // from the bottom up.
            if (++mCurrentZozazNumbers >= target)
                return;
        }
}

void ZozazTmxObject::reset(bool animated, bool onlyDamaged) {
    const int width = int(mMapSize.width), height = int(mMapSize.height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            VLSprite* pixel = pixelAt(x, y);
            // Scale is left out of this test: a pixel on its way home is visible and opaque though
            // still enlarged, and goes on flying undisturbed.
            if (!pixel || (onlyDamaged && pixel->visible() && pixel->opacity() > 253))
                continue;
            pixel->setOpacity(255);
            pixel->setVisible(true);
            pixel->setScale(1.0f);
            if (animated) {
                throwIn(*pixel, x, y);
            } else {
                // A pixel still flying would otherwise fade away and drift off after it was put back.
                pixel->stopAllActions();
                pixel->setPosition(homePosition(x, y));
            }
        }
    mCurrentZozazNumbers = mOriginalZozazNumbers;
}

// Leaves the count of pixels in place as it was. reset brings the pixels back without consulting
// that count.
void ZozazTmxObject::explosion() {
    const int width = int(mMapSize.width), height = int(mMapSize.height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            VLSprite* pixel = pixelAt(x, y);
            if (!pixel || !isIntact(*pixel))
                continue;
            // Three pixels in four just vanish; nothing flies while no one can see it.
            if (mIsNotOnScreen || (platform::Random::rand() & 3) != 0) {
                pixel->setVisible(false);
                continue;
            }
            const CGPoint p = pixel->position();
            const float dx = float(roll(80) - 40);
            // 0 to 79, never negative, so the scatter leans upwards, while dx goes evenly to both
            // sides. The pixel's own position, measured from the grid's centre, adds an outward
            // push.
            const float dy = float(roll(80));
            const CGPoint direction = unit({p.x + dx, p.y + dy});
            // 30 to 179 points, doubled on the tablet.
            const float distance = float(roll(150) + 30) * distanceScale();
            pixel->setScale(flyingScale());
            Flight& flight = flightOf(*pixel, x, y);
            flight.look->aimFadeOut(1.5f);
            // The last argument eases the move in: at half time the pixel has covered 0.5^1.5,
            // about 35 percent of its way.
            flight.move->aimMoveBy(1.5f, {direction.x * distance, direction.y * distance}, 1.5f);
            fly(*pixel, *flight.look, *flight.move);
        }
}

int ZozazTmxObject::destroyZozazAt(CGPoint point, int size, int count, CGPoint* out) {
    // The pixel size is the divisor below and is zero until the object is built; the negated test
    // also refuses NaN.
    if (!(mZozazSize.x > 0 && mZozazSize.y > 0) || !finite(point))
        return 0;
    // Turns points into a cell: with pixels 4 points wide, x = 18.5 gives 4.6, so column 4. A
    // point outside is pulled to the edge, so a near miss still acts on the border cells the area
    // reaches.
    const double cx = std::clamp(std::trunc(double(point.x) / mZozazSize.x), 0.0, double(mMapSize.width));
    const double cy = std::clamp(std::trunc(double(point.y) / mZozazSize.y), 0.0, double(mMapSize.height));
    return destroyAroundPoint({float(cx), float(cy)}, {float(size), float(size)}, count, out);
}

// Cells are taken column by column from the left, each from the bottom up, so a small count uses
// up the left part of the area first.
int ZozazTmxObject::destroyAroundPoint(CGPoint cellAt, CGSize area, int count, CGPoint* out) {
    if (count < 1 || !finite(cellAt) || !std::isfinite(area.width) || !std::isfinite(area.height))
        return 0;
    const auto whole = [](double v) { return std::trunc(std::clamp(v, -kFarCell, kFarCell)); };
    // Half the area, rounded down, lies before the cell: at cell 5 an area of 3 covers 4 to 6, and
    // an area of 4 covers 3 to 6. The upper bounds are exclusive.
    const double x0 = whole(cellAt.x) - whole(area.width / 2), y0 = whole(cellAt.y) - whole(area.height / 2);
    const double x1 = whole(area.width + x0), y1 = whole(area.height + y0);
    if (x0 >= x1)
        return 0;
    const int width = int(mMapSize.width), height = int(mMapSize.height);
    // Only cells inside the map count: walk their intersection with the area.
    const int left = int(std::max(x0, 0.0)), right = int(std::min(x1, double(width)));
    const int bottom = int(std::max(y0, 0.0)), top = int(std::min(y1, double(height)));
    int destroyed = 0;
    const float reach = distanceScale();
    for (int x = left; x < right && destroyed < count; ++x)
        for (int y = bottom; y < top && destroyed < count; ++y) {
            VLSprite* pixel = pixelAt(x, y);
            if (!pixel || !isIntact(*pixel))
                continue;
            if (out && out->x == 0 && out->y == 0 && destroyed == 0)
                *out = {float(x), float(y)};
            ++destroyed;
            --mCurrentZozazNumbers;
            // Odd hits fly and even ones vanish: of five pixels three fly and two vanish, and a
            // single hit always shows a flying pixel.
            if (destroyed % 2 == 0) {
                pixel->setVisible(false);
                continue;
            }
            // Every other pixel flies off, up and to either side, and fades.
            const CGPoint p = pixel->position();
            const float dx = float(roll(140) - 70);
            const float dy = float(roll(80) + 60);
            // The throw is the pixel's offset from the centre plus a random shift, not a direction
            // of fixed length: a pixel at (12, -8) with a shift of (20, 90) travels (32, 82), or
            // (64, 164) on the tablet.
            const CGPoint delta{(p.x + dx) * reach, (p.y + dy) * reach};
            Flight& flight = flightOf(*pixel, x, y);
            flight.look->aimFadeOut(0.4f);
            flight.move->aimMoveBy(0.4f, delta, 0);
            fly(*pixel, *flight.look, *flight.move);
            // Opacity and scale each end the pixel's intact state at once, without waiting for the
            // fade's first step, so another hit on the same frame cannot count it twice.
            pixel->setOpacity(254);
            pixel->setScale(flyingScale());
        }
    return destroyed;
}

void ZozazTmxObject::getAllPixels(std::vector<VLSprite*>& pixels) const {
    // Whatever the caller had in the list is dropped. The pointers own nothing and hold only as
    // long as the object keeps its pixels; pixels in flight are included while visible.
    pixels.clear();
    const int width = int(mMapSize.width), height = int(mMapSize.height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (VLSprite* pixel = pixelAt(x, y); pixel && pixel->visible())
                pixels.push_back(pixel);
}

void ZozazTmxObject::draw() {
    // Without its tileset image the object has no texture to draw with.
    if (texture() && texture()->name())
        VLSpriteBatchNode::draw();
}

// ---- Colour and opacity

void ZozazTmxObject::setColor(vlColor3B color) {
    mColor = color;
    updateDisplayedColor(color);
}

// The colour replaces each pixel's own rather than being mixed with it, and the cascade flag is
// not consulted. Children without the colour interface are skipped.
void ZozazTmxObject::updateDisplayedColor(vlColor3B parentColor) {
    mDisplayedColor = parentColor;
    for (const RefPtr<VLNode>& child : children())
        if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(child.get())) {
            rgba->setColor(parentColor);
            rgba->updateDisplayedColor(parentColor);
        }
}

void ZozazTmxObject::setOpacity(std::uint8_t opacity) {
    updateDisplayedOpacity(opacity);
}

// Stores the value for the object as well, which is why setOpacity only forwards to it. Each
// pixel's own opacity is overwritten, and below 255 the pixels no longer pass isIntact.
void ZozazTmxObject::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    mOpacity = mDisplayedOpacity = parentOpacity;
    for (const RefPtr<VLNode>& child : children())
        if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(child.get()))
            rgba->setOpacity(parentOpacity);
}
