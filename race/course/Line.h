#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <span>
#include <vector>

class VLAction;
class VLSpriteBatchNode;
namespace platform {
class Random;
}

// One straight segment of a lightning bolt: a glowing body ("boltCenter.png") stretched from one end to the
// other, with a round cap ("boltSide.png") centred on each end. The segment's own sprite shows the fog frame
// ("fog.png") at (0, 0), where it is never moved from, and carries the fade that it passes to its parts.
//
// The class also makes jagged bolts with branches. Their shape is computed apart from any sprite (points
// only, from a random source of the caller's), so that a worker queue can compute it while sprites are made,
// added and removed on the main thread only; the sprites of a shape are made from it on the main thread. A
// bolt's sprites live in one batch node on the decoration sheet, shared by the process.
class Line : public VLSprite {
public:
    static constexpr const char* kCenterFrame = "boltCenter.png";
    static constexpr const char* kSideFrame = "boltSide.png";
    static constexpr const char* kFogFrame = "fog.png";
    static constexpr unsigned kBatchCapacity = 50;
    // The thickness of the sky's bolts: a scale of the body's and caps' height.
    static constexpr float kBoltThickness = 0.08f;
    // A bolt has one bend every this many points of its length, swaying at most this far from its line.
    static constexpr float kBendSpacing = 6;
    static constexpr float kSway = 80;
    static constexpr float kJaggedness = 1 / kSway;
    // Branches leave the main bolt at 30 degrees.
    static constexpr float kBranchTangent = 0.57735f;

    // The ends of one segment.
    struct Segment {
        CGPoint a, b;
    };
    using Bolt = std::vector<Segment>;

    // Once: the shared batch node, the decoration sheet in the texture and frame caches.
    static void preloadTextures();
    static VLSpriteBatchNode* GetThunderBatchNode();
    static void ClearBatchNode();

    // ---- Shapes, on any thread

    // One jagged bolt from source towards dest: bends at ceil(length / 6) sorted random places along it, each
    // swaying up to 80 points aside, less the closer bends are, and pulled back onto the line over its last
    // 5 per cent. Empty when the ends coincide. Segments of no length are left out.
    static Bolt boltPoints(CGPoint source, CGPoint dest, platform::Random& random);
    // The same from given places along the bolt (0 first, then sorted, each 0..1) and one raw sway (-80..80)
    // per place after the first.
    static Bolt boltThrough(CGPoint source, CGPoint dest, std::span<const float> positions,
                            std::span<const float> sways);
    // The main bolt first, then `branchCount` branches, each leaving from the start of a random segment of
    // the main bolt towards a point 30 degrees to either side of dest. A main bolt without segments has no
    // branches.
    static std::vector<Bolt> lightningBoltPoints(CGPoint source, CGPoint dest, int branchCount,
                                                 platform::Random& random);

    // ---- Sprites, on the main thread

    // Autoreleased; null for a segment of no length, and off the main thread (each with a log line).
    [[nodiscard]] static Line* lineWith(CGPoint a, CGPoint b, float thickness);
    // A shape's segments as sprites, thickness 0.08 unless given.
    static std::vector<RefPtr<Line>> linesFor(const Bolt& bolt, float thickness);
    // A bolt drawn from the shared random source, as sprites.
    static std::vector<RefPtr<Line>> CreateBoltArray(CGPoint source, CGPoint dest, float thickness);
    static std::vector<std::vector<RefPtr<Line>>> createLightningBoltArray(CGPoint source, CGPoint dest,
                                                                           int branchCount);

    Line();
    ~Line() override;

    [[nodiscard]] bool initWith(CGPoint a, CGPoint b, float thickness);

    // To the body and both caps; the segment's own sprite (the fog) keeps its opacity and colour.
    void setOpacity(std::uint8_t opacity) override;
    void setColor(vlColor3B color) override;
    // Fades the segment in over 0.02 s and out over 0.1 s.
    void launchAction();
    void addToParent(VLNode* node);
    // The body and caps, unless they stand somewhere already.
    void addToBatchNode(VLSpriteBatchNode* batch);
    // The segment's own sprite, then its body and caps, out of their parents.
    void removeFromParent();

    CGPoint startPoint() const { return mPointA; }
    CGPoint endPoint() const { return mPointB; }
    VLSprite* body() const { return mSpiSegment.get(); }
    VLSprite* side1() const { return mSpiSide1.get(); }
    VLSprite* side2() const { return mSpiSide2.get(); }

private:
    RefPtr<VLSprite> mSpiSide1;
    RefPtr<VLSprite> mSpiSide2;
    RefPtr<VLSprite> mSpiSegment;
    CGPoint mPointA;
    CGPoint mPointB;
    RefPtr<VLAction> mAction;
};
