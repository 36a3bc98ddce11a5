/*
 * Follows a share item from its creation through its dictionary form and back. The dictionary
 * carries plain values itself and names an image or data by a bookmark, a small property list with
 * the name, size and time of a file in the attachment folder. Reading an item back therefore needs
 * both the dictionary and that file, and the tests damage or remove each in turn. All tests run
 * with the kit configured by the base fixture, which supplies a fresh item's mail options.
 */
#include "sharing/core/SHRItem.h"

#include "PrivateHome.h"
#include "SharingTestSupport.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/AutoreleasePool.h"
#include "sharing/core/SHRAttachment.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using platform::PropertyValue;

class SHRItemTest : public ConfiguredSharingTest {
protected:
    // As a member it is made before SetUp and destroyed after TearDown, so it spans the whole
    // test; the tests hold items as raw pointers and release none of them.
    AutoreleasePool pool;
};

// Gives six pixels that all differ, so a swapped row, column or channel shows up. Alpha alternates
// between 128 and 255: pixel (0,0) is 0, 0, 7, 128 and pixel (2,1) is 160, 200, 7, 255. The
// half-transparent ones would also reveal a round trip that loses or multiplies in the alpha.
platform::PngImage checkerboard() {
    platform::PngImage image(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 80);
            p[1] = static_cast<std::uint8_t>(y * 200);
            p[2] = 7;
            p[3] = (x + y) % 2 ? 255 : 128;
        }
    return image;
}

// The mail values checked here are also what the damaged dictionary further down ends up with.
TEST_F(SHRItemTest, AFreshItemTakesTheConfiguredOptions) {
    const SHRItem* item = SHRItem::item();
    EXPECT_EQ(item->shareType(), SHRItem::SHRShareTypeUndefined);
    EXPECT_TRUE(item->isMailHTML());
    EXPECT_EQ(item->mailJPGQuality(), 1.0f);
    EXPECT_FALSE(item->mailShareWithAppSignature());
    EXPECT_EQ(item->popOverSourceRect().size.width, 0.0f);
    EXPECT_FALSE(item->custom());
    EXPECT_EQ(SHRItem::URL("https://a.b/", "T")->URLContentType(), 1);
}

TEST_F(SHRItemTest, CustomValuesAreMadeOnTheFirstWrite) {
    SHRItem* item = SHRItem::item();
    // Writing no value still creates the map, but puts no entry into it.
    item->setCustomValue(std::nullopt, "status");
    ASSERT_TRUE(item->custom());
    EXPECT_TRUE(item->custom()->empty());
    item->setCustomValue("1", "follow");
    item->setCustomValue("0", "other");
    EXPECT_TRUE(item->customBoolForSwitchKey("follow"));
    EXPECT_FALSE(item->customBoolForSwitchKey("other"));
    EXPECT_FALSE(item->customBoolForSwitchKey("missing"));
    // No value for a key that exists removes its entry.
    item->setCustomValue(std::nullopt, "follow");
    EXPECT_EQ(item->customValueForKey("follow"), std::nullopt);
}

TEST_F(SHRItemTest, AnItemComesBackFromItsDictionaryUntilItsAttachmentsGo) {
    SHRItem* item = SHRItem::image(checkerboard(), "Wakeloop!");
    item->setURL("https://www.example.org/a%20b?q=%C3%BC");
    item->setText("Check out this awesome game!");
    item->setTags({"boats", "racing"});
    item->setCustomValue("hello", "status");
    item->setMailJPGQuality(0.5f);
    item->setPopOverSourceRect({{1, 2}, {30, 40}});
    // Later reads get the image from this form alone, so making it also has to leave the
    // attachment where a bookmark can find it.
    const PropertyValue::Dictionary form = item->dictionaryRepresentation();
    EXPECT_EQ(form.at("URL"), PropertyValue("https://www.example.org/a b?q=\xC3\xBC")) << "stored unescaped";
    EXPECT_EQ(form.at("popOverSourceRect"), PropertyValue("{{1, 2}, {30, 40}}"));
    // What a queue file keeps: the dictionary through a property list.
    const std::optional<PropertyValue> stored =
        PropertyValue::fromPlist(*PropertyValue(form).toBinaryPlist());
    ASSERT_TRUE(stored);

    const SHRItem* back = SHRItem::itemFromDictionary(*stored);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->shareType(), SHRItem::SHRShareTypeImage);
    // The escaping is put back on reading: the stored space is "%20" again and the bytes C3 BC are
    // "%C3%BC".
    EXPECT_EQ(back->URL(), "https://www.example.org/a%20b?q=%C3%BC");
    EXPECT_EQ(back->title(), "Wakeloop!");
    EXPECT_EQ(back->text(), item->text());
    EXPECT_EQ(back->tags(), item->tags());
    EXPECT_EQ(back->custom(), item->custom());
    // 0.5 has an exact binary form, so the trip through the property list can be compared without
    // a tolerance.
    EXPECT_EQ(back->mailJPGQuality(), 0.5f);
    EXPECT_EQ(back->popOverSourceRect().size.height, 40.0f);
    ASSERT_TRUE(back->imageData());
    EXPECT_EQ(back->imageData()->width, 3);
    // Pixels are compared with the source item's, so the stored image has to be lossless.
    EXPECT_EQ(back->imageData()->pixels, item->imageData()->pixels);

    // The attachment stays for whoever reads the stored share again, until its holder removes it.
    const SHRItem* again = SHRItem::itemFromDictionary(*stored);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->imageData());
    EXPECT_EQ(again->imageData()->pixels, item->imageData()->pixels);
    // Takes the stored dictionary, not an item, so a holder can clean up without building the
    // share first.
    SHRItem::removeAttachmentsOf(*stored);
    const SHRItem* removed = SHRItem::itemFromDictionary(*stored);
    // A missing attachment costs the item its image, not its existence; the title lives in the
    // dictionary.
    ASSERT_NE(removed, nullptr);
    EXPECT_FALSE(removed->imageData()) << "the removed attachment is gone";
    EXPECT_EQ(removed->title(), "Wakeloop!");
}

