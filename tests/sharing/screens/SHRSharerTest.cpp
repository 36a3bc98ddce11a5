/*
 * Takes a FakeSharer, which counts its shows and sends instead of reaching a service, through the
 * life of a share: login, form, send, offline queue, storing for a later start, and reporting. A
 * test gives the sharer an item, starts it with share(), tryToSend() or tryPendingAction(), and
 * then looks at the counters, the pending action and whatever was queued, shown or stored. Logins,
 * settings, the offline queue and the visible alerts lie outside the sharer, so later steps of a
 * test often build on what earlier ones left there, and their order matters.
 */
#include "sharing/screens/SHRSharer.h"

#include "SharerTestSupport.h"
#include "platform/core/NotificationCenter.h"
#include "sharing/core/SHRStoredShare.h"
#include "sharing/screens/SHRFormController.h"
#include "sharing/screens/SHRFormFieldSettings.h"
#include "sharing/screens/ShareAlert.h"

namespace {

using platform::Defaults;
using platform::NotificationCenter;
using platform::PropertyValue;

// Remembers the delegate calls a test waits for.
class RecordingDelegate : public SHRSharerDelegate {
public:
    void sharerFinishedSending(SHRSharer*) override { calls.push_back("finished"); }
    // The flag is appended after the error's own text, so a failure that wants a new login can end
    // in the same word twice: "Please relogin." from the error, then " relogin" from the flag.
    void sharer(SHRSharer*, const std::optional<SHRError>& error, bool shouldRelogin) override {
        calls.push_back("failed " + (error ? error->localizedDescription : "(no error)") +
                        (shouldRelogin ? " relogin" : ""));
    }
    void sharerCancelledSending(SHRSharer*) override { calls.push_back("cancelled"); }
    void sharerAuthDidFinish(SHRSharer*, bool success) override {
        calls.push_back(success ? "auth yes" : "auth no");
    }
    // One list for every kind of call, so that a comparison checks their order as well as their
    // number.
    std::vector<std::string> calls;
};

class SHRSharerTest : public SharerTest {};

// Four kinds of sharer get the same image, and the two counters tell their paths apart: shows
// counts the form step, sends the calls of send().
TEST_F(SHRSharerTest, AShareLogsInFirstThenSendsOrShowsItsForm) {
    setOnline(true);
    SHRItem* image = SHRItem::image(platform::PngImage(2, 2), "lap");

    // No login needed and no auto-share: the form step, which for an image has no fields, sends.
    RefPtr<FakeSharer> open = RefPtr<FakeSharer>::make();
    open->setItem(image);
    open->share();
    EXPECT_EQ(open->shows, 1);
    EXPECT_EQ(open->sends, 1);

    // A login is needed: nothing is sent until the login is stored, then the share resumes once.
    RefPtr<FakeSharer> locked = RefPtr<FakeSharer>::make(FakeSharer::Answers{.requiresAuthentication = true});
    locked->setItem(image);
    locked->share();
    EXPECT_EQ(locked->sends, 0);
    // The share itself is what waits, not just its send, so resuming goes through the whole of
    // share() again, this time past the login.
    EXPECT_EQ(locked->pendingAction(), SHRSharer::SHRPendingShare);
    EXPECT_FALSE(locked->isAuthorized());
    // The login is written straight to the store under the sharer's id, without the login form.
    // Nothing resumes by itself on this path, which is why tryPendingAction() is called by hand
    // below.
    SHR::setAuthValue("me", "username", "SHRFake");
    EXPECT_TRUE(locked->isAuthorized());
    locked->tryPendingAction();
    EXPECT_EQ(locked->sends, 1);
    EXPECT_EQ(locked->pendingAction(), SHRSharer::SHRPendingNone);
    // The first call reset the action to SHRPendingNone, so this one finds nothing to do. Without
    // that reset the same share would go out twice.
    locked->tryPendingAction();
    EXPECT_EQ(locked->sends, 1) << "a pending action runs once";
    locked->logout();
    EXPECT_FALSE(locked->isAuthorized());

    // The player chose to skip the form: the share sends without showing it.
    Defaults::standard().set("SHRTwitter_shouldAutoShare", true);
    // The setting's key starts with the sharer's id, so this sharer must be called SHRTwitter to
    // find it. The refusing sharer below has the same id and therefore auto-shares too.
    RefPtr<FakeSharer> twitter = RefPtr<FakeSharer>::make(FakeSharer::Answers{.id = "SHRTwitter"});
    EXPECT_TRUE(twitter->shouldAutoShare());
    twitter->setItem(image);
    twitter->share();
    EXPECT_EQ(twitter->shows, 0);
    EXPECT_EQ(twitter->sends, 1);

    // ... unless the send does not start: then the form comes after all.
    RefPtr<FakeSharer> refusing =
        RefPtr<FakeSharer>::make(FakeSharer::Answers{.id = "SHRTwitter", .sendAnswer = false});
    refusing->setItem(image);
    // Auto-share is still on here, so the one show can only come from send() answering false. A
    // share that could not start is thus offered to the player instead of being lost.
    refusing->share();
    EXPECT_EQ(refusing->shows, 1);
}

// An address has a title to edit, so share() stops at a form and sends stays 0 until the form is
// validated. The address itself is no field; it appears only as the footer.
TEST_F(SHRSharerTest, AnAddressIsSharedThroughATitleForm) {
    setOnline(true);
    RefPtr<FakeSharer> sharer = RefPtr<FakeSharer>::make();
    sharer->setItem(SHRItem::URL("https://example.com/lap", "A lap"));
    sharer->share();
    EXPECT_EQ(sharer->sends, 0);
    auto* form = dynamic_cast<SHRFormController*>(sharer->topViewController());
    // The cast gives null if another controller, or none, is on top; the assertion ends the test
    // before the form is used.
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->sections().size(), 2u) << "the fields and the auto-share switch";
    const SHRFormController::Section& fields = form->sections()[0];
    ASSERT_EQ(fields.rows.size(), 1u);
    EXPECT_EQ(fields.rows[0]->label(), "Title");
    EXPECT_EQ(fields.rows[0]->displayValue(), "A lap");
    EXPECT_EQ(fields.footer, "https://example.com/lap");
    EXPECT_EQ(form->sections()[1].rows[0]->key(), "autoShare");

