// The generated boat sheet as the engine reads it: every device resolves the "-hd" files, frames keep
// their art size in points, and no two frames share a texel.
#include "SpriteTestSupport.h"
#include "engine/nodes/VLSpriteFrame.h"

namespace {

class BoatSheetTest : public SpriteTest {};

TEST_F(BoatSheetTest, TheSheetLoadsAtHdDensityWithoutOverlaps) {
    for (float scale : {2.0f, 1.0f}) {
        SCOPED_TRACE(scale);
        useDevice(scale == 2 ? platform::DeviceProfile::Kind::Retina : platform::DeviceProfile::Kind::Phone,
                  scale);
        VLSpriteFrameCache::purgeSharedSpriteFrameCache();
        VLTextureCache::sharedTextureCache()->removeAllTextures();
        VLSpriteFrameCache* cache = VLSpriteFrameCache::sharedSpriteFrameCache();
        ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/boats.plist"));

        VLSpriteFrame* buoy = cache->spriteFrameByName("buoy.png");
        ASSERT_NE(buoy, nullptr);
        VLTexture2D* texture = buoy->texture();
        ASSERT_NE(texture, nullptr);
        // Pixels per point: 2 with the "-hd" files on a retina phone, 1 with the fallback.
        EXPECT_EQ(buoy->rectInPixels().size, (CGSize{26 * scale, 37 * scale}));
        EXPECT_EQ(buoy->rect().size, (CGSize{26, 37})) << "the same size in points either way";

        std::vector<CGRect> rects;
        for (const char* name : {"boat_0.png", "boat_1.png", "boat_2.png", "boat_3.png", "water_0.png",
                                 "water_1.png", "water_2.png", "water_3.png", "buoy.png", "spark.png"}) {
            VLSpriteFrame* frame = cache->spriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            EXPECT_EQ(frame->texture(), texture) << name << " shares the sheet's texture";
            const CGRect r = frame->rectInPixels();
            EXPECT_LE(r.maxX(), texture->pixelsWide()) << name;
            EXPECT_LE(r.maxY(), texture->pixelsHigh()) << name;
            for (const CGRect& other : rects)
                EXPECT_TRUE(r.maxX() <= other.minX() || other.maxX() <= r.minX() ||
                            r.maxY() <= other.minY() || other.maxY() <= r.minY())
                    << name << " overlaps another frame";
            rects.push_back(r);
        }
    }
}

} // namespace
