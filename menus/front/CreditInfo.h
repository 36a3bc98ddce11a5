#pragma once

#include "engine/core/base/VLTypes.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <string>
#include <string_view>
#include <vector>

// One line of the credits: its text (empty for a blank line), its scale and colour. The padding is kept for
// the list's description; the scroller spaces every line alike.
class CreditInfo : public Ref {
public:
    static constexpr vlColor3B kWhite{255, 255, 255};

    CreditInfo(std::string txt, float scale, float padding, vlColor3B color = kWhite)
        : mTxt(std::move(txt)), mScale(scale), mPadding(padding), mColor(color) {}
    static RefPtr<CreditInfo> creditWithTxt(std::string txt, float scale, float padding);
    static RefPtr<CreditInfo> creditWithColor(std::string txt, float scale, float padding, vlColor3B color);

    const std::string& txt() const { return mTxt; }
    void setTxt(std::string txt) { mTxt = std::move(txt); }
    float scale() const { return mScale; }
    void setScale(float scale) { mScale = scale; }
    float padding() const { return mPadding; }
    void setPadding(float padding) { mPadding = padding; }
    vlColor3B color() const { return mColor; }
    void setColor(vlColor3B color) { mColor = color; }

private:
    std::string mTxt;
    float mScale;
    float mPadding;
    vlColor3B mColor;
};

// The credits list: 37 lines, the title, then each of the seven headings with its lines and a blank, then
// the copyright with the blanks around it. The names come from the bundle's "credits.txt": a heading in
// square brackets ("[Production]"), the lines under it after; '#' starts a comment line. A heading takes
// the first lines it holds up to its own count (Production 1, Programmation 2, Design 1, Art 2, Music 1,
// Beta Testing 4, Special Thanks 1, Copyright 1) and a line it lacks is blank; anything else is ignored
// with one log line.
namespace CreditsList {

inline constexpr int kLineCount = 37;
inline constexpr const char* kFile = "credits.txt";

std::vector<RefPtr<CreditInfo>> fromText(std::string_view text);
// The bundle's file; without it, the headings alone (logged).
std::vector<RefPtr<CreditInfo>> fromBundle();

} // namespace CreditsList
