/*
 * Builds share items, fills in the configured sharer options, and turns an item into a
 * property-list dictionary and back. The constructor reads the configuration first, so a restored
 * item starts from those options, and a stored option replaces one only when its type is right.
 * Image and file bytes travel outside the dictionary: saving hands them to SHRAttachment and keeps
 * the bookmark, restoring follows the bookmark, and removal needs the same dictionary again. The
 * helpers in the anonymous namespace do the type checks and text conversions.
 */
#include "sharing/core/SHRItem.h"

#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"
#include "sharing/core/SHRAttachment.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/oauth/OAURLEncoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using platform::PropertyValue;

PropertyValue stringArray(const SHRItem::Strings& strings) {
    PropertyValue::Array array;
    array.reserve(strings.size());
    for (const std::string& s : strings)
        array.emplace_back(s);
    return array;
}

// The strings of an array; anything else counts as absent, and elements that are not strings are skipped.
std::optional<SHRItem::Strings> strings(const PropertyValue& value) {
    const PropertyValue::Array* array = value.array();
    if (!array)
        return std::nullopt;
    // An empty array gives an empty list, not nullopt. The difference matters on restore: a
    // missing recipients key leaves the configured recipients in place, while a stored empty array
    // clears them.
    SHRItem::Strings out;
    for (const PropertyValue& element : *array)
        if (const std::string* s = element.string())
            out.push_back(*s);
    return out;
}

// Clamps before narrowing, since a stored 64-bit number may not fit an int: 5000000000 gives
// 2147483647. A value that is not a number gives nullopt, which leaves the fallback to the caller.
std::optional<int> integer(const PropertyValue& value) {
    if (!value.isNumber())
        return std::nullopt;
    const std::int64_t n = value.toInteger();
    constexpr std::int64_t low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    return static_cast<int>(n < low ? low : (n > high ? high : n));
}

// The form is {{x, y}, {width, height}}, such as {{0, 0}, {320, 480}}; itemFromDictionary hands
// this text to rectFromString, so the two must agree on it.
std::string rectText(CGRect rect) {
    char text[160];
    std::snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", rect.origin.x, rect.origin.y, rect.size.width,
                  rect.size.height);
    return text;
}

// Text as a URL again: what a URL cannot hold as it is (spaces, characters beyond ASCII, a "%" that starts
// no escape) is percent-encoded; the rest, escapes included, stays.
std::string urlFromText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kLegal = "-._~:/?#[]@!$&'()*+,;=";
    // The cast to unsigned char is needed because isxdigit is undefined for negative values, which
    // a char beyond ASCII may have.
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A "%" counts as an escape only when two hex digits follow it within the text. So "50%
        // off" becomes "50%25%20off", while "%41" passes unchanged, its digits being copied as
        // ordinary characters in the next two rounds.
        const bool escape = text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
        if (escape || std::isalnum(byte) || (byte < 128 && kLegal.find(text[i]) != std::string_view::npos)) {
            out.push_back(text[i]);
            continue;
        }
        // One byte becomes three characters, the high four bits first: a space, 0x20, gives "%20".
        // A character of several UTF-8 bytes gets one escape per byte.
        out.push_back('%');
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    return out;
}

std::string orNull(const std::string& text) {
    return text.empty() ? "(null)" : text;
}

// No items give "(null)"; otherwise the separator goes before every item but the first, so "a" and
// "b" give "(a, b)".
std::string listText(const SHRItem::Strings& items) {
    if (items.empty())
        return "(null)";
    std::string out = "(";
    for (std::size_t i = 0; i < items.size(); ++i)
        out.append(i ? ", " : "").append(items[i]);
    return out + ")";
}

} // namespace

SHRItem::SHRItem() {
    setExtensionPropertiesDefaultValues();
}

SHRItem* SHRItem::item() {
    return newAutoreleased<SHRItem>();
}

// The address is kept as given, without encoding it. It should arrive percent-encoded, because
// dictionaryRepresentation decodes it.
SHRItem* SHRItem::URL(std::string url, std::string title, int contentType) {
    SHRItem* item = newAutoreleased<SHRItem>();
    item->setShareType(SHRShareTypeURL);
    item->setURL(std::move(url));
    item->setTitle(std::move(title));
    item->setURLContentType(contentType);
    return item;
}

