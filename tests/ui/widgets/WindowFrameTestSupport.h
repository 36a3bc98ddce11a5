#pragma once

#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLRenderTexture.h"
#include "platform/core/PngImage.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/WKLWindow.h"

#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

// The window drawn alone into a picture of its size, its bottom-left corner at the picture's; with its
// children, or its frame only. Null when it cannot be drawn.
inline std::unique_ptr<platform::PngImage> drawnWindow(WKLWindow& window, bool withChildren) {
    const CGSize size = window.contentSize();
    RefPtr<VLRenderTexture> canvas(VLRenderTexture::renderTextureWithWidth(
        static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)),
        kVLTexture2DZozazFormat_RGBA8888, GL_DEPTH24_STENCIL8_OES));
    if (!canvas)
        return nullptr;
    std::vector<RefPtr<VLNode>> hidden;
    if (!withChildren)
        for (const RefPtr<VLNode>& child : window.children())
            if (child->visible()) {
                child->setVisible(false);
                hidden.push_back(child);
            }
    const CGPoint position = window.position();
    const CGPoint anchor = window.anchorPoint();
    window.setPosition({anchor.x * size.width, anchor.y * size.height});
    canvas->beginWithClear(0, 0, 0, 0, 1, 0,
                           GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    window.visit();
    canvas->end();
    window.setPosition(position);
    for (const RefPtr<VLNode>& child : hidden)
        child->setVisible(true);
    return canvas->newCGImage();
}

// What of a window's frame lies in `area` (in the window's own points): the pixels its frame alone inks
// there, and the points at which the whole window shows the frame's own pixel over what it holds. A frame
// drawn under a table is covered by it; one drawn over it shows its pieces (a corner's rivet) in the table's
// cells. Nothing inked when the window cannot be drawn.
struct FrameInArea {
    int inked = 0;
    std::vector<CGPoint> shown;
};

inline FrameInArea frameIn(WKLWindow& window, const CGRect& area) {
    const std::unique_ptr<platform::PngImage> whole = drawnWindow(window, true);
    const std::unique_ptr<platform::PngImage> frame = drawnWindow(window, false);
    FrameInArea found;
    if (!whole || !frame || whole->width != frame->width || whole->height != frame->height)
        return found;
    const float perPoint = static_cast<float>(whole->width) / window.contentSize().width;
    const int left = std::max(0, static_cast<int>(std::ceil(area.minX() * perPoint)));
    const int right = std::min(whole->width, static_cast<int>(std::floor(area.maxX() * perPoint)));
    const int bottom = std::max(0, static_cast<int>(std::ceil(area.minY() * perPoint)));
    const int top = std::min(whole->height, static_cast<int>(std::floor(area.maxY() * perPoint)));
    for (int y = bottom; y < top; ++y)
        for (int x = left; x < right; ++x) {
            // The pictures' rows run from the top.
            const std::uint8_t* own = frame->pixel(x, frame->height - 1 - y);
            const std::uint8_t* all = whole->pixel(x, whole->height - 1 - y);
            if (own[3] == 0)
                continue;
            ++found.inked;
            bool same = true;
            for (int i = 0; i < 4 && same; ++i)
                same = std::abs(own[i] - all[i]) <= 1;
            if (same)
                found.shown.push_back({x / perPoint, y / perPoint});
        }
    return found;
}