    // Sending saves the edited title and the switch, then sends.
    fields.rows[0]->setDisplayValue("A record lap");
    // The switch holds its state as text, and "1" is on: once the form is validated,
    // shouldAutoShare() answers true.
    form->sections()[1].rows[0]->setDisplayValue("1");
    form->validateForm();
    EXPECT_EQ(sharer->item()->title(), "A record lap");
    EXPECT_TRUE(sharer->shouldAutoShare());
    EXPECT_EQ(sharer->sends, 1);
}

// With no login stored, share() puts up the login form and keeps the share pending. Saving that
// form does two things in one call: it stores the values under the sharer's id and then runs the
// pending share, so no tryPendingAction() is needed here.
TEST_F(SHRSharerTest, TheLoginFormStoresCredentialsAndResumes) {
    setOnline(true);
    RefPtr<FakeSharer> sharer = RefPtr<FakeSharer>::make(FakeSharer::Answers{.requiresAuthentication = true});
    sharer->setItem(SHRItem::text("hi"));
    sharer->share();
    auto* login = dynamic_cast<SHRFormController*>(sharer->topViewController());
    ASSERT_NE(login, nullptr);
    const auto& rows = login->sections()[0].rows;
    // The rows are used by position below, user name first and password second, so their number
    // must be certain before they are indexed.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->type(), SHRFormFieldSettings::Username);
    EXPECT_EQ(rows[1]->type(), SHRFormFieldSettings::Password);
    rows[0]->setDisplayValue("skipper");
    rows[1]->setDisplayValue("secret");
    sharer->authorizationFormSave(login);
    EXPECT_EQ(SHR::getAuthValueForKey("password", "SHRFake"), "secret");
    EXPECT_EQ(sharer->sends, 1) << "the share resumed";
    EXPECT_EQ(sharer->pendingAction(), SHRSharer::SHRPendingNone);
}