SHRItem* SHRItem::image(platform::PngImage image, std::string title) {
    SHRItem* item = newAutoreleased<SHRItem>();
    item->setShareType(SHRShareTypeImage);
    item->setImage(std::move(image));
    item->setTitle(std::move(title));
    return item;
}

SHRItem* SHRItem::text(std::string text) {
    SHRItem* item = newAutoreleased<SHRItem>();
    item->setShareType(SHRShareTypeText);
    item->setText(std::move(text));
    return item;
}

// The bytes are held in an optional, so a file of zero bytes still counts as present and is still
// handed to SHRAttachment when the item is stored.
SHRItem* SHRItem::file(Data data, std::string filename, std::string mimeType, std::string title) {
    SHRItem* item = newAutoreleased<SHRItem>();
    item->setShareType(SHRShareTypeFile);
    item->setData(std::move(data));
    item->setFilename(std::move(filename));
    item->setMimeType(std::move(mimeType));
    item->setTitle(std::move(title));
    return item;
}

std::string SHRItem::shareTypeToString(int type) {
    // Every type has a name, the user-information type too: a log line describing any item is safe.
    static constexpr std::array<const char*, 6> kNames{"SHRShareTypeUndefined", "SHRShareTypeURL",
                                                       "SHRShareTypeText",      "SHRShareTypeImage",
                                                       "SHRShareTypeFile",      "SHRShareTypeUserInfo"};
    // The type is the index, so the names must stay in the order of the enum: 3 gives
    // "SHRShareTypeImage". The range is tested before the cast, which is why -1 and 6 give
    // "Unknown" and do not read outside the array. A new share type needs its name at the matching
    // position.
    return type >= 0 && type < static_cast<int>(kNames.size()) ? kNames[static_cast<std::size_t>(type)]
                                                               : "Unknown";
}

// Calling this again on an item in use overwrites the options set on it since; the shared content
// and the custom values stay. A recipients setting that is not an array gives an empty list.
// Setting names can differ from the dictionary's keys: "sharedWithSignature" here is
// "mailShareWithAppSignature" there.
void SHRItem::setExtensionPropertiesDefaultValues() {
    mMailToRecipients = strings(SHRConfiguration::setting("mailToRecipients")).value_or(Strings{});
    mMailJPGQuality = static_cast<float>(SHRConfiguration::setting("mailJPGQuality").toDouble());
    mIsMailHTML = SHRConfiguration::setting("isMailHTML").toBool();
    mMailShareWithAppSignature = SHRConfiguration::setting("sharedWithSignature").toBool();
    mFacebookURLShareDescription = SHRConfiguration::setting("facebookURLShareDescription").toString();
    mFacebookURLSharePictureURI = SHRConfiguration::setting("facebookURLSharePictureURI").toString();
    mTextMessageToRecipients =
        strings(SHRConfiguration::setting("textMessageToRecipients")).value_or(Strings{});
    mPopOverSourceRect =
        VLSpriteFrameCache::rectFromString(SHRConfiguration::setting("popOverSourceRect").toString());
}

// Removing a key makes the map too, so on a fresh item custom() is then present but empty, and the
// dictionary form gets an empty "custom" entry.
void SHRItem::setCustomValue(const std::optional<std::string>& value, const std::string& key) {
    if (!mCustom)
        mCustom.emplace();
    if (value)
        (*mCustom)[key] = *value;
    else
        mCustom->erase(key);
}

std::optional<std::string> SHRItem::customValueForKey(std::string_view key) const {
    if (!mCustom)
        return std::nullopt;
    // The map's std::less<> comparator lets a string_view be looked up without building a string.
    const auto found = mCustom->find(key);
    return found == mCustom->end() ? std::nullopt : std::optional(found->second);
}

bool SHRItem::customBoolForSwitchKey(std::string_view key) const {
    // A missing key gives nullopt, which does not equal "1", so it reads as off; so does other
    // text such as "true".
    return customValueForKey(key) == "1";
}

