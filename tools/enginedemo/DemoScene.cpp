#include "tools/enginedemo/DemoScene.h"

#include "tools/enginedemo/PrimitivesScene.h"
#include "tools/enginedemo/TexturesScene.h"

#include <cstring>

const std::vector<DemoScene>& demoScenes() {
    static const std::vector<DemoScene> scenes = {
        {"primitives", "lines, rectangles, polygons, circles and curves of the drawing primitives",
         &PrimitivesScene::scene},
        {"textures", "a PNG texture beside a PVR one, and a row of buoys from one texture atlas",
         &TexturesScene::scene},
    };
    return scenes;
}

const DemoScene* findDemoScene(const char* name) {
    for (const DemoScene& scene : demoScenes())
        if (std::strcmp(scene.name, name) == 0)
            return &scene;
    return nullptr;
}