TEST_F(SHRSharerTest, APendingSendTriesToSendAndIsCleared) {
    setOnline(true);
    RefPtr<FakeSharer> sharer = RefPtr<FakeSharer>::make();
    sharer->setItem(SHRItem::text("hi"));
    // The pending action set here is SHRPendingRefreshToken. tryPendingAction() answers it with a
    // send as well, and clears it like the others.
    sharer->setPendingAction(SHRSharer::SHRPendingRefreshToken);
    sharer->tryPendingAction();
    EXPECT_EQ(sharer->sends, 1);
    EXPECT_EQ(sharer->pendingAction(), SHRSharer::SHRPendingNone);
}

TEST_F(SHRSharerTest, TagsAreCutTrimmedAndJoined) {
    const SHRCharacterSet alphanumerics = SHRCharacterSet::alphanumericCharacterSet();
    struct Case {
        std::vector<std::string> tags;
        // The characters a tag may keep. With no set given a tag is only trimmed at its ends, so "
        // a b " becomes "a b"; with the alphanumerics its inner space goes too, which leaves "ab".
        std::optional<SHRCharacterSet> allowed;
        // The prefix and suffix go around each tag that is left, the separator only between tags.
        // In the third case "  " and "!!" end up empty and are dropped before that, so the result
        // is "[x]" and has no "[]" in it.
        std::string prefix, suffix, separator, joined;
    };
    // Filtering comes before the prefix, so "#c" loses its own sign and gets one back instead of
    // becoming "##c". In the long case "x\xff\xe2\x82\xacy" loses a byte that is not valid UTF-8
    // and a euro sign, leaving "xy", while the e followed by a combining accent stays two code
    // points.
    const Case cases[] = {
        {{" a b ", "#c"}, alphanumerics, "#", "", " ", "#ab #c"},
        {{" a b ", "#c"}, std::nullopt, "", "", ",", "a b,#c"},
        {{"  ", "!!", "x"}, alphanumerics, "[", "]", " ", "[x]"},
        {{}, std::nullopt, "#", "", " ", ""},
        // Letters, marks and digits of every script are kept whole; symbols and bad bytes are not.
        {{"über", "Café", "e\u0301t\u00e9", "東京", "٣lap", "x\xff\xe2\x82\xacy", "🚤"},
         alphanumerics,
         "#",
         "",
         " ",
         "#über #Café #e\u0301t\u00e9 #東京 #٣lap #xy"},
        {{"é-à", "b"}, SHRCharacterSet::characterSetWithCharactersInString("é"), "", "", ",", "é"},
    };
    RefPtr<FakeSharer> sharer = RefPtr<FakeSharer>::make();
    for (const Case& c : cases) {
        // The same item serves every case; setting its tags replaces those of the case before.
        sharer->item()->setTags(c.tags);
        EXPECT_EQ(sharer->tagStringJoinedBy(c.separator, c.allowed, c.prefix, c.suffix), c.joined);
    }
}

