#include "race/actors/Projectile.h"

#include "RaceLayerStandIn.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"

namespace {

class ProjectileTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        _race = RefPtr<RaceLayerStandIn>::make();
        _race->worldRef = world();
        _race->water = [](float) { return 100.0f; };
        _course = VLNode::node();
    }

    void TearDown() override {
        Projectile::CleanBatchNode();
        _course = nullptr;
        _race = nullptr;
        CourseTest::TearDown();
    }

    RefPtr<RaceLayerStandIn> _race;
    RefPtr<VLNode> _course;
};

// The shots' batch is made once per race in the course, on the boats' atlas; a later race's course takes
// it over, and once cleaned the next race makes a new one.
TEST_F(ProjectileTest, SharedBatchLivesInTheRacesCourse) {
    EXPECT_EQ(Projectile::GetBatchNode(), nullptr);
    Projectile::PreloadWithBaseNode(_course.get(), _race.get());
    VLSpriteBatchNode* batch = Projectile::GetBatchNode();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->parent(), _course.get());
    EXPECT_EQ(batch->zOrder(), 0);
    EXPECT_EQ(batch->texture(), VLTextureCache::sharedTextureCache()->addImage("roza.png"));
    EXPECT_GE(batch->textureAtlas()->capacity(), Projectile::kBatchCapacity);

    Projectile::PreloadWithBaseNode(_course.get(), _race.get());
    EXPECT_EQ(Projectile::GetBatchNode(), batch);
    RefPtr<VLNode> nextCourse = VLNode::node();
    Projectile::PreloadWithBaseNode(nextCourse.get(), _race.get());
    EXPECT_EQ(Projectile::GetBatchNode(), batch);
    EXPECT_EQ(batch->parent(), nextCourse.get());
    EXPECT_TRUE(_course->children().empty());

    Projectile::CleanBatchNode();
    EXPECT_EQ(Projectile::GetBatchNode(), nullptr);
    EXPECT_TRUE(nextCourse->children().empty());
    Projectile::PreloadWithBaseNode(_course.get(), _race.get());
    EXPECT_TRUE(Projectile::GetBatchNode());
    EXPECT_NE(Projectile::GetBatchNode(), batch);
}

// Shots, trails and bursts beyond the first 200 sprites grow the batch instead of being dropped.
TEST_F(ProjectileTest, SharedBatchGrowsPastItsFirstCapacity) {
    Projectile::PreloadWithBaseNode(_course.get(), _race.get());
    VLSpriteBatchNode* batch = Projectile::GetBatchNode();
    ASSERT_TRUE(batch);
    for (int i = 0; i < 450; ++i)
        batch->addChild(VLSprite::spriteWithTexture(batch->texture()));
    EXPECT_EQ(batch->children().size(), 450u);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 450u);
    EXPECT_GE(batch->textureAtlas()->capacity(), 450u);
}

} // namespace
