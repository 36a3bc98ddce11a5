#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/PngImage.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// One share request: what is shared (an address, a text, an image, a file, or the account's own information)
// and the options particular sharers read. A fresh item takes the mail and pop-over options from the
// kit's configuration.
//
// Its dictionary form (`dictionaryRepresentation`, a property list) is how stored shares keep it: the image
// (as PNG) and the file's bytes go to attachment files, whose bookmarks the dictionary holds, and a
// restore (`itemFromDictionary`) reads them back as often as asked, until the holder of the dictionary is
// done with it and removes them (`removeAttachmentsOf`). A damaged dictionary gives an item without what
// could not be read: values of the wrong type count as absent.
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
    using Data = platform::PropertyValue::Data;
    using Strings = std::vector<std::string>;
    using CustomValues = std::map<std::string, std::string, std::less<>>;

    SHRItem();

    // Factories; each item is autoreleased.
    [[nodiscard]] static SHRItem* item();
    [[nodiscard]] static SHRItem* URL(std::string url, std::string title = {}, int contentType = 1);
    [[nodiscard]] static SHRItem* image(platform::PngImage image, std::string title = {});
    [[nodiscard]] static SHRItem* text(std::string text);
    [[nodiscard]] static SHRItem* file(Data data, std::string filename, std::string mimeType,
                                       std::string title);

    // "SHRShareTypeUndefined" ... "SHRShareTypeUserInfo" for 0-5, "Unknown" for any other type.
    static std::string shareTypeToString(int type);

    // Copies the configuration's mail, message and pop-over options.
    void setExtensionPropertiesDefaultValues();

    // The values of the custom fields, made on the first write: a value is stored, no value removes the key.
    void setCustomValue(const std::optional<std::string>& value, const std::string& key);
    std::optional<std::string> customValueForKey(std::string_view key) const;
    // Whether the custom value is "1", as the forms' switches store it ("1" and "0").
    bool customBoolForSwitchKey(std::string_view key) const;
    const std::optional<CustomValues>& custom() const { return mCustom; }
    void setCustom(std::optional<CustomValues> custom) { mCustom = std::move(custom); }

    platform::PropertyValue::Dictionary dictionaryRepresentation() const;
    // Autoreleased; null when `dictionary` is not a dictionary at all.
    [[nodiscard]] static SHRItem* itemFromDictionary(const platform::PropertyValue& dictionary);
    // Removes the attachment files of a dictionary form, once the share it stands for is sent or dropped.
    static void removeAttachmentsOf(const platform::PropertyValue& dictionary);

    // The fields, a line each, for the log.
    std::string description() const override;

    int shareType() const { return mShareType; }
    void setShareType(int type) { mShareType = type; }
    // Empty when there is none.
    const std::string& URL() const { return mURL; }
    void setURL(std::string url) { mURL = std::move(url); }
    int URLContentType() const { return mURLContentType; }
    void setURLContentType(int type) { mURLContentType = type; }
    const std::optional<platform::PngImage>& imageData() const { return mImage; }
    void setImage(std::optional<platform::PngImage> image) { mImage = std::move(image); }
    const std::string& title() const { return mTitle; }
    void setTitle(std::string title) { mTitle = std::move(title); }
    const std::string& text() const { return mText; }
    void setText(std::string text) { mText = std::move(text); }
    const Strings& tags() const { return mTags; }
    void setTags(Strings tags) { mTags = std::move(tags); }
    const std::optional<Data>& data() const { return mData; }
    void setData(std::optional<Data> data) { mData = std::move(data); }
    const std::string& mimeType() const { return mMimeType; }
    void setMimeType(std::string mimeType) { mMimeType = std::move(mimeType); }
    const std::string& filename() const { return mFilename; }
    void setFilename(std::string filename) { mFilename = std::move(filename); }
    bool isMailHTML() const { return mIsMailHTML; }
    void setIsMailHTML(bool html) { mIsMailHTML = html; }
    bool mailShareWithAppSignature() const { return mMailShareWithAppSignature; }
    void setMailShareWithAppSignature(bool signature) { mMailShareWithAppSignature = signature; }
    const Strings& mailToRecipients() const { return mMailToRecipients; }
    void setMailToRecipients(Strings recipients) { mMailToRecipients = std::move(recipients); }
    float mailJPGQuality() const { return mMailJPGQuality; }
    void setMailJPGQuality(float quality) { mMailJPGQuality = quality; }
    const std::string& facebookURLSharePictureURI() const { return mFacebookURLSharePictureURI; }
    void setFacebookURLSharePictureURI(std::string uri) { mFacebookURLSharePictureURI = std::move(uri); }
    const std::string& facebookURLShareDescription() const { return mFacebookURLShareDescription; }
    void setFacebookURLShareDescription(std::string text) { mFacebookURLShareDescription = std::move(text); }
    const Strings& textMessageToRecipients() const { return mTextMessageToRecipients; }
    void setTextMessageToRecipients(Strings recipients) { mTextMessageToRecipients = std::move(recipients); }
    CGRect popOverSourceRect() const { return mPopOverSourceRect; }
    void setPopOverSourceRect(CGRect rect) { mPopOverSourceRect = rect; }

private:
    bool mIsMailHTML = false;
    bool mMailShareWithAppSignature = false;
    int mShareType = SHRShareTypeUndefined;
    std::string mURL;
    int mURLContentType = 0;
    std::optional<platform::PngImage> mImage;
    std::string mTitle;
    std::string mText;
    Strings mTags;
    std::optional<Data> mData;
    std::string mMimeType;
    std::string mFilename;
    Strings mMailToRecipients;
    float mMailJPGQuality = 0;
    std::string mFacebookURLSharePictureURI;
    std::string mFacebookURLShareDescription;
    Strings mTextMessageToRecipients;
    std::optional<CustomValues> mCustom;
    CGRect mPopOverSourceRect;
};
