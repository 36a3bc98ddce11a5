#include "tools/enginedemo/DemoScene.h"

#include "tools/enginedemo/ActionsScene.h"
#include "tools/enginedemo/AudioScene.h"
#include "tools/enginedemo/BunnymarkScene.h"
#include "tools/enginedemo/MenusScene.h"
#include "tools/enginedemo/PrimitivesScene.h"
#include "tools/enginedemo/SoundBoardScene.h"
#include "tools/enginedemo/SpritesScene.h"
#include "tools/enginedemo/TextScene.h"
#include "tools/enginedemo/TexturesScene.h"
#include "tools/enginedemo/TmxScene.h"

#include <cstring>

const std::vector<DemoScene>& demoScenes() {
    static const std::vector<DemoScene> scenes = {
        {"menus",
         "the gallery: a menu of font, sprite and toggle items that opens every scene through a fade",
         &MenusScene::scene},
        {"actions",
         "one of each action family on boats and buoys: composition, transforms, fades, eases, splines",
         &ActionsScene::scene},
        {"bunnymark", "the sprite benchmark: bouncing sprites added until a frame takes longer than 1/60 s",
         &BunnymarkScene::scene},
        {"primitives", "lines, rectangles, polygons, circles and curves of the drawing primitives",
         &PrimitivesScene::scene},
        {"sprites",
         "an animated speedboat over 2,000 batched sprites from the boat sheet, one draw call per batch",
         &SpritesScene::scene},
        {"textures", "a PNG texture beside a PVR one, and a row of buoys from one texture atlas",
         &TexturesScene::scene},
        {"audio", "effects by buffer id with pitch, pan and gain, a looping hum, and music fading in and out",
         &AudioScene::scene},
        {"sounds", "the game's sound board: every sound id and tune of the catalogue, click to play",
         &SoundBoardScene::scene},
        {"tmx", "the first course map scrolling, with tiles flipped and turned by every GID flag",
         &TmxScene::scene},
        {"text", "bitmap-font and system-font labels: wrapped and centred, outlined, shadowed; statistics on",
         &TextScene::scene},
    };
    return scenes;
}

const DemoScene* findDemoScene(const char* name) {
    for (const DemoScene& scene : demoScenes())
        if (std::strcmp(scene.name, name) == 0)
            return &scene;
    return nullptr;
}
