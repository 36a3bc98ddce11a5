#pragma once

#include <box2d/box2d.h>

// The boats' contact listener. The race never steps its physics world, so contacts never reach it; it is
// installed all the same, and disables any contact it is asked about, so that stepping the world by mistake
// would still not let the solver push the boats around.
class HeroContactListener : public b2ContactListener {
public:
    ~HeroContactListener() override = default;
    void BeginContact(b2Contact*) override {}
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}
};
