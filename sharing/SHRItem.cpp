/*
 * Builds share requests, which start empty and are filled through the setters, and renders them as
 * text for the log.
 */
#include "sharing/SHRItem.h"

#include <array>

SHRItem* SHRItem::item() {
    return newAutoreleased<SHRItem>();
}

SHRItem* SHRItem::image(platform::PngImage image, std::string title) {
    SHRItem* item = newAutoreleased<SHRItem>();
    item->setShareType(SHRShareTypeImage);
    item->setImage(std::move(image));
    item->setTitle(std::move(title));
    return item;
}

std::string SHRItem::shareTypeToString(int type) {
    static constexpr std::array<const char*, 5> kNames{"SHRShareTypeUndefined", "SHRShareTypeURL",
                                                       "SHRShareTypeText", "SHRShareTypeImage",
                                                       "SHRShareTypeFile"};
    // The range test runs before the cast to an unsigned index; SHRShareTypeUserInfo, 5, equals
    // the table's size and so gives "".
    return type >= 0 && type < static_cast<int>(kNames.size()) ? kNames[static_cast<std::size_t>(type)] : "";
}

std::string SHRItem::description() const {
    std::string image = "none";
    // Only the size is logged, not the pixels: a 640 by 480 image reads "640 x 480", an unset one
    // "none".
    if (mImage)
        image = std::to_string(mImage->width) + " x " + std::to_string(mImage->height);
    return "Share type: " + shareTypeToString(mShareType) + "\nURL:" + mURL + "\nImage:" + image +
           "\nTitle: " + mTitle + "\nText: " + mText;
}
