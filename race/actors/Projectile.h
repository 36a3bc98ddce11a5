#pragma once

#include "race/actors/GameObject.h"

class RaceLayer;
class VLNode;
class VLSpriteBatchNode;

// One shot in flight. Every projectile sprite of a race, the rail trails and the boats' hit and explosion
// effects are drawn through one batch node of one texture, made with the race's course and let go when the
// race scene is torn down.
class Projectile : public GameObject {
public:
    // The batch starts with room for this many sprites and grows when more are drawn at once.
    static constexpr unsigned kBatchCapacity = 200;

    // Makes the shared batch in the course (`baseNode`) once per race, loading the boats' atlas first; a
    // batch left in another node (an earlier course) moves into this one.
    static void PreloadWithBaseNode(VLNode* baseNode, RaceLayer* layer);
    // The shared batch; null before the race made it or when the atlas cannot be loaded.
    static VLSpriteBatchNode* GetBatchNode();
    // Lets the batch go; the next race makes a new one.
    static void CleanBatchNode();
};
