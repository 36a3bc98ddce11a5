#pragma once

// What the files that define ShopLayer share: the shop's colours and font, and the small builders of its
// windows, sprites and labels.

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"

#include <cstdint>
#include <string>

class PilotPlayer;
class VLLabelBMFont;
class VLNode;
class VLSprite;
class WKLWindow;

namespace shop_look {

inline constexpr vlColor3B kBlue{45, 110, 235};
inline constexpr vlColor3B kYellow{255, 255, 0};
inline constexpr vlColor3B kGreen{0, 255, 0};
inline constexpr vlColor3B kRed{255, 0, 0};
inline constexpr vlColor3B kConfirmCenter{0, 0, 255};
inline constexpr const char* kOutlineFont = "zozazFontLargeOutline2.fnt";
// The width of the two "More" buttons, the widest of those at the bottom right.
inline constexpr float kMoreWidth = 115;
// The coin or tool before a price.
inline constexpr int kPriceIconTag = 1;

PilotPlayer* player();
void play(int soundId, float pitch = 1.0f);
// 2 on a tablet, 1 on a phone.
float k();
// A framed window of the shop's kind with the localised text; null when it cannot be made. Autoreleased.
WKLWindow* window(CGSize size, std::uint8_t opacity, const std::string& text, int anchor, int style,
                  vlColor3B corner, vlColor3B centre);
// The sprite of a frame of the loaded sheets; null (logged) when it is missing.
VLSprite* frame(const std::string& name);
// A bitmap-font label added to `parent`; null when the font cannot be read.
VLLabelBMFont* label(const std::string& text, const char* font, CGPoint at, float scale, CGPoint anchor,
                     VLNode* parent, int z = 0);
// Shows or hides a node that may be missing.
void show(VLNode* node, bool visible);
// A price beside the buttons at the bottom right: the number ends at its container's origin, the icon
// stands before it.
void setPrice(VLNode* container, VLLabelBMFont* price, int amount);
// Puts the icon just left of a text that ends at its parent's origin, level with it.
void placeBefore(VLNode* icon, const VLLabelBMFont* text);

} // namespace shop_look
