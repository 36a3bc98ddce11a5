#pragma once

#include "platform/PngImage.h"
#include "platform/Ref.h"

#include <optional>
#include <string>

// One share request: what is shared (an address, a text, an image) and how the sharers should take it. For
// now it holds what the title menu's shares carry; the sharing kit's other fields join it.
class SHRItem : public Ref {
public:
    enum ShareType {
        SHRShareTypeUndefined = 0,
        SHRShareTypeURL = 1,
        SHRShareTypeText = 2,
        SHRShareTypeImage = 3,
        SHRShareTypeFile = 4,
        SHRShareTypeUserInfo = 5,
    };

    // An empty item (type 0), autoreleased.
    [[nodiscard]] static SHRItem* item();
    // An image share (type 3) with its title, autoreleased.
    [[nodiscard]] static SHRItem* image(platform::PngImage image, std::string title);

    // "SHRShareTypeUndefined" ... "SHRShareTypeFile" for 0-4; "" for any other type.
    static std::string shareTypeToString(int type);

    int shareType() const { return mShareType; }
    void setShareType(int type) { mShareType = type; }
    const std::string& URL() const { return mURL; }
    void setURL(std::string url) { mURL = std::move(url); }
    const std::optional<platform::PngImage>& imageData() const { return mImage; }
    void setImage(platform::PngImage image) { mImage = std::move(image); }
    const std::string& title() const { return mTitle; }
    void setTitle(std::string title) { mTitle = std::move(title); }
    const std::string& text() const { return mText; }
    void setText(std::string text) { mText = std::move(text); }

    // The fields, a line each, for the log.
    std::string description() const;

private:
    int mShareType = SHRShareTypeUndefined;
    std::string mURL;
    std::optional<platform::PngImage> mImage;
    std::string mTitle;
    std::string mText;
};