// Although const, this has an effect outside the item: each call saves the image and the file's
// bytes through SHRAttachment again. Call it once per stored share and keep the result for
// removeAttachmentsOf. Empty strings and lists are left out.
PropertyValue::Dictionary SHRItem::dictionaryRepresentation() const {
    PropertyValue::Dictionary d;
    d["shareType"] = mShareType;
    d["URLContentType"] = mURLContentType;
    if (mCustom) {
        PropertyValue::Dictionary custom;
        for (const auto& [key, value] : *mCustom)
            custom[key] = value;
        d["custom"] = std::move(custom);
    }
    // The address is stored percent-decoded and encoded again by urlFromText on restore: "a%20b"
    // is stored as "a b" and comes back as "a%20b".
    if (!mURL.empty())
        d["URL"] = URLDecodedString(mURL);
    if (!mTitle.empty())
        d["title"] = mTitle;
    if (!mText.empty())
        d["text"] = mText;
    if (!mTags.empty())
        d["tags"] = stringArray(mTags);
    if (!mMimeType.empty())
        d["mimeType"] = mMimeType;
    if (!mFilename.empty())
        d["filename"] = mFilename;
    // When the bytes cannot be saved, the key is left out and the rest of the item is still
    // stored; the image below is treated the same way.
    if (mData)
        if (std::optional<Data> bookmark = SHRAttachment::saveAttachmentData(*mData))
            d["data"] = std::move(*bookmark);
    if (mImage)
        if (std::optional<Data> bookmark = SHRAttachment::saveAttachmentData(mImage->encode()))
            d["image"] = std::move(*bookmark);
    if (!mMailToRecipients.empty())
        d["mailToRecipients"] = stringArray(mMailToRecipients);
    d["isMailHTML"] = mIsMailHTML;
    d["mailJPGQuality"] = static_cast<double>(mMailJPGQuality);
    d["mailShareWithAppSignature"] = mMailShareWithAppSignature;
    if (!mFacebookURLSharePictureURI.empty())
        d["facebookURLSharePictureURI"] = mFacebookURLSharePictureURI;
    if (!mFacebookURLShareDescription.empty())
        d["facebookURLShareDescription"] = mFacebookURLShareDescription;
    if (!mTextMessageToRecipients.empty())
        d["textMessageToRecipients"] = stringArray(mTextMessageToRecipients);
    d["popOverSourceRect"] = rectText(mPopOverSourceRect);
    return d;
}

void SHRItem::removeAttachmentsOf(const PropertyValue& dictionary) {
    // These are the two keys under which dictionaryRepresentation puts bookmarks. A new field kept
    // as an attachment must be added here as well, or its file is left behind. An entry that is
    // not data is passed over.
    for (const char* key : {"image", "data"})
        if (const Data* bookmark = dictionary[key].data())
            SHRAttachment::removeAttachment(*bookmark);
}

