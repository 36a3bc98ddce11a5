#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"

#include <string>

class PagedGridMenu;
class ScrollingMenu;
class SlidingMenu;
class VLLabelBMFont;
class VLMenuItem;
class VLScene;

// The widget gallery's "menus" page: three strips of window buttons, each swiped with the mouse.
//
//     sliding     (top) three items show, the others fade by their distance
//     scrolling   (middle, the shop's carousel) five items show around the selection, fading and
//                 shrinking with their distance; the item at the centre is selected as it passes
//     paged       (bottom) every item shows, fading by its distance from the page at the centre
//
// Every selection is printed ("menus: scrolling selects item 5").
class LabMenusLayer : public VLLayer {
public:
    // Autoreleased, with the layer in it; null when the page cannot be built.
    [[nodiscard]] static VLScene* scene();

    [[nodiscard]] bool init() override;
    void update(float dt) override;

private:
    // A window button labelled `number`, in the strip's colour, with a brighter image while selected;
    // its activation is reported under the strip's name.
    VLMenuItem* button(const std::string& strip, int number, vlColor3B color);
    void selected(const std::string& strip, int number);

    RefPtr<ScrollingMenu> _scrolling;
    RefPtr<SlidingMenu> _sliding;
    RefPtr<PagedGridMenu> _paged;
    // The positions the owner last refreshed the sliding and paged menus' selections at.
    int _slidingShown = -1;
    int _pagedShown = -1;
    RefPtr<VLLabelBMFont> _status;
    std::string _scrollingName = "-", _slidingName = "-", _pagedName = "-";
};
