#include "sharing/screens/SHRShareMenu.h"

#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayerColor.h"
#include "platform/Defaults.h"
#include "sharing/SHR.h"
#include "sharing/SHRConfiguration.h"
#include "sharing/SHRHelpers.h"
#include "sharing/SHRItem.h"
#include "sharing/screens/SHRActionSheet.h"
#include "sharing/screens/ShareScreenSize.h"

#include <algorithm>
#include <cctype>

namespace {

std::string folded(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

} // namespace

SHRShareMenu* SHRShareMenu::menuForItem(SHRItem* item, SHRShareItemDelegate* delegate) {
    auto* menu = newAutoreleased<SHRShareMenu>();
    menu->setTitle(SHRLocalizedText("Share"));
    menu->_shareDelegate = delegate;
    menu->setUpBarButtons();
    menu->setItem(item);
    return menu;
}

void SHRShareMenu::setItem(SHRItem* item) {
    _item = item;
    rebuildTableData();
}

std::vector<SHRShareMenu::Row> SHRShareMenu::section(const std::string& key) const {
    std::vector<Row> rows;
    const platform::PropertyValue listed = SHR::sharersDictionary()[key];
    if (const platform::PropertyValue::Array* names = listed.array())
        for (const platform::PropertyValue& name : *names) {
            const std::string className = name.toString();
            if (!SHRSharerRegistry::canShareItem(className, _item.get()))
                continue;
            const SHRSharerClass* sharerClass = SHRSharerRegistry::sharerClass(className);
            rows.push_back({className, sharerClass->sharerTitle ? sharerClass->sharerTitle() : className});
        }
    if (SHRConfiguration::setting("shareMenuAlphabeticalOrder").toBool())
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return folded(a.name) < folded(b.name); });
    return rows;
}

bool SHRShareMenu::isExcluded(const std::string& className) const {
    return std::find(_exclusions.begin(), _exclusions.end(), className) != _exclusions.end();
}

void SHRShareMenu::rebuildTableData() {
    _tableData = {section(kActions), section(kServices)};
    _exclusions = SHR::excludedSharers();
    // While editing every row shows, each with its switch.
    if (!_editing)
        for (std::vector<Row>& rows : _tableData)
            std::erase_if(rows, [this](const Row& row) { return isExcluded(row.className); });
    layOut();
}

void SHRShareMenu::setUpBarButtons() {
    const WeakRef<SHRShareMenu> self(this);
    setLeftBarButton(SHRBarButton{SHRLocalizedText("Cancel"), [self] {
                                      if (SHRShareMenu* menu = self.get())
                                          menu->cancel();
                                  }});
    setRightBarButton(SHRBarButton{SHRLocalizedText(rightButtonTitle()),
                                   [self] {
                                       if (SHRShareMenu* menu = self.get())
                                           menu->isEditing() ? menu->save() : menu->edit();
                                   },
                                   true, _editing});
}

void SHRShareMenu::edit() {
    _editing = true;
    rebuildTableData();
    setUpBarButtons();
}

void SHRShareMenu::save() {
    platform::PropertyValue::Array stored;
    for (const std::string& className : _exclusions)
        stored.emplace_back(className);
    platform::Defaults::standard().set(SHR::kExcludedKey, platform::PropertyValue(std::move(stored)));
    _editing = false;
    rebuildTableData();
    setUpBarButtons();
}

void SHRShareMenu::cancel() {
    if (isPresented())
        SHR::currentHelper()->hideCurrentViewController();
}

void SHRShareMenu::selectRow(std::size_t sectionIndex, std::size_t rowIndex) {
    if (sectionIndex >= _tableData.size() || rowIndex >= _tableData[sectionIndex].size())
        return;
    const Row row = _tableData[sectionIndex][rowIndex];
    if (_editing) {
        if (isExcluded(row.className)) {
            std::erase(_exclusions, row.className);
        } else {
            _exclusions.push_back(row.className);
            SHR::logoutOfService(row.className);
        }
        layOut();
        return;
    }
    bool approved = false;
    RefPtr<SHRSharer> sharer = SHRStartSharer(row.className, _item.get(), _shareDelegate.get(), &approved);
    if (!sharer)
        return;
    if (approved)
        _limboSharer = sharer;
    if (isPresented())
        SHR::currentHelper()->hideCurrentViewController();
    else
        viewDidDisappear();
}

void SHRShareMenu::viewDidDisappear() {
    RefPtr<SHRSharer> sharer = std::move(_limboSharer);
    _limboSharer = nullptr;
    if (sharer)
        sharer->share();
}

void SHRShareMenu::layOut() {
    removeAllChildren();
    const CGSize window = sharePageSize();
    setContentSize(window);
    addChild(VLLayerColor::layerWithColor(vlColor4B{214, 221, 232, 255}, window.width, window.height), -1);
    const auto text = [this](const std::string& string, float size, CGPoint at, vlColor3B color) {
        if (VLLabelTTF* label = VLLabelTTF::labelWithString(string, "DejaVu Sans:bold", size)) {
            label->setAnchorPoint(CGPoint{0, 0.5f});
            label->setPosition(at);
            label->setColor(color);
            addChild(label);
        }
    };
    float y = window.height - 18;
    static constexpr const char* kHeaders[] = {"Actions", "Services"};
    for (std::size_t s = 0; s < _tableData.size(); ++s) {
        if (_tableData[s].empty())
            continue;
        text(SHRLocalizedText(kHeaders[s]), 12, CGPoint{20, y}, vlColor3B{70, 80, 100});
        y -= 22;
        for (const Row& row : _tableData[s]) {
            VLLayerColor* cell =
                VLLayerColor::layerWithColor(vlColor4B{255, 255, 255, 255}, window.width - 40, 26);
            if (cell) {
                cell->setPosition(CGPoint{20, y - 13});
                addChild(cell);
            }
            text(row.name, 13, CGPoint{30, y}, vlColor3B{20, 20, 30});
            if (_editing)
                text(isExcluded(row.className) ? "OFF" : "ON", 11, CGPoint{window.width - 70, y},
                     isExcluded(row.className) ? vlColor3B{150, 150, 150} : vlColor3B{40, 150, 60});
            else
                text(">", 13, CGPoint{window.width - 40, y}, vlColor3B{150, 150, 160});
            y -= 28;
        }
        y -= 8;
    }
}