SHRItem* SHRItem::itemFromDictionary(const PropertyValue& dictionary) {
    if (!dictionary.dictionary()) {
        platform::Log::error("sharing: a stored item is a %s, not a dictionary",
                             PropertyValue::typeName(dictionary.type()));
        return nullptr;
    }
    const PropertyValue& d = dictionary;
    SHRItem* item = SHRItem::item();
    item->setShareType(integer(d["shareType"]).value_or(SHRShareTypeUndefined));
    item->setURLContentType(integer(d["URLContentType"]).value_or(0));
    // A missing or wrongly typed entry gives an empty string, which the item's text fields use for
    // "none". The options with configured values are tested for a string first, so that this empty
    // string does not overwrite them.
    const auto text = [&](std::string_view key) {
        const std::string* s = d[key].string();
        return s ? *s : std::string();
    };
    if (const std::string* url = d["URL"].string())
        item->setURL(urlFromText(*url));
    item->setTitle(text("title"));
    item->setText(text("text"));
    item->setTags(strings(d["tags"]).value_or(Strings{}));
    if (const Data* bookmark = d["image"].data()) {
        // An attachment that cannot be restored leaves the item without an image and logs nothing
        // here; bytes that came back but do not decode are logged with the decoder's reason.
        if (std::optional<Data> png = SHRAttachment::restoreDataFromAttachmentBookmark(*bookmark)) {
            std::string error;
            item->setImage(platform::PngImage::decode(png->data(), png->size(), &error));
            if (!item->imageData())
                platform::Log::error("sharing: a stored item's image cannot be read: %s", error.c_str());
        }
    }
    if (const PropertyValue::Dictionary* custom = d["custom"].dictionary()) {
        // Entries that are not strings are dropped one by one. A dictionary with none left still
        // sets an empty map, not an absent one.
        CustomValues values;
        for (const auto& [key, value] : *custom)
            if (const std::string* s = value.string())
                values[key] = *s;
        item->setCustom(std::move(values));
    }
    item->setMimeType(text("mimeType"));
    item->setFilename(text("filename"));
    if (std::optional<Strings> recipients = strings(d["mailToRecipients"]))
        item->setMailToRecipients(std::move(*recipients));
    if (d["facebookURLShareDescription"].string())
        item->setFacebookURLShareDescription(text("facebookURLShareDescription"));
    if (d["facebookURLSharePictureURI"].string())
        item->setFacebookURLSharePictureURI(text("facebookURLSharePictureURI"));
    if (std::optional<Strings> recipients = strings(d["textMessageToRecipients"]))
        item->setTextMessageToRecipients(std::move(*recipients));
    // The restore's optional goes straight in, so a failed one leaves the item without data.
    if (const Data* bookmark = d["data"].data())
        item->setData(SHRAttachment::restoreDataFromAttachmentBookmark(*bookmark));
    if (d["isMailHTML"].isNumber())
        item->setIsMailHTML(d["isMailHTML"].toBool());
    if (d["mailShareWithAppSignature"].isNumber())
        item->setMailShareWithAppSignature(d["mailShareWithAppSignature"].toBool());
    if (d["mailJPGQuality"].isNumber()) {
        const double quality = d["mailJPGQuality"].toDouble();
        // NaN has to be stopped here, since std::clamp compares and would let it through;
        // infinities are refused too, and the configured quality stays. Finite values outside the
        // range are pulled in: 1.7 gives 1 and -0.5 gives 0.
        if (std::isfinite(quality))
            item->setMailJPGQuality(static_cast<float>(std::clamp(quality, 0.0, 1.0)));
    }
    if (const std::string* rect = d["popOverSourceRect"].string())
        item->setPopOverSourceRect(VLSpriteFrameCache::rectFromString(*rect));
    return item;
}

std::string SHRItem::description() const {
    std::string image = "(null)";
    if (mImage)
        image = std::to_string(mImage->width) + " x " + std::to_string(mImage->height);
    std::string custom = "(null)";
    if (mCustom) {
        custom = "{";
        // With only the opening brace in the text its size is 1, so the first pair gets no comma:
        // a and b with the values 1 and 2 give "{a = 1, b = 2}".
        for (const auto& [key, value] : *mCustom)
            custom.append(custom.size() > 1 ? ", " : "").append(key).append(" = ").append(value);
        custom += "}";
    }
    char numbers[256];
    // Even the largest float, 39 digits before the point with %f, leaves this text well under the
    // buffer's size.
    std::snprintf(numbers, sizeof numbers,
                  "isMailHTML: %i\nmailJPGQuality: %f\nmailShareWithAppSignature: %i\n", mIsMailHTML ? 1 : 0,
                  static_cast<double>(mMailJPGQuality), mMailShareWithAppSignature ? 1 : 0);
    return "Share type: " + shareTypeToString(mShareType) + "\nURL:" + orNull(mURL) +
           "\nURLContentType: " + std::to_string(mURLContentType) + "\nImage:" + image +
           "\nTitle: " + orNull(mTitle) + "\nText: " + orNull(mText) + "\nTags:" + listText(mTags) +
           "\nCustom fields:" + custom +
           "\n\nSharer specific\n\nPrint output type: 0\nmailToRecipients: " + listText(mMailToRecipients) +
           "\n" + numbers + "facebookURLSharePictureURI: " + orNull(mFacebookURLSharePictureURI) +
           "\nfacebookURLShareDescription: " + orNull(mFacebookURLShareDescription) +
           "\ntextMessageToRecipients: " + listText(mTextMessageToRecipients) +
           "\npopOverSourceRect: " + rectText(mPopOverSourceRect);
}
