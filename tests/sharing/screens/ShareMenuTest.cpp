/*
 * Tests the kit's own ways of choosing a sharer, the action sheet and the share menu, on a small
 * list of fake sharers. The fixture writes that list to a property list, points a fresh
 * configuration at it and registers a factory for the names it wants known. Choosing a button or
 * row makes a sharer that queues its finish on the main queue, and the finish notification raises
 * the shares counter once the queue is drained. Defaults, configuration, helper and registries are
 * shared by the whole process, so SetUp and TearDown both reset state there.
 */
#include "sharing/screens/SHRActionSheet.h"
#include "sharing/screens/SHRShareMenu.h"
#include "sharing/screens/SHRShareMenuCell.h"
#include "sharing/screens/ShareTable.h"

#include "TempDir.h"
#include "engine/core/TextureTestSupport.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRItem.h"
#include "sharing/core/SHRNavigationController.h"
#include "sharing/core/SharingPUConfigurator.h"

namespace {

using platform::Defaults;
using platform::NotificationCenter;
using platform::PropertyValue;
using Names = std::vector<std::string>;

class MenuHost : public SHRScreenHost {
public:
    bool presentViewController(SHRViewController* screen, bool) override {
        // Screens are added and never removed, so back() is the last one presented even after it
        // was dismissed.
        shown.emplace_back(screen);
        screen->setPresented(true);
        return true;
    }
    void dismissViewController(SHRViewController* screen, bool, std::function<void()> completion) override {
        // Dismissal completes within the call, in a fixed order: the screen is marked gone, a menu
        // is told it has disappeared, and then the completion runs. A menu that waits for its
        // disappearance before sharing therefore does so before this returns.
        screen->setPresented(false);
        // Only a menu presented directly is told; for a navigation controller holding a menu the
        // cast gives null.
        if (auto* menu = dynamic_cast<SHRShareMenu*>(screen))
            menu->viewDidDisappear();
        if (completion)
            completion();
    }
    std::vector<RefPtr<SHRViewController>> shown;
};

// Needs no login and no form: a share sends at once and reports finished at the main queue's next drain.
class FinishingSharer : public SHRSharer {
public:
    explicit FinishingSharer(std::string id) : _id(std::move(id)) {}
    std::string sharerId() const override { return _id; }
    bool requiresAuthentication() const override { return false; }
    bool shareRequiresInternetConnection() const override { return false; }
    bool shouldAutoShare() const override { return true; }
    bool send() override {
        // The queued block owns a reference, which keeps the sharer alive until the drain even if
        // nobody else holds it. Finishing later, not inside send(), lets a test see the state
        // between the two.
        platform::DispatchQueue::main().async(
            [self = RefPtr<FinishingSharer>(this)] { self->sendDidFinish(); });
        return true;
    }

private:
    std::string _id;
};

// Gives the same yes or no for every share. It never returns an empty optional, so the case of a
// delegate without an opinion is not exercised here.
class Answering : public SHRShareItemDelegate {
public:
    explicit Answering(bool answer) : _answer(answer) {}
    std::optional<bool> aboutToShareItem(SHRItem*, SHRSharer*) override { return _answer; }

private:
    bool _answer;
};

// Supplies just the settings these tests depend on: the path of the sharer list, whether the menu
// sorts its rows, and a "More..." button on the action sheet.
class ListedConfigurator : public SharingPUConfigurator {
public:
    explicit ListedConfigurator(std::string list, bool sorted) : _list(std::move(list)), _sorted(sorted) {}
    Value sharersPlistName() const override { return _list; }
    Value shareMenuAlphabeticalOrder() const override { return _sorted; }
    Value showActionSheetMoreButton() const override { return true; }

private:
    std::string _list;
    bool _sorted;
};

// The list above, its rows drawn by the application's own cell class.
class CellConfigurator : public ListedConfigurator {
public:
    using ListedConfigurator::ListedConfigurator;
    Value SHRShareMenuCellSubclass() const override { return "WKLInkedCell"; }
};

// Serves as a marker: the kit's own rows carry no text colour at all, so finding this one proves
// that the registered class drew the row.
constexpr vlColor3B kCellInk{0x11, 0x22, 0x33};

class InkedCell : public SHRShareMenuCell {
public:
    // Lets the base class build the row first and changes only the ink, so that text and accessory
    // still follow the kit's rules for editing and browsing.
    ShareTableRow row(const std::string& text, bool editing, bool on) const override {
        ShareTableRow drawn = SHRShareMenuCell::row(text, editing, on);
        drawn.textColor = kCellInk;
        return drawn;
    }
};

// The kit on a list of four sharers: two actions and two services, of which one service can never share
// and one name is registered by nobody.
class ShareMenuTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        // SHRNobody is listed here but registered nowhere below, and SHRFacebook is registered as
        // unable to share. Both must be left out of the menu, for different reasons.
        const PropertyValue sharers(PropertyValue::Dictionary{
            {"actions", PropertyValue::Array{"SHRMail", "SHRCopy"}},
            {"services", PropertyValue::Array{"SHRTwitter", "SHRFacebook", "SHRNobody"}}});
        ASSERT_TRUE(platform::AtomicFile::write(list, *sharers.toBinaryPlist()));
        // The old configuration and helper are dropped before the new configurator is passed in,
        // so that nothing read from an earlier list is carried over. The list file must already be
        // written by then.
        SHRConfiguration::purgeSharedInstance();
        SHR::purgeCurrentHelper();
        SHRConfiguration::sharedInstanceWithConfigurator(RefPtr<ListedConfigurator>::make(list, true).get());
        // Walks a snapshot, so removing keys does not disturb the loop. Starting with no stored
        // defaults means no favourites or hidden sharers from elsewhere.
        for (const auto& [key, value] : Defaults::standard().snapshot())
            Defaults::standard().remove(key);
        host = RefPtr<MenuHost>::make();
        SHR::setScreenHost(host.get());
        registerSharer("SHRMail", "Email", true);
        registerSharer("SHRCopy", "Copy", true);
        registerSharer("SHRTwitter", "Twitter", true);
        registerSharer("SHRFacebook", "Facebook", false);
        done = NotificationCenter::defaultCenter().observe(
            SHRSharer::kSendDidFinish, [this](const platform::Notification&) { ++shares; });
    }
    void TearDown() override {
        // Ends the subscription first, because its observer captures this and the drain further
        // down may still run queued finishes.
        done = {};
        // The tests share one home: nothing of the player's choices made here may reach another test.
        for (const auto& [key, value] : Defaults::standard().snapshot())
            if (key == SHR::kExcludedKey || key.starts_with("SHR_FAVS_"))
                Defaults::standard().remove(key);
        Defaults::standard().synchronize();
        SHR::logoutOfService("SHRTwitter");
        SHRSharerRegistry::unregisterAll();
        SHRShareMenuCell::unregisterSubclasses();
        host = nullptr;
        platform::DispatchQueue::main().drain();
        SHR::purgeCurrentHelper();
        SHRConfiguration::purgeSharedInstance();
        _pool.drain();
        TextureTest::TearDown();
    }

    // The lambdas capture the name, title and flag by value, since the registry keeps them long
    // after this call has returned. Each request to the factory makes a new sharer.
    static void registerSharer(const std::string& name, const std::string& title, bool canShare) {
        SHRSharerRegistry::registerSharer(
            name, {[name] { return RefPtr<SHRSharer>(RefPtr<FinishingSharer>::make(name)); },
                   [canShare] { return canShare; }, nullptr, [title] { return title; }});
    }

    // Shares finished so far (they report at the main queue's next drain).
    int sharesDone() {
        // Draining comes first: without it a share that was just sent would not be counted yet.
        // The total runs over the whole test and is not reset by reading it.
        platform::DispatchQueue::main().drain();
        return shares;
    }

    static Names names(const std::vector<SHRShareMenu::Row>& rows) {
        Names out;
        for (const auto& row : rows)
            out.push_back(row.className);
        return out;
    }

    // Each drawn row's text and ink, section after section.
    static std::vector<std::pair<std::string, std::optional<vlColor3B>>> drawnRows(const SHRShareMenu& menu) {
        // A row without a colour of its own yields an empty optional, which tells the kit's
        // default drawing apart from any explicit ink.
        std::vector<std::pair<std::string, std::optional<vlColor3B>>> rows;
        for (const ShareTableSection& section : menu.table()->sections())
            for (const ShareTableRow& row : section.rows)
                rows.emplace_back(row.text, row.textColor);
        return rows;
    }

    // Must stay declared before list, whose initialiser calls dir.path(); members are initialised
    // in the order of declaration.
    TempDir dir;
    const std::string list = dir.path("sharers.plist");
    RefPtr<MenuHost> host;
    int shares = 0;
    NotificationCenter::Subscription done;
};

