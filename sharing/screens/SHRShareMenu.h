#pragma once

#include "sharing/core/SHRViewController.h"
#include "sharing/screens/SHRShareMenuCell.h"
#include "sharing/screens/SHRSharerRegistry.h"

#include <functional>
#include <string>
#include <vector>

class SHRItem;
class ShareTable;

// Every sharer that can take the item, in two sections ("Actions", then "Services"); in edit mode each row
// carries a switch, and the rows switched off stay hidden ("SHRExcluded") until switched on again.
class SHRShareMenu : public SHRViewController {
public:
    struct Row {
        std::string className;
        std::string name;
    };
    static constexpr const char* kActions = "actions";
    static constexpr const char* kServices = "services";

    // Makes an instance of a subclass an application registered under a class name.
    using SubclassMaker = std::function<RefPtr<SHRShareMenu>()>;

    // A menu of the class the configuration names ("SHRShareMenuSubclass"): the kit's own when the name is
    // its own or nothing was registered under it.
    [[nodiscard]] static SHRShareMenu* menuForItem(SHRItem* item, SHRShareItemDelegate* delegate = nullptr);
    static void registerSubclass(const std::string& className, SubclassMaker maker);
    static void unregisterSubclasses();

    std::string className() const override { return "SHRShareMenu"; }
    SHRItem* item() const { return _item.get(); }
    // Rebuilds the rows.
    void setItem(SHRItem* item);
    SHRShareItemDelegate* shareDelegate() const { return _shareDelegate.get(); }
    void setShareDelegate(SHRShareItemDelegate* delegate) { _shareDelegate = delegate; }

    // The sharers listed under `key` that can take the item (sorted by name when so configured).
    std::vector<Row> section(const std::string& key) const;
    void rebuildTableData();
    // [actions, services], the hidden rows left out unless editing.
    const std::vector<std::vector<Row>>& tableData() const { return _tableData; }
    const std::vector<std::string>& exclusions() const { return _exclusions; }
    bool isExcluded(const std::string& className) const;

    bool isEditing() const { return _editing; }
    // The right bar button's text: "Edit", or "Done" while editing.
    std::string rightButtonTitle() const { return _editing ? "Done" : "Edit"; }
    void edit();
    void save();
    void cancel();
    // Editing: flips the row's switch (off logs out of the service). Browsing: the sharer is kept and
    // shares once the menu has gone, when the delegate allows.
    void selectRow(std::size_t section, std::size_t row);
    SHRSharer* limboSharer() const { return _limboSharer.get(); }
    // The menu has gone: the chosen sharer starts.
    void viewDidDisappear() override;

    ShareTable* table() const { return _table.get(); }
    bool controlEvent(bool pressed, int button) override;
    bool handleEvent(const SDL_Event& event) override;

private:
    void layOut();
    void setUpBarButtons();

    RefPtr<SHRItem> _item;
    RefPtr<SHRShareItemDelegate> _shareDelegate;
    std::vector<std::vector<Row>> _tableData;
    std::vector<std::string> _exclusions;
    bool _editing = false;
    RefPtr<SHRSharer> _limboSharer;
    RefPtr<ShareTable> _table;
    // Draws the rows, of the class the configuration names.
    RefPtr<SHRShareMenuCell> _cell;
};
