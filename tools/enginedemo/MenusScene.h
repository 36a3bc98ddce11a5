#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLScene.h"

#include <string>

class VLMenuItem;

// The demo's front door: a gradient backdrop, a menu of font items (one per demo scene, a disabled one and
// a toggle of the fade's colour) and a row of sprite items. Each opens its demo scene through a fade, with
// a back item that fades home again.
class MenusScene : public VLScene {
public:
    static VLNode* scene();
    // With the toggle at the given fade colour (an index into the colours the toggle cycles through).
    static MenusScene* sceneWithFade(unsigned fadeIndex);

    bool initWithFade(unsigned fadeIndex);

private:
    // Fades to the named demo scene, wrapped with a back item.
    void open(const std::string& name);
    vlColor3B fadeColor() const;

    unsigned _fadeIndex = 0;
};