TEST_F(ShareMenuTest, ActionSheetOffersFavouritesMoreAndCancel) {
    SHRItem* item = SHRItem::text("a lap record");
    // Three favourites go in, but one cannot share, so the buttons number 0 Twitter, 1 Email, 2
    // More..., 3 Cancel. The indexes used below depend on that.
    SHR::setFavorites({"SHRTwitter", "SHRFacebook", "SHRMail"}, item);
    SHRActionSheet* sheet = SHRActionSheet::actionSheetForItem(item);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "Share");
    EXPECT_EQ(sheet->sharers(), (Names{"SHRTwitter", "SHRMail"})) << "Facebook cannot share";
    EXPECT_EQ(sheet->buttonTitles(), (Names{"Twitter", "Email", "More...", "Cancel"}));

    sheet->dismissWithClickedButtonIndex(3, false);
    EXPECT_TRUE(host->shown.empty()) << "Cancel does nothing";
    EXPECT_EQ(sharesDone(), 0);

    sheet->dismissWithClickedButtonIndex(2, false);
    ASSERT_EQ(SHR::currentHelper()->currentView() != nullptr, true);
    ASSERT_FALSE(host->shown.empty());
    auto* navigation = dynamic_cast<SHRNavigationController*>(host->shown.back().get());
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(dynamic_cast<SHRShareMenu*>(navigation->topViewController()), nullptr) << "More opens the menu";

    // The same sheet is dismissed again with another button; each call acts on its index alone.
    // Twitter shares here and makes the count 1, and the refused Email share below leaves it at 1.
    sheet->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(sharesDone(), 1);
    sheet->setShareDelegate(RefPtr<Answering>::make(false).get());
    sheet->dismissWithClickedButtonIndex(1, false);
    EXPECT_EQ(sharesDone(), 1) << "a delegate answering no stops the share";
}

