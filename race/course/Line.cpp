/*
 * Computes jagged lightning bolts as plain points and turns them into sprites. boltPoints draws
 * random places and sways, boltThrough bends them into segments, and lightningBoltPoints adds
 * branches aimed beside the target; linesFor then makes one Line per segment. A Line owns a body
 * and two caps that are added to another node, not to itself, so opacity, colour, adding and
 * removal are passed on to them by hand. The shape functions touch no shared state, while the
 * sprites and the process-wide batch node belong to the main thread.
 */
#include "race/course/Line.h"

#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/course/SpriteDeco.h"

#include <algorithm>
#include <array>
#include <cmath>

using platform::Log;

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// Made on first use and shared by the process; the RefPtr keeps the batch alive even while it has
// no parent.
RefPtr<VLSpriteBatchNode>& thunderBatch() {
    static RefPtr<VLSpriteBatchNode> batch;
    return batch;
}

// A zero vector stays zero instead of being divided by its length, which would spread NaN into the
// points.
CGPoint normalised(CGPoint v) {
    const float length = std::hypot(v.x, v.y);
    return length > 0 ? CGPoint{v.x / length, v.y / length} : CGPoint{0, 0};
}

} // namespace

// A batch that exists already ends the call at once. A sheet that cannot be loaded is replaced by
// an empty batch, so callers still get a node to add to; only when that fails too does the pointer
// stay null, and the next call then tries again.
void Line::preloadTextures() {
    RefPtr<VLSpriteBatchNode>& batch = thunderBatch();
    if (batch)
        return;
    batch = VLSpriteBatchNode::batchNodeWithFile(SpriteDeco::kSheetImage, kBatchCapacity);
    if (!batch) {
        Log::warning("Line: the sheet %s cannot be loaded; bolts have no picture", SpriteDeco::kSheetImage);
        batch = newAutoreleased<VLSpriteBatchNode>();
        if (!batch->init()) {
            batch = nullptr;
            return;
        }
    }
    // Nothing in the game lets the batch go; the director does when it ends, as with the caches.
    VLDirector::addCachePurger(&Line::ClearBatchNode, false);
    VLTextureCache::sharedTextureCache()->addImage(SpriteDeco::kSheetImage);
    VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(SpriteDeco::kSheetFrames);
}

// Loads on demand, so it also brings the batch back after ClearBatchNode. The result is null if
// even the empty batch could not be made.
VLSpriteBatchNode* Line::GetThunderBatchNode() {
    preloadTextures();
    return thunderBatch().get();
}

void Line::ClearBatchNode() {
    RefPtr<VLSpriteBatchNode>& batch = thunderBatch();
    // Detached first, since a parent's own reference could otherwise keep the batch in the tree
    // after this one is dropped.
    if (batch)
        batch->removeFromParent();
    batch = nullptr;
}

// ---- Shapes

Line::Bolt Line::boltPoints(CGPoint source, CGPoint dest, platform::Random& random) {
    const float length = std::hypot(dest.x - source.x, dest.y - source.y);
    // Written as a negation so that a NaN length is refused as well; an infinite one would have no
    // valid conversion to the bend count below.
    if (!(length > 0) || !std::isfinite(length))
        return {};
    // A length of 100 gives ceil(16.67) = 17 bends, thus 18 positions with the leading 0, and at
    // most 17 segments. The target itself is not added as a point, so the bolt ends at the largest
    // random place.
    const auto bends = static_cast<std::size_t>(std::ceil(length / kBendSpacing));
    std::vector<float> positions{0};
    positions.reserve(bends + 1);
    for (std::size_t i = 0; i < bends; ++i)
        positions.push_back(random.floatBetween(0, 1));
    // Sorting makes the bolt run forward along its line; unsorted places would send it back and
    // forth.
    std::sort(positions.begin(), positions.end());
    std::vector<float> sways(positions.size() - 1);
    for (float& sway : sways)
        sway = random.floatBetween(-kSway, kSway);
    return boltThrough(source, dest, positions, sways);
}

