#pragma once

#include "engine/core/scene/VLNode.h"

// Every kind of label over a dusk harbour: a title in the large outlined bitmap font, a paragraph in the
// small one wrapped to a column and centred, a tinted race read-out that changes every frame, a system-font
// label with an outline and a shadow, and one laid out in a box; the director's statistics in the corner.
class TextScene : public VLNode {
public:
    static VLNode* scene();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw() override;

private:
    float _time = 0;
};