// The sharer chosen on the sheet or in the menu goes first among the item's favourites (three at most),
// whether the share then goes ahead or not.
TEST_F(ShareMenuTest, TheChosenSharerGoesFirstAmongTheFavourites) {
    SHRItem* item = SHRItem::text("a lap record");
    SHR::setFavorites({"SHRTwitter", "SHRMail"}, item);
    SHRActionSheet* sheet = SHRActionSheet::actionSheetForItem(item);
    ASSERT_NE(sheet, nullptr);
    sheet->setShareDelegate(RefPtr<Answering>::make(false).get());
    // Button 1 is Mail, which moves from second to first although the delegate refuses the share.
    sheet->dismissWithClickedButtonIndex(1, false);
    EXPECT_EQ(SHR::favoriteSharersForItem(item), (Names{"SHRMail", "SHRTwitter"}));

    SHRShareMenu* menu = SHRShareMenu::menuForItem(item);
    ASSERT_NE(menu, nullptr);
    RefPtr<SHRShareMenu> keep(menu);
    // Copy was not a favourite, so it is put in front and the list grows from two to three.
    // Twitter, chosen next, is already in it and moves up without being listed twice.
    menu->selectRow(0, 0); // Copy
    EXPECT_EQ(SHR::favoriteSharersForItem(item), (Names{"SHRCopy", "SHRMail", "SHRTwitter"}));
    menu->selectRow(1, 0); // Twitter
    EXPECT_EQ(SHR::favoriteSharersForItem(item), (Names{"SHRTwitter", "SHRCopy", "SHRMail"}));
    // Only the two menu choices count: the refusing delegate was set on the sheet, not on the
    // menu.
    EXPECT_EQ(sharesDone(), 2);
}

