#include "sharing/screens/SHRActionSheet.h"

#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayerColor.h"
#include "sharing/SHR.h"
#include "sharing/SHRConfiguration.h"
#include "sharing/SHRHelpers.h"
#include "sharing/SHRItem.h"
#include "sharing/screens/SHRShareMenu.h"
#include "sharing/screens/ShareScreenSize.h"

namespace {

constexpr float kButtonHeight = 30;
constexpr float kButtonGap = 4;
constexpr float kButtonWidth = 260;

} // namespace

RefPtr<SHRSharer> SHRStartSharer(const std::string& className, SHRItem* item, SHRShareItemDelegate* delegate,
                                 bool* approved) {
    const SHRSharerClass* sharerClass = SHRSharerRegistry::sharerClass(className);
    if (approved)
        *approved = false;
    if (!sharerClass)
        return nullptr;
    RefPtr<SHRSharer> sharer = sharerClass->make();
    if (!sharer)
        return nullptr;
    sharer->setItem(item);
    const std::optional<bool> answer =
        delegate ? delegate->aboutToShareItem(item, sharer.get()) : std::nullopt;
    if (approved)
        *approved = answer.value_or(true);
    return sharer;
}

SHRActionSheet* SHRActionSheet::actionSheetForItem(SHRItem* item) {
    auto* sheet = newAutoreleased<SHRActionSheet>();
    sheet->setTitle(SHRLocalizedText("Share"));
    sheet->_item = item;
    for (const std::string& className : SHR::favoriteSharersForItem(item)) {
        if (!SHRSharerRegistry::canShareItem(className, item))
            continue;
        const SHRSharerClass* sharerClass = SHRSharerRegistry::sharerClass(className);
        sheet->_buttonTitles.push_back(sharerClass->sharerTitle ? sharerClass->sharerTitle() : className);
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
        return;
    }
    if (isPresented())
        SHR::currentHelper()->hideCurrentViewControllerAnimated(animated);
}

void SHRActionSheet::layOut() {
    removeAllChildren();
    const CGSize window = shareScreenSize();
    setContentSize(window);
    addChild(VLLayerColor::layerWithColor(vlColor4B{0, 0, 0, 110}, window.width, window.height), -1);
    // Buttons rise from the bottom: Cancel lowest, a gap above it, the rest stacked up to the title.
    const float left = std::round(window.width / 2 - kButtonWidth / 2);
    float y = kButtonGap * 2;
    for (std::size_t i = _buttonTitles.size(); i-- > 0;) {
        const bool cancel = i + 1 == _buttonTitles.size();
        VLLayerColor* box = VLLayerColor::layerWithColor(
            cancel ? vlColor4B{60, 60, 70, 240} : vlColor4B{225, 230, 240, 240}, kButtonWidth, kButtonHeight);
        box->setPosition(CGPoint{left, y});
        VLLabelTTF* label = VLLabelTTF::labelWithString(
            _buttonTitles[i], "DejaVu Sans:bold", 14, CGSize{kButtonWidth, kButtonHeight},
            kVLTextAlignmentCenter, kVLVerticalTextAlignmentCenter);
        if (label) {
            label->setAnchorPoint(CGPoint{0, 0});
            label->setColor(cancel ? vlColor3B{255, 255, 255} : vlColor3B{20, 40, 90});
            box->addChild(label);
        }
        addChild(box);
        y += kButtonHeight + kButtonGap + (cancel ? kButtonGap * 2 : 0);
    }
    if (VLLabelTTF* titleLabel = VLLabelTTF::labelWithString(title(), "DejaVu Sans", 12)) {
        titleLabel->setPosition(CGPoint{std::round(window.width / 2), y + 10});
        addChild(titleLabel);
    }
}
