/*
 * Drives the system compose-sheet sharers against fake sheets and checks what a sheet is given and
 * how its result ends the share. A test starts a share, reads the sheet recorded in
 * FakeComposeSheets::made, and compares its kind, the lengths it was offered and the text it kept.
 * The fixture adds a recording screen host, which shows what was presented, and collects the
 * finish and cancel notifications in posts. Queued work runs only when a test drains the main
 * queue, so cases in a loop drain it before the next one starts.
 */
#include "sharing/screens/SHRiOSSharer.h"

#include "FakeComposeSheet.h"
#include "ShareScreenTestSupport.h"
#include "SharerTestSupport.h"
#include "platform/core/NotificationCenter.h"
#include "sharing/screens/SHRiOS5Twitter.h"
#include "sharing/screens/SHRiOSTwitter.h"

namespace {

using Kind = SHRComposeSheet::Kind;

enum class Via { Unlimited, Service, Tweet };

// Starts the share as the sharer's users do; the unlimited base sharer has no share of its own.
RefPtr<SHRSharer> start(Via via, SHRItem* item) {
    // The base sharer is set up by hand, the item first and then the service type, while the two
    // Twitter sharers come out of the static shareItem. The returned reference keeps the sharer
    // alive for as long as the caller holds it.
    switch (via) {
    case Via::Unlimited: {
        auto sharer = RefPtr<SHRiOSSharer>::make();
        sharer->setItem(item);
        sharer->shareWithServiceType("any");
        return sharer;
    }
    case Via::Service:
        return RefPtr<SHRSharer>(SHRSharer::shareItem<SHRiOSTwitter>(item));
    case Via::Tweet:
        return RefPtr<SHRSharer>(SHRSharer::shareItem<SHRiOS5Twitter>(item));
    }
    return nullptr;
}

class SHRiOSSharerTest : public SharerTest {
protected:
    void SetUp() override {
        SharerTest::SetUp();
        host = RefPtr<RecordingScreenHost>::make();
        SHR::setScreenHost(host.get());
        for (const char* name : {SHRSharer::kSendDidFinish, SHRSharer::kSendDidCancel})
            subscriptions.push_back(platform::NotificationCenter::defaultCenter().observe(
                name, [this](const platform::Notification& note) { posts.push_back(note.name); }));
    }
    void TearDown() override {
        // The observers capture this and write to posts, so they go before the rest of the
        // fixture.
        subscriptions.clear();
        SHR::setScreenHost(nullptr);
        host = nullptr;
        SharerTest::TearDown();
    }

