#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"
#include "sharing/screens/ShareTable.h"

#include <functional>
#include <string>

// How the share menu draws one sharer's row: its name with a disclosure mark, or a switch while the menu is
// edited. An application that draws its rows otherwise registers its subclass under the class name its
// configuration gives ("SHRShareMenuCellSubclass").
class SHRShareMenuCell : public Ref {
public:
    using SubclassMaker = std::function<RefPtr<SHRShareMenuCell>()>;

    // A cell of the configured class: the kit's own when the name is the platform's plain cell or nothing
    // was registered under it.
    [[nodiscard]] static RefPtr<SHRShareMenuCell> cellOfConfiguredClass();
    static void registerSubclass(const std::string& className, SubclassMaker maker);
    static void unregisterSubclasses();

    std::string reuseIdentifier() const { return "Cell"; }
    // The row for a sharer named `text`; `on` is its switch (not excluded), shown only while editing.
    virtual ShareTableRow row(const std::string& text, bool editing, bool on) const;
};
