#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLRGBAProtocol.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/RefPtr.h"
#include "race/course/ZozazFlight.h"

#include <cstdint>
#include <string>
#include <vector>

class FastTMXLayer;
class FastTMXTiledMap;
class VLFadeOut;
class VLSprite;
class VLTexture2D;

// A pixel-art object built pixel by pixel from a small map: every non-empty cell of its layer "layer" is one
// sprite, a "zozaz", in one batch (one draw call). Damage knocks pixels off around a point (every other one
// flies away, the rest vanish), repairs and resets throw them back to their places, an explosion scatters
// them, and the share of pixels in place says how damaged the object is. Boats and the licence targets are
// made of these.
//
// Cells count x from the left and y from the bottom; the pixels form a grid centred on the node's origin.
// A pixel is intact when it is visible, at scale 1 and fully opaque. Random draws come from the game's
// shared source; distances double on the tablet.
class ZozazTmxObject : public VLSpriteBatchNode, public VLRGBAProtocol {
public:
    // Pixels in a built object and in a clone start with room for this many.
    static constexpr unsigned kCapacity = 256;
    static constexpr unsigned kCloneCapacity = 128;
    // The cell table of a map larger than this is not made.
    static constexpr double kMaxCells = 65536;

    // Autoreleased; null (with a log line) when the map has no layer "layer", no tile in it, or is too large.
    [[nodiscard]] static ZozazTmxObject* objectWithTMXFile(const std::string& file);

    ZozazTmxObject();
    ~ZozazTmxObject() override;

    [[nodiscard]] bool initWithTMXFile(const std::string& file);
    // A non-zero gid gives every non-empty cell that one tile instead of its own.
    [[nodiscard]] bool initWithTMXFile(const std::string& file, std::uint32_t gid);
    // The building steps after the map is loaded (as an empty shell), for a map at hand.
    [[nodiscard]] bool initWithShellMap(FastTMXTiledMap* map, const std::string& file, std::uint32_t gid);
    void construct(FastTMXTiledMap* map, std::uint32_t gid);
    void constructObject(FastTMXTiledMap* map, std::uint32_t gid);
    // Plain sprites with the other's texture rectangles, positions and turns; false when it has no texture.
    [[nodiscard]] bool cloneFromTmxObject(ZozazTmxObject* other);
    // The object drawn into a texture of its size; null when it has no area.
    VLTexture2D* createTexture();

    // ---- Damage and repair

    // Puts damaged pixels back until `percent` more of the whole is in place (at least one pixel).
    void reformPartialyTo(float percent, bool animated);
    // Puts back every pixel, or only the damaged ones; the count is full again either way.
    void reset(bool animated, bool onlyDamaged);
    void explosion();
    // Knocks off up to `count` intact pixels in a square of `size` cells around `point` (points from the
    // lower-left corner). `out`, when given and still (0, 0), gets the cell of the first pixel knocked off.
    int destroyZozazAt(CGPoint point, int size, int count, CGPoint* out);
    int destroyZozazAt(CGPoint point, int size, int count) {
        return destroyZozazAt(point, size, count, nullptr);
    }
    int destroyAroundPoint(CGPoint cell, CGSize area, int count, CGPoint* out);
    // The visible pixels, x outer and y inner.
    void getAllPixels(std::vector<VLSprite*>& pixels) const;

    int zozazCurrentCount() const { return mCurrentZozazNumbers; }
    int zozazOriginalCount() const { return mOriginalZozazNumbers; }

    // ---- Properties

    // The pixel of cell (x, y) at y + x * height, or null.
    const std::vector<RefPtr<VLSprite>>& childArray() const { return mChildArray; }
    VLSprite* pixelAt(int x, int y) const;
    CGSize mapSize() const { return mMapSize; }
    const std::string& tmxName() const { return mTmxName; }
    bool isNotOnScreen() const { return mIsNotOnScreen; }
    void setIsNotOnScreen(bool off) { mIsNotOnScreen = off; }
    // One pixel's size in points, whole points.
    CGPoint zozazSize() const { return mZozazSize; }
    // Where the pixel of cell (x, y) stands when in place.
    CGPoint homePosition(int x, int y) const;
    static bool isIntact(const VLSprite& pixel);

    void draw() override;

    // ---- Colour and opacity, handed to every pixel

    vlColor3B color() const override { return mColor; }
    void setColor(vlColor3B color) override;
    vlColor3B displayedColor() const override { return mDisplayedColor; }
    bool isCascadeColorEnabled() const override { return mCascadeColor; }
    void setCascadeColorEnabled(bool enabled) override { mCascadeColor = enabled; }
    void updateDisplayedColor(vlColor3B parentColor) override;
    std::uint8_t opacity() const override { return mOpacity; }
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t displayedOpacity() const override { return mDisplayedOpacity; }
    bool isCascadeOpacityEnabled() const override { return mCascadeOpacity; }
    void setCascadeOpacityEnabled(bool enabled) override { mCascadeOpacity = enabled; }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void setOpacityModifyRGB(bool) override {}
    bool doesOpacityModifyRGB() const override { return false; }

private:
    // A pixel's flight (knocked off, thrown home, blown away): its move and its look, made with the pixel and
    // aimed anew for each flight, so that hits, explosions and revivals make no actions mid-race. A pixel
    // flies one flight at a time.
    struct Flight {
        RefPtr<ZozazFlight> move;
        RefPtr<ZozazFlight> look;
    };
    // The flight of the pixel of cell (x, y), landed and ready to be aimed (made on first use in a clone).
    Flight& flightOf(VLSprite& pixel, int x, int y);
    static void fly(VLSprite& pixel, ZozazFlight& first, ZozazFlight& second);

    // Moves a pixel far out from its place and flies it home.
    void throwIn(VLSprite& pixel, int x, int y);
    // Distances double on the tablet.
    float distanceScale() const;
    bool makeCellTable();

    std::string mTmxName;
    CGSize mMapSize;
    int mOriginalZozazNumbers = 0;
    int mCurrentZozazNumbers = 0;
    std::vector<RefPtr<VLSprite>> mChildArray;
    std::vector<RefPtr<VLSprite>> mZozazArray;
    RefPtr<VLFadeOut> mFadeOut;
    // By cell index, as mChildArray.
    std::vector<Flight> mFlights;
    std::uint8_t mOpacity = 255;
    CGPoint mZozazSize;
    bool mIsNotOnScreen = false;
    vlColor3B mColor = vlWHITE;
    vlColor3B mDisplayedColor = vlWHITE;
    std::uint8_t mDisplayedOpacity = 255;
    bool mCascadeColor = false;
    bool mCascadeOpacity = false;
};
