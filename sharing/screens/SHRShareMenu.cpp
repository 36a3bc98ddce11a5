/*
 * Builds the list of sharers that can take an item and starts the one picked. menuForItem makes
 * the menu and hands it the item; rebuildTableData then gathers the rows of both sections, drops
 * the excluded ones unless editing, and has layOut pass them to the table. A row picked while
 * browsing leaves its sharer in _limboSharer until the menu has gone, and viewDidDisappear starts
 * it from there. A row picked while editing changes _exclusions in memory, which save writes to
 * the defaults.
 */
#include "sharing/screens/SHRShareMenu.h"

#include "engine/nodes/VLLayerColor.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/core/SHRItem.h"
#include "sharing/screens/SHRActionSheet.h"
#include "sharing/screens/ShareScreenSize.h"
#include "sharing/screens/ShareStyle.h"
#include "sharing/screens/ShareTable.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

std::string folded(const std::string& text) {
    std::string lower = text;
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char of a UTF-8 name can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

std::map<std::string, SHRShareMenu::SubclassMaker>& menuSubclassMakers() {
    // Built on the first call, so a class may be registered even from another file's static
    // initialiser.
    static std::map<std::string, SHRShareMenu::SubclassMaker> makers;
    return makers;
}

} // namespace

void SHRShareMenu::registerSubclass(const std::string& className, SubclassMaker maker) {
    menuSubclassMakers()[className] = std::move(maker);
}

void SHRShareMenu::unregisterSubclasses() {
    menuSubclassMakers().clear();
}

SHRShareMenu* SHRShareMenu::menuForItem(SHRItem* item, SHRShareItemDelegate* delegate) {
    const std::string name = SHRConfiguration::setting("SHRShareMenuSubclass").toString();
    RefPtr<SHRShareMenu> made;
    if (!name.empty() && name != "SHRShareMenu") {
        const auto found = menuSubclassMakers().find(name);
        made = found != menuSubclassMakers().end() ? found->second() : nullptr;
        // Reached both when nothing is registered under the name and when the maker returned null.
        if (!made)
            platform::Log::warning("sharing: no share menu class %s; the kit's own is used", name.c_str());
    }
    if (!made)
        made = RefPtr<SHRShareMenu>::make();
    // The factory's answer is autoreleased, whichever class made it.
    SHRShareMenu* menu = made.get();
    // This retain is the one autorelease gives back later; without it the menu would go when
    // `made` leaves scope.
    menu->retain();
    menu->autorelease();
    menu->setTitle(SHRLocalizedText("Share"));
    menu->_shareDelegate = delegate;
    menu->setUpBarButtons();
    // Comes last because it builds the rows and, on a new menu, the table itself.
    menu->setItem(item);
    return menu;
}

void SHRShareMenu::setItem(SHRItem* item) {
    _item = item;
    rebuildTableData();
}

std::vector<SHRShareMenu::Row> SHRShareMenu::section(const std::string& key) const {
    std::vector<Row> rows;
    // A key that holds no array gives an empty section.
    const platform::PropertyValue listed = SHR::sharersDictionary()[key];
    if (const platform::PropertyValue::Array* names = listed.array())
        for (const platform::PropertyValue& name : *names) {
            const std::string className = name.toString();
            if (!SHRSharerRegistry::canShareItem(className, _item.get()))
                continue;
            // Used without a null check: canShareItem has to have turned down a name that has no
            // registered class.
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
    // Replaces _exclusions with the stored list, so switches flipped but not yet saved are lost on
    // any rebuild.
    _exclusions = SHR::excludedSharers();
    // While editing every row shows, each with its switch.
    if (!_editing)
        for (std::vector<Row>& rows : _tableData)
            std::erase_if(rows, [this](const Row& row) { return isExcluded(row.className); });
    layOut();
}

void SHRShareMenu::setUpBarButtons() {
    // The handlers hold the menu weakly: the menu keeps its buttons, and a strong reference back
    // would keep it alive for good.
    const WeakRef<SHRShareMenu> self(this);
    setLeftBarButton(SHRBarButton{SHRLocalizedText("Cancel"), [self] {
                                      if (SHRShareMenu* menu = self.get())
                                          menu->cancel();
                                  }});
    // The title and the last argument are fixed when the button is made, so edit and save call
    // this again after changing _editing.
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
    // Has to come before rebuildTableData, which loads _exclusions afresh and would discard the
    // edits.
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
    // A copy, so the row stays valid if _tableData is rebuilt while the sharer is being started.
    const Row row = _tableData[sectionIndex][rowIndex];
    if (_editing) {
        if (isExcluded(row.className)) {
            std::erase(_exclusions, row.className);
        } else {
            _exclusions.push_back(row.className);
            // The logout takes effect at once, not at save, and switching the row on again does
            // not undo it.
            SHR::logoutOfService(row.className);
        }
        layOut();
        return;
    }
    bool approved = false;
    RefPtr<SHRSharer> sharer = SHRStartSharer(row.className, _item.get(), _shareDelegate.get(), &approved);
    if (!sharer)
        return;
    // Without approval the menu still closes, but no sharer is left for viewDidDisappear to start.
    if (approved)
        _limboSharer = sharer;
    if (isPresented())
        SHR::currentHelper()->hideCurrentViewController();
    else
        viewDidDisappear();
}

void SHRShareMenu::viewDidDisappear() {
    // The member is emptied before share() runs, so a second call finds nothing to start, while
    // the local reference keeps the sharer alive through the call.
    RefPtr<SHRSharer> sharer = std::move(_limboSharer);
    _limboSharer = nullptr;
    if (sharer)
        sharer->share();
}

bool SHRShareMenu::controlEvent(bool pressed, int button) {
    return _table && _table->controlEvent(pressed, button);
}

bool SHRShareMenu::handleEvent(const SDL_Event& event) {
    return _table && _table->handleEvent(event);
}

void SHRShareMenu::layOut() {
    // The page, background and table are made once; later calls just refill the sections.
    if (!_table) {
        const CGSize page = sharePageSize();
        setContentSize(page);
        vlColor4B background = ShareStyle::background();
        if (const std::optional<vlColor4B> configured =
                ShareStyle::colorFromString(SHRConfiguration::setting("formBackgroundColor").toString()))
            background = *configured;
        addChild(VLLayerColor::layerWithColor(background, page.width, page.height), -1);
        _table = ShareTable::tableWithSize(page);
        if (!_table)
            return;
        addChild(_table.get());
        const WeakRef<SHRShareMenu> self(this);
        _table->setSelectHandler([self](ShareTable::IndexPath path) {
            if (SHRShareMenu* menu = self.get())
                menu->selectRow(path.section, path.row);
        });
    }
    if (!_cell)
        _cell = SHRShareMenuCell::cellOfConfiguredClass();
    // A header only over a section that has rows.
    static constexpr const char* kHeaders[] = {"Actions", "Services"};
    std::vector<ShareTableSection> sections;
    for (std::size_t s = 0; s < _tableData.size(); ++s) {
        ShareTableSection section;
        if (!_tableData[s].empty())
            section.header = SHRLocalizedText(kHeaders[s]);
        for (const Row& row : _tableData[s])
            section.rows.push_back(_cell->row(row.name, _editing, !isExcluded(row.className)));
        // An empty section is added too, so the table's section numbers match the indexes of
        // _tableData: with no actions, a tap on the first service still arrives as section 1, row
        // 0.
        sections.push_back(std::move(section));
    }
    _table->setSections(std::move(sections));
}
