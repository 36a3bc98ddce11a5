#pragma once

#include "engine/core/scene/VLNode.h"

class VLAction;
class VLSprite;

// One of each family of actions at work on sprites of the generated boat sheet, in a grid of harbour
// cells: composition and instant actions on the top row, then transforms, then blink, fade and tint, then
// one ease curve per cell, and along the bottom splines, a speed change and a camera orbit. Everything
// loops, so any frame shows the families in motion.
class ActionsScene : public VLNode {
public:
    static VLNode* scene();

    void onEnter() override;
    void draw() override;

private:
    // A sprite of the sheet at the middle of a cell (row 0 on top), running the action.
    VLSprite* place(const char* frame, int row, int column, VLAction* action);
    CGPoint cellCentre(int row, int column) const;
};
