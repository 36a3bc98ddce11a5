/*
 * Disables a contact before Box2D solves it; Box2D enables contacts again at every step, so each
 * PreSolve call must repeat this.
 */
#include "race/actors/HeroContactListener.h"

void HeroContactListener::PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {
    contact->SetEnabled(false);
    b2WorldManifold worldManifold;
    contact->GetWorldManifold(&worldManifold);
    b2PointState state1[b2_maxManifoldPoints];
    b2PointState state2[b2_maxManifoldPoints];
    b2GetPointStates(state1, state2, oldManifold, contact->GetManifold());
}