// The answer of tryToSend() says whether the share was dealt with, not whether it was sent: true
// when it was sent or queued, or when the player was told why not, and false when a quiet sharer
// could do none of these.
TEST_F(SHRSharerTest, OfflineSharesQueueOrAreRefused) {
    setOnline(false);
    SHRItem* text = SHRItem::text("offline");

    // Allowed: the share waits in the queue, and the player is told so; a quiet share is queued silently.
    RefPtr<FakeSharer> queued = RefPtr<FakeSharer>::make();
    queued->setItem(text);
    EXPECT_TRUE(queued->tryToSend());
    EXPECT_EQ(queued->sends, 0);
    EXPECT_EQ(SHR::getOfflineQueueList().size(), 1u);
    std::vector<ShareAlert*> told = ShareAlert::visibleAlerts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]->message(), "Your share to Fake will be sent when you are online again");
    // Each alert is dismissed once checked, since the later checks count all visible alerts and
    // would find this one again.
    told[0]->dismissWithClickedButtonIndex(0, false);
    RefPtr<FakeSharer> quietlyQueued = RefPtr<FakeSharer>::make();
    quietlyQueued->setItem(text);
    quietlyQueued->setQuiet(true);
    EXPECT_TRUE(quietlyQueued->tryToSend());
    EXPECT_EQ(SHR::getOfflineQueueList().size(), 2u);
    EXPECT_TRUE(ShareAlert::visibleAlerts().empty());

    // A sharer that may not share offline, quiet: nothing happens, nothing is shown, and it says so.
    RefPtr<FakeSharer> quiet = RefPtr<FakeSharer>::make(FakeSharer::Answers{.canShareOffline = false});
    quiet->setItem(text);
    quiet->setQuiet(true);
    EXPECT_FALSE(quiet->tryToSend());
    EXPECT_EQ(quiet->sends, 0);
    EXPECT_TRUE(ShareAlert::visibleAlerts().empty());

    // The configuration forbids offline shares: a quiet sharer answers no, an audible one tells the player.
    configure(false);
    RefPtr<FakeSharer> forbidden = RefPtr<FakeSharer>::make();
    forbidden->setItem(text);
    forbidden->setQuiet(true);
    EXPECT_FALSE(forbidden->tryToSend());
    forbidden->setQuiet(false);
    // True although nothing was sent or queued, because this time an alert tells the player. Only
    // the quiet flag differs from the call before.
    EXPECT_TRUE(forbidden->tryToSend());
    EXPECT_EQ(SHR::getOfflineQueueList().size(), 2u) << "nothing more was queued";
    const std::vector<ShareAlert*> alerts = ShareAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "You must be online in order to share with Fake");
    alerts[0]->dismissWithClickedButtonIndex(0, false);

    // A sharer that needs no internet sends anyway.
    RefPtr<FakeSharer> local = RefPtr<FakeSharer>::make(FakeSharer::Answers{.needsInternet = false});
    local->setItem(text);
    // The network is still off and offline shares are still forbidden, so this send shows that
    // neither is held against a sharer that needs no internet.
    EXPECT_TRUE(local->tryToSend());
    EXPECT_EQ(local->sends, 1);
}

TEST_F(SHRSharerTest, AStoredShareOutlivesTheDefaultsAndIsTakenOnce) {
    RefPtr<FakeSharer> sharer = RefPtr<FakeSharer>::make();
    SHRItem* item = SHRItem::URL("https://example.com/a", "A lap");
    item->setTags({"boat"});
    sharer->setItem(item);
    // This writes the item and the action to the defaults. They are then turned into a binary
    // property list and back, which would fail or lose something if the stored share held a value
    // such a list cannot carry.
    sharer->saveItemForLater(SHRSharer::SHRPendingSend);

    // What a later start reads back from the defaults file.
    const std::optional<PropertyValue::Data> file =
        PropertyValue(Defaults::standard().dictionaryForKey(SHRSharer::kStoredShareInfoKey)).toBinaryPlist();
    ASSERT_TRUE(file.has_value());
    const std::optional<PropertyValue> reread = PropertyValue::fromPlist(*file);
    ASSERT_TRUE(reread.has_value());
    const std::optional<SHRStoredShare> stored = SHRStoredShare::read(*reread);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->action, SHRSharer::SHRPendingSend);
    EXPECT_EQ(stored->item->title(), "A lap");

    // A second sharer, never given an item, stands for the one made at a later start. Its title,
    // address, tags and pending action can only have come from the defaults.
    RefPtr<FakeSharer> later = RefPtr<FakeSharer>::make();
    ASSERT_TRUE(later->restoreItem());
    EXPECT_EQ(later->item()->title(), "A lap");
    EXPECT_EQ(later->item()->URL(), "https://example.com/a");
    EXPECT_EQ(later->item()->tags(), std::vector<std::string>{"boat"});
    EXPECT_EQ(later->pendingAction(), SHRSharer::SHRPendingSend);
    EXPECT_FALSE(later->restoreItem()) << "taken once";

    // Stored data of other shapes restores nothing, and is forgotten.
    const PropertyValue shapes[] = {
        PropertyValue("junk"),
        PropertyValue::Dictionary{{"kSHRStoredAction", 1}},
        PropertyValue::Dictionary{{"kSHRStoredItem", PropertyValue::Dictionary{}}, {"kSHRStoredAction", 9}},
        PropertyValue::Dictionary{{"kSHRStoredItem", "x"}, {"kSHRStoredAction", 1}},
    };
    for (const PropertyValue& shape : shapes) {
        Defaults::standard().set(SHRSharer::kStoredShareInfoKey, shape);
        EXPECT_FALSE(later->restoreItem());
        // The key goes even when nothing could be restored; otherwise every later start would meet
        // the same unusable data again.
        EXPECT_FALSE(Defaults::standard().contains(SHRSharer::kStoredShareInfoKey));
    }
}

