#pragma once

#include "sharing/core/SHRViewController.h"
#include "sharing/screens/SHRSharerRegistry.h"

#include <functional>
#include <string>
#include <vector>

class SHRItem;
class ShareSheet;

// The quick share sheet: the item's favourite sharers as buttons rising from the bottom, "More..." for
// the full share menu when configured, and "Cancel" last.
class SHRActionSheet : public SHRViewController {
public:
    // Makes an instance of a subclass an application registered under a class name.
    using SubclassMaker = std::function<RefPtr<SHRActionSheet>()>;

    // A sheet of the class the configuration names ("SHRActionSheetSubclass"): the kit's own when the name
    // is its own or nothing was registered under it.
    [[nodiscard]] static SHRActionSheet* actionSheetForItem(SHRItem* item);
    static void registerSubclass(const std::string& className, SubclassMaker maker);
    static void unregisterSubclasses();

    std::string className() const override { return "SHRActionSheet"; }
    bool showsNavigationBar() const override { return false; }
    // The buttons' texts, top to bottom.
    const std::vector<std::string>& buttonTitles() const { return _buttonTitles; }
    // Sharer class names, in button order.
    const std::vector<std::string>& sharers() const { return _sharers; }
    bool hasMoreButton() const { return _moreButton; }
    int cancelButtonIndex() const { return static_cast<int>(_buttonTitles.size()) - 1; }

    SHRShareItemDelegate* shareDelegate() const { return _shareDelegate.get(); }
    void setShareDelegate(SHRShareItemDelegate* delegate) { _shareDelegate = delegate; }
    SHRItem* item() const { return _item.get(); }

    // Over the game on its own, without a navigation bar.
    void show();
    ShareSheet* sheet() const { return _sheet.get(); }
    bool controlEvent(bool pressed, int button) override;

    // A sharer's button shares the item, More opens the share menu, anything else does nothing; then the
    // sheet goes.
    void dismissWithClickedButtonIndex(int index, bool animated);

private:
    void layOut();

    RefPtr<SHRItem> _item;
    RefPtr<SHRShareItemDelegate> _shareDelegate;
    std::vector<std::string> _sharers;
    std::vector<std::string> _buttonTitles;
    bool _moreButton = false;
    RefPtr<ShareSheet> _sheet;
};

// Makes the sharer of that class and loads the item into it (so the sharer goes first among the item's
// favourites, whatever the delegate answers), then asks the delegate whether the share may go ahead, into
// `approved`. Null when the class is unknown.
RefPtr<SHRSharer> SHRStartSharer(const std::string& className, SHRItem* item, SHRShareItemDelegate* delegate,
                                 bool* approved = nullptr);