TEST_F(SHRItemTest, ADamagedDictionaryGivesWhatCanBeRead) {
    EXPECT_EQ(SHRItem::itemFromDictionary(PropertyValue("not a dictionary")), nullptr);
    // A bookmark of a file outside the attachment folder, one of a file that changed, and wrong types.
    const std::string outside = SHRAttachment::attachmentSaveDirectory() + "/../outside";
    ASSERT_TRUE(platform::AtomicFile::write(outside, std::string("secret")));
    // The size matches the six bytes of "secret", so a wrong size cannot be why this bookmark is
    // refused. Its name climbs out of the attachment folder.
    const PropertyValue foreign(
        PropertyValue::Dictionary{{"name", "../outside"}, {"size", 6}, {"modified", 0}});
    const SHRItem::Data old{'o', 'l', 'd'};
    const std::optional<SHRItem::Data> stale = SHRAttachment::saveAttachmentData(old);
    ASSERT_TRUE(stale);
    const PropertyValue staleForm = *PropertyValue::fromPlist(*stale);
    PropertyValue::Dictionary changed = *staleForm.dictionary();
    // The file has 3 bytes, and a bookmark that says 99 no longer describes it; name and time stay
    // as saved.
    changed["size"] = 99;
    const PropertyValue damaged(PropertyValue::Dictionary{
        {"shareType", "3"},
        {"title", 12},
        {"tags", PropertyValue::Array{"ok", 5}},
        {"image", *foreign.toBinaryPlist()},
        {"data", *PropertyValue(changed).toBinaryPlist()},
        {"custom", PropertyValue::Dictionary{{"a", "b"}, {"n", 1}}},
        {"isMailHTML", "NO"},
        {"mailJPGQuality", 7.0},
    });
    const SHRItem* item = SHRItem::itemFromDictionary(damaged);
    ASSERT_NE(item, nullptr);
    // The text "3" is not taken as the number 3, which would have made this an image.
    EXPECT_EQ(item->shareType(), SHRItem::SHRShareTypeUndefined);
    EXPECT_EQ(item->title(), "");
    // Lists and maps are filtered entry by entry: "ok" stays and 5 goes, as "n" does from the
    // custom values below.
    EXPECT_EQ(item->tags(), SHRItem::Strings{"ok"});
    EXPECT_FALSE(item->imageData());
    EXPECT_FALSE(item->data());
    EXPECT_EQ(item->custom(), (SHRItem::CustomValues{{"a", "b"}}));
    EXPECT_TRUE(item->isMailHTML()) << "a text is no boolean";
    // 7.0 is out of range and comes back as 1.0, the value a fresh item has too.
    EXPECT_EQ(item->mailJPGQuality(), 1.0f);
    std::string left;
    EXPECT_TRUE(platform::AtomicFile::read(outside, left)) << "a foreign bookmark removes nothing";
    std::filesystem::remove(outside);
    // The untouched bookmark still opens the file, so refusing the altered one deleted nothing.
    EXPECT_EQ(SHRAttachment::restoreDataFromAttachmentBookmark(*stale), old)
        << "the stale bookmark left the file alone";
}

TEST_F(SHRItemTest, EveryShareTypeHasAName) {
    // 6 and -1 lie just outside the known range of 0 to 5 on either side.
    const std::pair<int, const char*> names[] = {
        {0, "SHRShareTypeUndefined"},
        {1, "SHRShareTypeURL"},
        {2, "SHRShareTypeText"},
        {3, "SHRShareTypeImage"},
        {4, "SHRShareTypeFile"},
        {5, "SHRShareTypeUserInfo"},
        {6, "Unknown"},
        {-1, "Unknown"},
    };
    for (const auto& [type, name] : names)
        EXPECT_EQ(SHRItem::shareTypeToString(type), name) << type;
    SHRItem* user = SHRItem::item();
    user->setShareType(SHRItem::SHRShareTypeUserInfo);
    // 45 characters reach just past the second line break, so the check covers the type and the
    // unset URL and leaves the rest of the text free to change.
    EXPECT_EQ(user->description().substr(0, 45), "Share type: SHRShareTypeUserInfo\nURL:(null)\nU");
}

} // namespace
