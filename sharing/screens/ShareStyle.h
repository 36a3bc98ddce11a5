#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/core/text/VLFontDefinition.h"
#include "platform/core/RefPtr.h"

#include <optional>
#include <string>

class VLLabelTTF;
class VLNode;
class VLSprite;

// The look the share screens share: the game's pixel-art frames from the "share-ui" sheet, text in DejaVu
// Sans (which has the tick, the bullet and the arrows), and the touch priorities that keep a screen's
// touches away from the game under it.
class ShareStyle {
public:
    static constexpr const char* kSheet = "sheets/share-ui.plist";
    static constexpr const char* kSheetImage = "sheets/share-ui.png";
    static constexpr const char* kFont = "DejaVu Sans";
    static constexpr const char* kBoldFont = "DejaVu Sans:bold";

    // Lower goes first: an alert before the screens' controls, those before the screen that swallows every
    // touch left, and all before the game's menus.
    static constexpr int kAlertTouchPriority = -400;
    static constexpr int kControlTouchPriority = -300;
    static constexpr int kScreenTouchPriority = -250;

    // The control events' button codes, as the shell numbers them.
    static constexpr int kUp = 1;
    static constexpr int kRight = 2;
    static constexpr int kDown = 4;
    static constexpr int kLeft = 8;
    static constexpr int kA = 16;
    static constexpr int kB = 32;
    // Escape, the cabinet's pause key: on a share screen it goes back or cancels, as B does.
    static constexpr int kPause = 1024;

    // How far a finger may move and still tap.
    static constexpr float kTapSlop = 8;

    // The nine-piece boxes of the sheet.
    enum class Box {
        Panel,  // an alert, a table's group of rows
        Button, // a sheet's or alert's button
        CancelButton,
        Bar, // the navigation bar
        BarButton,
        Focus, // the frame around the row or button the keys point at
        // The bar and its buttons in grey, for a tint to colour: a sharer's bar in its service's colour.
        TintBar,
        TintBarButton,
    };

    static vlColor3B ink() { return {34, 32, 52}; }
    static vlColor3B paleInk() { return {110, 112, 130}; }
    static vlColor3B barInk() { return {250, 246, 226}; }
    static vlColor3B alarmInk() { return {206, 40, 48}; }
    static vlColor4B background() { return {206, 220, 232, 255}; }

    // "#RRGGBB" or "#RRGGBBAA" (the configuration's colours); none for anything else.
    static std::optional<vlColor4B> colorFromString(const std::string& text);

    // Loads the sheet once; false when it cannot be read (the boxes are then plain colour).
    static bool loadSheet();
    // A box of `size`, its lower-left corner at the node's origin; a tint colours it (its alpha fades it).
    static VLNode* box(Box kind, CGSize size, std::optional<vlColor4B> tint = std::nullopt);
    // Moves the focus frame to just around `rect` of `parent`: the old frame goes, a new one is made at `z`.
    static void moveFocus(RefPtr<VLNode>& focus, VLNode* parent, const CGRect& rect, int z);
    // A frame of the sheet ("check.png", "spinner_3.png") at its drawn size in points, or null when the
    // sheet has none.
    static VLSprite* sprite(const std::string& frame);
    // Points of the screen per point of the sheet's art: 1, except where the art was found for a denser
    // screen than the window's (the tablet takes the retina art at one pixel a point), where it is the
    // ratio that draws the art at the size the rows and boxes were laid out for.
    static float artScale();
    // The largest size up to `fontSize` at which `text` fits `width` on one line (never below `minimum`):
    // a label shrinks to fit its box rather than lose letters.
    static float fittedFontSize(const std::string& text, float fontSize, bool bold, float width,
                                float minimum = 8);
    // A one-line label anchored at its left middle (or as `alignment` puts it within `width`).
    static VLLabelTTF* label(const std::string& text, float fontSize, bool bold, vlColor3B color);
    // A label laid out in a box of `size`, wrapped and aligned inside it; anchored at its lower left.
    static VLLabelTTF* label(const std::string& text, float fontSize, bool bold, vlColor3B color, CGSize size,
                             VLTextAlignment alignment,
                             VLVerticalTextAlignment vertical = kVLVerticalTextAlignmentCenter);
};