TEST_F(ShareMenuTest, MenuListsSortedSectionsAndUnknownNamesGetNoRow) {
    SHRShareMenu* menu = SHRShareMenu::menuForItem(SHRItem::text("t"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->tableData().size(), 2u);
    // The file lists Mail before Copy, so this order can only come from sorting. Section 0 holds
    // the actions and section 1 the services.
    EXPECT_EQ(names(menu->tableData()[0]), (Names{"SHRCopy", "SHRMail"})) << "sorted by name";
    EXPECT_EQ(names(menu->tableData()[1]), (Names{"SHRTwitter"}));
}

TEST_F(ShareMenuTest, HiddenSharersStayHiddenAcrossReloads) {
    // Stores a login, so that the check below can see it disappear when the service is switched
    // off.
    SHR::setAuthValue("me", "username", "SHRTwitter");
    SHRShareMenu* menu = SHRShareMenu::menuForItem(SHRItem::text("t"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->rightButtonTitle(), "Edit");
    menu->edit();
    EXPECT_EQ(menu->rightButtonTitle(), "Done");
    // While editing, choosing a row flips its switch and shares nothing. The rows stay in place,
    // which is why row 0 of section 0 is still Copy on the second call.
    menu->selectRow(1, 0); // Twitter off
    menu->selectRow(0, 0); // Copy off...
    menu->selectRow(0, 0); // ...and on again
    EXPECT_EQ(names(menu->tableData()[1]), (Names{"SHRTwitter"})) << "still listed while editing";
    EXPECT_FALSE(SHR::getAuthValueForKey("username", "SHRTwitter")) << "switching a service off logs it out";
    menu->save();
    EXPECT_TRUE(menu->tableData()[1].empty());
    EXPECT_EQ(names(menu->tableData()[0]), (Names{"SHRCopy", "SHRMail"}));
    // Only the name left switched off is stored; Copy, switched off and on again, must not be in
    // the list.
    EXPECT_EQ(Defaults::standard().object(SHR::kExcludedKey),
              PropertyValue(PropertyValue::Array{"SHRTwitter"}));

    SHRShareMenu* again = SHRShareMenu::menuForItem(SHRItem::text("t"));
    EXPECT_TRUE(again->tableData()[1].empty()) << "still hidden in a new menu";

    // Writing the setting directly tests how stored shapes are read. rebuildTableData() is needed
    // each time for the existing menu to take up the change.
    Defaults::standard().set(SHR::kExcludedKey,
                             PropertyValue(PropertyValue::Dictionary{{"SHRMail", PropertyValue(true)}}));
    again->rebuildTableData();
    EXPECT_EQ(names(again->tableData()[0]), (Names{"SHRCopy"})) << "a dictionary's keys are the hidden names";
    // A bare string naming a listed sharer hides nothing, and Mail returns as well, so the names
    // from the earlier dictionary are not kept.
    Defaults::standard().set(SHR::kExcludedKey, PropertyValue("SHRCopy"));
    again->rebuildTableData();
    EXPECT_EQ(names(again->tableData()[0]), (Names{"SHRCopy", "SHRMail"})) << "any other shape hides nothing";
}

TEST_F(ShareMenuTest, ChosenSharerSharesOnlyOnceTheMenuHasGone) {
    SHRShareMenu* menu = SHRShareMenu::menuForItem(SHRItem::text("t"));
    ASSERT_NE(menu, nullptr);
    // Holds the menu through its own dismissal, since the checks after it still read from it.
    RefPtr<SHRShareMenu> keep(menu);
    menu->setPresented(true);
    host->shown.emplace_back(menu);
    // Shown for real, so the presenter dismisses it; the fake host reports it gone at once.
    SHR::currentHelper()->presentVC(menu);
    // Row 1 of the actions is Email. The host dismisses at once, so by the time this returns the
    // menu has disappeared, handed over the waiting sharer and cleared limboSharer(); only the
    // finish is still queued.
    menu->selectRow(0, 1);
    EXPECT_FALSE(menu->isPresented());
    EXPECT_EQ(menu->limboSharer(), nullptr);
    EXPECT_EQ(sharesDone(), 1);

    menu->setShareDelegate(RefPtr<Answering>::make(false).get());
    // No sharer is waiting at this point, so a further disappearance must not send the earlier
    // share again.
    menu->viewDidDisappear();
    menu->selectRow(0, 0);
    EXPECT_EQ(sharesDone(), 1) << "a delegate answering no keeps no sharer";
}

// The rows are drawn by the cell class the configuration names, browsing and editing alike; once nothing is
// registered under that name the kit draws its own.
TEST_F(ShareMenuTest, RowsAreDrawnByTheConfiguredCellClass) {
    // SetUp has already created the shared configuration, so it is purged before the one naming a
    // cell class takes its place.
    SHRConfiguration::purgeSharedInstance();
    SHRConfiguration::sharedInstanceWithConfigurator(RefPtr<CellConfigurator>::make(list, true).get());
    SHRShareMenuCell::registerSubclass(
        "WKLInkedCell", [] { return RefPtr<SHRShareMenuCell>(RefPtr<InkedCell>::make().get()); });
    using Drawn = std::vector<std::pair<std::string, std::optional<vlColor3B>>>;
    const Drawn inked{{"Copy", kCellInk}, {"Email", kCellInk}, {"Twitter", kCellInk}};
    SHRShareMenu* menu = SHRShareMenu::menuForItem(SHRItem::text("t"));
    ASSERT_NE(menu->table(), nullptr);
    EXPECT_EQ(drawnRows(*menu), inked);
    // Editing changes the accessory from a disclosure mark to a switch, but the rows must still
    // come from the registered class.
    menu->edit();
    EXPECT_EQ(drawnRows(*menu), inked);
    EXPECT_EQ(menu->table()->sections()[0].rows[0].accessory, ShareTableRow::Accessory::Switch);

    // The configuration still names the class, but the name no longer leads to a factory. A new
    // menu is made so that its rows are drawn after the change.
    SHRShareMenuCell::unregisterSubclasses();
    SHRShareMenu* own = SHRShareMenu::menuForItem(SHRItem::text("t"));
    ASSERT_NE(own->table(), nullptr);
    EXPECT_EQ(drawnRows(*own),
              (Drawn{{"Copy", std::nullopt}, {"Email", std::nullopt}, {"Twitter", std::nullopt}}));
    EXPECT_EQ(own->table()->sections()[0].rows[0].accessory, ShareTableRow::Accessory::Disclosure);
}

} // namespace