Line::Bolt Line::boltThrough(CGPoint source, CGPoint dest, std::span<const float> positions,
                             std::span<const float> sways) {
    Bolt bolt;
    // At least one place after the start is needed, and one sway for each such place. Surplus
    // sways are ignored; too few give an empty bolt instead of a read past the end.
    if (positions.size() < 2 || sways.size() + 1 < positions.size())
        return bolt;
    const CGPoint t{dest.x - source.x, dest.y - source.y};
    const CGPoint normal = normalised({t.y, -t.x});
    const float length = std::hypot(t.x, t.y);
    bolt.reserve(positions.size() - 1);
    CGPoint previous = source;
    float previousSway = 0;
    for (std::size_t i = 1; i < positions.size(); ++i) {
        const float p = positions[i], q = positions[i - 1];
        // The gap to the previous bend in points, divided by 80. It sets how far the sway may move
        // from the previous one: with a gap of 8 points scale is 0.1, so a raw sway of 50 after 10
        // becomes 50 - 40 * 0.9 = 14. Close bends therefore cannot jump far apart.
        const float scale = length * kJaggedness * (p - q);
        // Falls from 1 at p = 0.95 through 0.5 at 0.975 to 0 at 1, so the sway narrows without a
        // step at the threshold.
        const float envelope = p > 0.95f ? 20 * (1 - p) : 1;
        float sway = sways[i - 1];
        sway -= (sway - previousSway) * (1 - scale);
        sway *= envelope;
        const CGPoint point{source.x + t.x * p + normal.x * sway, source.y + t.y * p + normal.y * sway};
        // Two bends at one place make a segment of no length, which has no direction to draw its caps in.
        if (point.x != previous.x || point.y != previous.y)
            bolt.push_back({previous, point});
        previous = point;
        // The damped sway is carried on, not the raw one, so each bend is measured from where the
        // bolt really went.
        previousSway = sway;
    }
    return bolt;
}

std::vector<Line::Bolt> Line::lightningBoltPoints(CGPoint source, CGPoint dest, int branchCount,
                                                  platform::Random& random) {
    std::vector<Bolt> bolts;
    bolts.push_back(boltPoints(source, dest, random));
    const Bolt& main = bolts.front();
    // A main bolt without a segment has nowhere for a branch to leave from.
    if (branchCount < 1 || main.empty())
        return bolts;
    std::vector<int> starts(static_cast<std::size_t>(branchCount));
    // The upper bound is the last index: 17 segments give starts from 0 to 16. Two branches may
    // share a start.
    for (int& start : starts)
        start = static_cast<int>(random.floatBetween(0, static_cast<float>(main.size() - 1)));
    std::sort(starts.begin(), starts.end());
    const CGPoint normal = normalised({-(dest.y - source.y), dest.x - source.x});
    for (const int index : starts) {
        // Read through bolts.front() each time, because the push_back below can move the vector's
        // elements and leave the reference `main` dangling.
        const CGPoint start = bolts.front()[std::size_t(index)].a;
        const float distance = std::hypot(dest.x - start.x, dest.y - start.y);
        const float k = random.next() % 2 == 0 ? -kBranchTangent : kBranchTangent;
        // The aim is moved sideways by distance * tan 30 degrees, to a randomly chosen side: a
        // branch starting 100 points from dest heads for a point about 57.7 points beside it.
        const CGPoint end{dest.x + normal.x * distance * k, dest.y + normal.y * distance * k};
        bolts.push_back(boltPoints(start, end, random));
    }
    return bolts;
}

// ---- Sprites

Line* Line::lineWith(CGPoint a, CGPoint b, float thickness) {
    auto* line = newAutoreleased<Line>();
    return line->initWith(a, b, thickness) ? line : nullptr;
}

// Refused segments are left out, so the result can be shorter than the bolt and its indices need
// not match.
std::vector<RefPtr<Line>> Line::linesFor(const Bolt& bolt, float thickness) {
    std::vector<RefPtr<Line>> lines;
    lines.reserve(bolt.size());
    for (const Segment& segment : bolt)
        if (Line* line = lineWith(segment.a, segment.b, thickness))
            lines.emplace_back(line);
    return lines;
}

std::vector<RefPtr<Line>> Line::CreateBoltArray(CGPoint source, CGPoint dest, float thickness) {
    return linesFor(boltPoints(source, dest, platform::Random::shared()), thickness);
}

std::vector<std::vector<RefPtr<Line>>> Line::createLightningBoltArray(CGPoint source, CGPoint dest,
                                                                      int branchCount) {
    std::vector<std::vector<RefPtr<Line>>> bolts;
    for (const Bolt& bolt : lightningBoltPoints(source, dest, branchCount, platform::Random::shared()))
        bolts.push_back(linesFor(bolt, kBoltThickness));
    return bolts;
}

Line::Line() = default;
Line::~Line() = default;

