#pragma once

#include "platform/core/RefPtr.h"
#include "sharing/screens/SHRSharer.h"

#include <functional>
#include <optional>
#include <string>

// The sharer classes the share screens can offer, by class name: how to make one and the class's own
// answers. The services register theirs at start-up; a name nobody registered offers nothing.
struct SHRSharerClass {
    std::function<RefPtr<SHRSharer>()> make;
    std::function<bool()> canShare;
    std::function<bool(const SHRItem*)> canShareItem;
    std::function<std::string()> sharerTitle;
};

class SHRSharerRegistry {
public:
    static void registerSharer(const std::string& className, SHRSharerClass sharerClass);
    // Registers the sharer class T under its id, its answers asked of a fresh instance.
    template <class T>
    static void registerClass() {
        const RefPtr<T> probe = RefPtr<T>::make();
        registerSharer(probe->sharerId(),
                       {[] { return RefPtr<SHRSharer>(RefPtr<T>::make()); },
                        [] { return RefPtr<T>::make()->canShare(); },
                        [](const SHRItem* item) { return RefPtr<T>::make()->canShareItem(item); },
                        [] { return RefPtr<T>::make()->sharerTitle(); }});
    }
    // Null for a name nobody registered.
    static const SHRSharerClass* sharerClass(const std::string& className);
    // Whether the class is registered, can share at all and can share `item`.
    static bool canShareItem(const std::string& className, const SHRItem* item);
    // Logs out of the class's service as a new sharer of it does; false for a name nobody registered. The
    // presenter's `SHR::logoutOfService` comes here once a class is registered.
    static bool logout(const std::string& className);
    // Forgets every class, for tests.
    static void unregisterAll();
};

// Asked before a share starts; the answer decides whether it goes ahead. A delegate that has no opinion
// answers nothing and the share goes ahead.
class SHRShareItemDelegate : public Ref {
public:
    virtual std::optional<bool> aboutToShareItem(SHRItem* item, SHRSharer* sharer) = 0;
};
