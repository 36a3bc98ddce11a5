/*
 * Builds the quick share sheet and carries out the button chosen on it. `actionSheetForItem` picks
 * the class, fills the button titles and sharer names in matching order and lays the sheet out; a
 * press comes back through the callback into `dismissWithClickedButtonIndex`, which uses the index
 * to find the sharer. `SHRStartSharer` then loads the item and asks the delegate, leaving the
 * actual share to its caller.
 */
#include "sharing/screens/SHRActionSheet.h"

#include "platform/core/Log.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/core/SHRItem.h"
#include "sharing/screens/SHRShareMenu.h"
#include "sharing/screens/ShareScreenSize.h"
#include "sharing/screens/ShareSheet.h"

#include <map>

RefPtr<SHRSharer> SHRStartSharer(const std::string& className, SHRItem* item, SHRShareItemDelegate* delegate,
                                 bool* approved) {
    const SHRSharerClass* sharerClass = SHRSharerRegistry::sharerClass(className);
    // Set before the early returns, so a caller that gets null also reads "not approved".
    if (approved)
        *approved = false;
    if (!sharerClass)
        return nullptr;
    RefPtr<SHRSharer> sharer = sharerClass->make();
    if (!sharer)
        return nullptr;
    sharer->loadItem(item);
    const std::optional<bool> answer =
        delegate ? delegate->aboutToShareItem(item, sharer.get()) : std::nullopt;
    // No delegate, or a delegate without an answer, counts as consent. A refused sharer is still
    // returned, so callers must check `approved` before sharing.
    if (approved)
        *approved = answer.value_or(true);
    return sharer;
}

namespace {

std::map<std::string, SHRActionSheet::SubclassMaker>& sheetSubclassMakers() {
    // Created on first use, so a subclass can be registered even while other static objects are
    // being set up.
    static std::map<std::string, SHRActionSheet::SubclassMaker> makers;
    return makers;
}

} // namespace

void SHRActionSheet::registerSubclass(const std::string& className, SubclassMaker maker) {
    sheetSubclassMakers()[className] = std::move(maker);
}

void SHRActionSheet::unregisterSubclasses() {
    sheetSubclassMakers().clear();
}

SHRActionSheet* SHRActionSheet::actionSheetForItem(SHRItem* item) {
    const std::string name = SHRConfiguration::setting("SHRActionSheetSubclass").toString();
    RefPtr<SHRActionSheet> made;
    if (!name.empty() && name != "SHRActionSheet") {
        const auto found = sheetSubclassMakers().find(name);
        // A maker that returns null is treated like an unknown name and falls back to the kit's
        // own sheet.
        made = found != sheetSubclassMakers().end() ? found->second() : nullptr;
        if (!made)
            platform::Log::warning("sharing: no action sheet class %s; the kit's own is used", name.c_str());
    }
    if (!made)
        made = RefPtr<SHRActionSheet>::make();
    // The factory's answer is autoreleased, whichever class made it.
    SHRActionSheet* sheet = made.get();
    // `made` gives up its reference on return; this extra one keeps the sheet alive until the
    // autorelease takes effect, so a caller who wants it longer must retain it.
    sheet->retain();
    sheet->autorelease();
    sheet->setTitle(SHRLocalizedText("Share"));
    sheet->_item = item;
    for (const std::string& className : SHR::favoriteSharersForItem(item)) {
        if (!SHRSharerRegistry::canShareItem(className, item))
            continue;
        const SHRSharerClass* sharerClass = SHRSharerRegistry::sharerClass(className);
        sheet->_buttonTitles.push_back(sharerClass->sharerTitle ? sharerClass->sharerTitle() : className);
        // Title and class name are added together, so a button's index is also its sharer's index.
        // With three sharers, "More..." is 3 and "Cancel" 4; without "More...", "Cancel" is 3.
        sheet->_sharers.push_back(className);
    }
    sheet->_moreButton = SHRConfiguration::setting("showActionSheetMoreButton").toBool();
    if (sheet->_moreButton)
        sheet->_buttonTitles.push_back(SHRLocalizedText("More..."));
    sheet->_buttonTitles.push_back(SHRLocalizedText("Cancel"));
    sheet->layOut();
    return sheet;
}

void SHRActionSheet::dismissWithClickedButtonIndex(int index, bool animated) {
    // Kept alive through the share: a sharer may present a screen that replaces this one.
    RefPtr<SHRActionSheet> self(this);
    const auto sharerCount = static_cast<int>(_sharers.size());
    if (index >= 0 && index < sharerCount) {
        bool approved = false;
        RefPtr<SHRSharer> sharer = SHRStartSharer(_sharers[static_cast<std::size_t>(index)], _item.get(),
                                                  _shareDelegate.get(), &approved);
        if (sharer && approved)
            sharer->share();
    } else if (index == sharerCount && _moreButton) {
        SHR::currentHelper()->showViewController(
            SHRShareMenu::menuForItem(_item.get(), _shareDelegate.get()));
        // Returns before the hide below, which names no controller and is meant for this sheet,
        // not the menu just shown.
        return;
    }
    // The share may already have replaced this sheet, in which case there is nothing of its own
    // left to hide.
    if (isPresented())
        SHR::currentHelper()->hideCurrentViewControllerAnimated(animated);
}

void SHRActionSheet::show() {
    SHR::currentHelper()->showStandaloneViewController(this);
}

bool SHRActionSheet::controlEvent(bool pressed, int button) {
    return _sheet && _sheet->controlEvent(pressed, button);
}

void SHRActionSheet::layOut() {
    // Clears the previous layout so that a repeated call does not stack a second sheet on the
    // first.
    removeAllChildren();
    setContentSize(shareScreenSize());
    // This object owns `_sheet`, which holds the callback; a strong reference in it would form a
    // cycle and keep both alive.
    const WeakRef<SHRActionSheet> self(this);
    _sheet = ShareSheet::sheetWithTitle(title(), _buttonTitles, [self](int index) {
        if (SHRActionSheet* sheet = self.get())
            sheet->dismissWithClickedButtonIndex(index, true);
    });
    if (_sheet)
        addChild(_sheet.get());
}