// Checks thread and length before it touches any sprite. A missing frame does not fail the call:
// the part stays null, which is why the other methods test every part.
bool Line::initWith(CGPoint a, CGPoint b, float thickness) {
    // Sprites belong to the main thread's tree; a worker computes points only.
    if (!platform::DispatchQueue::isMainThread()) {
        Log::error("Line: a bolt segment is made off the main thread; refused");
        return false;
    }
    const CGPoint d{b.x - a.x, b.y - a.y};
    const float length = std::hypot(d.x, d.y);
    if (!(length > 0) || !std::isfinite(length)) {
        Log::warning("Line: a segment from (%g, %g) to (%g, %g) has no length; refused", double(a.x),
                     double(a.y), double(b.x), double(b.y));
        return false;
    }
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    // The segment's own sprite shows the fog frame where it stands, never moved from (0, 0); without the
    // frame it shows nothing, with the frame cache's log line.
    VLSpriteFrame* fog = frames->spriteFrameByName(kFogFrame);
    if (!fog)
        frames->reportMissingFrame(kFogFrame);
    if (fog ? !initWithSpriteFrame(fog) : !init())
        return false;
    mPointA = a;
    mPointB = b;
    const float angle = std::atan2(d.y, d.x);
    // Radians from atan2 become degrees with the sign turned: a segment pointing along +y has an
    // angle of 90 degrees and a rotation of -90.
    const float rotation = -angle * kDegreesPerRadian;
    const CGPoint n{d.x / length, d.y / length};

    // A part whose frame is missing is left out, with the frame cache's log line.
    auto part = [frames](const char* frame) -> VLSprite* {
        if (VLSpriteFrame* found = frames->spriteFrameByName(frame))
            return VLSprite::spriteWithSpriteFrame(found);
        frames->reportMissingFrame(frame);
        return nullptr;
    };
    mSpiSegment = part(kCenterFrame);
    mSpiSide1 = part(kSideFrame);
    mSpiSide2 = part(kSideFrame);
    if (VLSprite* body = mSpiSegment.get()) {
        const float bodyWidth = body->contentSize().width;
        body->setAnchorPoint({0, 0.5f});
        body->setPosition(a);
        body->setRotation(rotation);
        // Anchored at the middle of its left edge on a, the body is stretched to reach b: a 20
        // point wide frame on a 60 point segment gets a scale of 3. A frame without width gets 0
        // instead of a division by zero.
        body->setScaleX(bodyWidth > 0 ? length / bodyWidth : 0);
        body->setScaleY(thickness);
    }
    for (VLSprite* cap : {mSpiSide1.get(), mSpiSide2.get()}) {
        if (!cap)
            continue;
        // Each cap is centred on its end, its flat side towards the body.
        const float reach = cap->contentSize().width / 2 * thickness;
        const bool first = cap == mSpiSide1.get();
        cap->setScale(thickness);
        cap->setRotation(first ? rotation : 180 - angle * kDegreesPerRadian);
        // The anchor is the middle of the right edge, so the cap must be set half its scaled width
        // inside the segment to be centred on the end. A width of 100 at thickness 0.08 gives a
        // reach of 4: the first cap spans from 4 points before a to 4 points after it.
        cap->setAnchorPoint({1, 0.5f});
        cap->setPosition(first ? CGPoint{a.x + n.x * reach, a.y + n.y * reach}
                               : CGPoint{b.x - n.x * reach, b.y - n.y * reach});
    }

    mAction = VLSequence::actionOne(VLFadeIn::actionWithDuration(0.02f), VLFadeOut::actionWithDuration(0.1f));
    return true;
}

// The body and caps take the value; the fog keeps its own.
void Line::setOpacity(std::uint8_t opacity) {
    for (VLSprite* part : {mSpiSegment.get(), mSpiSide1.get(), mSpiSide2.get()})
        if (part)
            part->setOpacity(opacity);
}

void Line::setColor(vlColor3B color) {
    for (VLSprite* part : {mSpiSegment.get(), mSpiSide1.get(), mSpiSide2.get()})
        if (part)
            part->setColor(color);
}

// The fade runs on the segment itself and reaches the visible parts through setOpacity.
void Line::launchAction() {
    if (mAction)
        runAction(mAction.get());
}

// Parts are checked one by one, so a part that already has a parent is passed over and the rest
// are still added. The segment's own fog sprite is not added here.
void Line::addToParent(VLNode* node) {
    if (!node)
        return;
    for (VLSprite* part : {mSpiSegment.get(), mSpiSide1.get(), mSpiSide2.get()})
        if (part && !part->parent())
            node->addChild(part);
}

void Line::addToBatchNode(VLSpriteBatchNode* batch) {
    if (!batch)
        return;
    const std::array<VLSprite*, 3> parts{mSpiSegment.get(), mSpiSide1.get(), mSpiSide2.get()};
    // All parts are checked before any is added: one part with a parent leaves the whole segment
    // as it is, unlike addToParent.
    for (VLSprite* part : parts)
        if (part && part->parent())
            return;
    for (VLSprite* part : parts)
        if (part)
            batch->addChild(part);
}

// The parts hang under another node, so taking out the segment alone would leave its body and caps
// on screen.
void Line::removeFromParent() {
    VLNode::removeFromParent();
    for (VLSprite* part : {mSpiSegment.get(), mSpiSide1.get(), mSpiSide2.get()})
        if (part)
            part->removeFromParent();
}
