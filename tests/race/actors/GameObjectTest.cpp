#include "race/actors/GameObject.h"

#include "RaceLayerStandIn.h"

namespace {

class GameObjectTest : public CourseTest {};

// An object that does not say otherwise is never hit, and hiding then showing it leaves it shown.
TEST_F(GameObjectTest, BaseObjectHasNoHitBoxAndTogglesItsVisibility) {
    RefPtr<GameObject> object = RefPtr<GameObject>::make();
    EXPECT_EQ(object->type(), GameObject::kNone);
    EXPECT_EQ(object->getTouchBox(), CGRect{});
    EXPECT_FALSE(object->hittableByProj());

    object->disableStuffWhenOutOfScreen();
    EXPECT_FALSE(object->visible());
    EXPECT_TRUE(object->isNotOnScreen());
    object->enableStuffWhenOutOfScreen();
    EXPECT_TRUE(object->visible());
    EXPECT_FALSE(object->isNotOnScreen());

    // The race is held without being owned: once it is gone the object reads none.
    RefPtr<RaceLayerStandIn> race = RefPtr<RaceLayerStandIn>::make();
    object->setGameLayer(race.get());
    EXPECT_EQ(object->gameRef(), race.get());
    race = nullptr;
    EXPECT_EQ(object->gameRef(), nullptr);
}

} // namespace