// Notifications and delegate calls are gathered in separate lists, each compared in the order of
// the reports made below.
TEST_F(SHRSharerTest, ReportsGoToObserversThenTheDelegate) {
    setOnline(true);
    RefPtr<FakeSharer> sharer = RefPtr<FakeSharer>::make();
    RefPtr<RecordingDelegate> delegate = RefPtr<RecordingDelegate>::make();
    sharer->setShareDelegate(delegate.get());
    std::vector<std::string> heard;
    auto observe = [&](const char* name) {
        return NotificationCenter::defaultCenter().observe(
            name, [&heard](const platform::Notification& n) { heard.push_back(n.name); }, sharer.get());
    };
    auto a = observe(SHRSharer::kSendDidFinish);
    auto b = observe(SHRSharer::kSendDidFailWithError);
    auto c = observe(SHRSharer::kSendDidCancel);
    auto d = observe(SHRSharer::kAuthDidFinish);

    sharer->sendDidFinish();
    sharer->sendDidCancel();
    sharer->authDidFinish(false);
    // The simple error alert is also a full failure report: observers and the delegate hear of it,
    // its text names the sharer by its title, and lastError() keeps the error.
    sharer->sendShowSimpleErrorAlert();
    EXPECT_EQ(heard, (std::vector<std::string>{"SHRSendDidFinish", "SHRSendDidCancel", "SHRAuthDidFinish",
                                               "SHRSendDidFailWithError"}));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"finished", "cancelled", "auth no",
                                                         "failed There was a problem saving to Fake"}));
    ASSERT_TRUE(sharer->lastError().has_value());
    EXPECT_EQ(sharer->lastError()->domain, "sharing");

    // A rejected login keeps what was to be done and asks for the login again.
    delegate->calls.clear();
    sharer->shouldReloginWithPendingAction(SHRSharer::SHRPendingSend);
    EXPECT_EQ(sharer->pendingAction(), SHRSharer::SHRPendingSend);
    EXPECT_EQ(delegate->calls,
              std::vector<std::string>{"failed Could not authenticate you. Please relogin. relogin"});
}

// Two different questions are asked here. canShareItem() tells whether this sharer takes an item
// of that type, validateItem() whether the item it holds has the content its type needs. The file
// shows the difference: refused by the first, valid for the second.
TEST_F(SHRSharerTest, WhatASharerCanShareFollowsTheItemsType) {
    RefPtr<FakeSharer> sharer = RefPtr<FakeSharer>::make();
    SHRItem* file = SHRItem::file({1, 2}, "a.bin", "application/octet-stream", "");
    SHRItem* odd = SHRItem::item();
    // A share type that neither check accepts, so an item with an unfamiliar type is refused
    // instead of being treated as one of the known ones.
    odd->setShareType(9);
    EXPECT_TRUE(sharer->canShareItem(SHRItem::text("t")));
    EXPECT_FALSE(sharer->canShareItem(file)) << "files are the base's no";
    EXPECT_FALSE(sharer->canShareItem(odd));
    EXPECT_FALSE(sharer->canShareItem(nullptr));

    // Each type needs its own content.
    const std::pair<SHRItem*, bool> items[] = {
        {SHRItem::URL("https://example.com"), true},
        {SHRItem::URL(""), false},
        {SHRItem::text(""), false},
        {file, true},
        {odd, false},
    };
    for (const auto& [item, valid] : items) {
        // validateItem() takes no argument and judges the item the sharer holds, so each one must
        // be set first.
        sharer->setItem(item);
        EXPECT_EQ(sharer->validateItem(), valid) << item->description();
    }
}

} // namespace