    RefPtr<RecordingScreenHost> host;
    std::vector<std::string> posts;
    std::vector<platform::NotificationCenter::Subscription> subscriptions;
};

TEST_F(SHRiOSSharerTest, TheSheetIsOfferedTheTextCutToWhatItTakes) {
    // Each character here is two bytes in UTF-8: 150 of them make 300 bytes, and a cut to 140
    // characters leaves the 280 bytes expected below. A cut counted in bytes would keep only 70
    // characters.
    const std::string umlauts = [] {
        std::string text;
        for (int i = 0; i < 150; ++i)
            text += "\xC3\xBC";
        return text;
    }();
    struct Case {
        const char* name;
        Via via;
        SHRItem* item;
        // Longest text, in characters, that the fake sheet accepts; -1 makes it refuse even the
        // empty text. The lengths in offers are in the order tried, and text has no value when
        // every offer was refused.
        long takes;
        std::vector<long> offers;
        std::optional<std::string> text;
    };
    // The title must not appear and the space inside the tag "x y" is dropped, giving "hi #xy #z":
    // 2 + 1 + 3 + 1 + 2 = 9 characters.
    SHRItem* tagged = SHRItem::text("hi");
    tagged->setTitle("not this");
    tagged->setTags({"x y", "z"});
    // The service sharer cuts to 140 before its first offer and drops one character per refusal,
    // so 150 goes 140, 139, 138 when 138 is taken. The unlimited sharer offers all 150 and stops
    // at the first refusal. The tweet sheets would take 1000, so a cut from 141 to 140 has to come
    // from the sharer.
    const Case cases[] = {
        {"140 taken", Via::Service, SHRItem::text(std::string(150, 'a')), 140, {140}, std::string(140, 'a')},
        {"one fewer until taken",
         Via::Service,
         SHRItem::URL("https://a.example", std::string(150, 'a')),
         138,
         {140, 139, 138},
         std::string(138, 'a')},
        {"none taken ends at nothing",
         Via::Service,
         SHRItem::URL("https://a.example", "ab"),
         -1,
         {2, 1, 0},
         std::nullopt},
        {"characters, not bytes",
         Via::Service,
         SHRItem::URL("https://a.example", umlauts),
         140,
         {140},
         umlauts.substr(0, 280)},
        {"the text of a text share, with hashtags", Via::Service, tagged, 1000, {9}, "hi #xy #z"},
        {"unlimited offers once",
         Via::Unlimited,
         SHRItem::URL("https://a.example", std::string(150, 'a')),
         140,
         {150},
         std::nullopt},
        {"tweet sheet: 141 cut",
         Via::Tweet,
         SHRItem::URL("https://a.example", std::string(141, 'a')),
         1000,
         {140},
         std::string(140, 'a')},
        {"tweet sheet: 140 whole",
         Via::Tweet,
         SHRItem::URL("https://a.example", std::string(140, 'a')),
         1000,
         {140},
         std::string(140, 'a')},
        {"tweet sheet: hashtags", Via::Tweet, tagged, 1000, {9}, "hi #xy #z"},
    };
    for (const Case& c : cases) {
        FakeComposeSheets sheets({Kind::Service, Kind::Tweet}, c.takes);
        const RefPtr<SHRSharer> sharer = start(c.via, c.item);
        // Fatal, since the next line reads the first sheet.
        ASSERT_EQ(sheets.made.size(), 1u) << c.name;
        const FakeComposeSheet& sheet = *sheets.made[0];
        EXPECT_EQ(sheet.kind, c.via == Via::Tweet ? Kind::Tweet : Kind::Service) << c.name;
        EXPECT_EQ(sheet.offers, c.offers) << c.name;
        EXPECT_EQ(sheet.initialText, c.text) << c.name;
        // The sheet itself is shown, in no navigation controller of ours.
        ASSERT_FALSE(host->shown.empty()) << c.name;
        EXPECT_EQ(host->shown.back().get(), &sheet) << c.name;
        // Takes the sheet down and runs what that queued, so that the next case starts from an
        // empty screen.
        SHR::currentHelper()->hideCurrentViewControllerAnimated(false);
        platform::DispatchQueue::main().drain();
    }

    // A request for the account's information has nothing to post.
    FakeComposeSheets sheets({Kind::Service, Kind::Tweet});
    SHRItem* info = SHRItem::item();
    info->setShareType(SHRItem::SHRShareTypeUserInfo);
    start(Via::Service, info);
    start(Via::Tweet, info);
    EXPECT_TRUE(sheets.made.empty());
}

TEST_F(SHRiOSSharerTest, TheSheetGetsTheImageAndAddressAndItsResultEndsTheShare) {
    struct Case {
        int result;
        std::vector<std::string> posts;
    };
    const Case cases[] = {{SHRComposeSheet::Cancelled, {SHRSharer::kSendDidCancel}},
                          {SHRComposeSheet::Done, {SHRSharer::kSendDidFinish}}};
    for (const Case& c : cases) {
        // The fixture's list outlives a case and would still hold the previous result.
        posts.clear();
        FakeComposeSheets sheets({Kind::Service});
        SHRItem* item = SHRItem::image(platform::PngImage(4, 4), "Check out Wakeloop!");
        item->setURL("https://store.example/wakeloop");
        (void)SHRSharer::shareItem<SHRiOSTwitter>(item);
        // Nothing but the sheet holds the sharer while the player writes.
        _pool.drain();
        ASSERT_EQ(sheets.made.size(), 1u);
        FakeComposeSheet* sheet = sheets.made[0].get();
        EXPECT_TRUE(sheet->hasImage);
        EXPECT_EQ(sheet->url, "https://store.example/wakeloop");
        EXPECT_EQ(sheets.serviceTypes, std::vector<std::string>{SHRComposeSheet::kServiceTypeTwitter});
        EXPECT_TRUE(sheet->isPresented());
        sheet->complete(c.result);
        // A repeated result must add no second notification; posts is compared after both calls.
        sheet->complete(c.result);
        EXPECT_FALSE(sheet->isPresented()) << "dismissed";
        EXPECT_EQ(posts, c.posts) << "once, however often the sheet says so";
        platform::DispatchQueue::main().drain();
    }
}

} // namespace
