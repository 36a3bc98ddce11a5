#pragma once

#include "platform/core/PropertyValue.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace platform {
class Defaults;
}

// The open device identifier: one identifier shared by every application of the project on this machine.
// Each application keeps its record in its defaults ("DeviceUID") and a redundant copy in one of 100 slot
// files ("slot-0" ... "slot-99", binary property lists written atomically) in one folder shared by all of
// them; the identifier with most votes among the slots is the device's. An application whose slot was lost
// writes it again, and one that has a slot does not take another.
class BK_DeviceUID {
public:
    static constexpr int kSlotCount = 100;
    static constexpr const char* kErrorDomain = "net.wakeloop.betakit.deviceuid";

    struct Error {
        int code = 0; // 0 retrieved, 1 opted out, 2 a slot disagrees with the local record
        std::string description;
        std::string domain = kErrorDomain;
    };

    // The component's: the shared folder "betakit-uid" of the data directory and the standard defaults.
    static BK_DeviceUID& shared();
    BK_DeviceUID(std::string slotFolder, platform::Defaults& defaults);

    // A reader that works the identifier out as usual but stores nothing (no slot, no defaults; an opt-out
    // changes nothing): for reports of what the component would send.
    void setReadOnly(bool readOnly);

    std::string value();
    // The identifier (40 zeros when opted out); the value is worked out once and then cached.
    std::string valueWithError(Error* error);
    void setOptOut(bool optOut);

    // The MD5 of a fresh UUID as 32 hex digits and a random 32-bit number as 8.
    static std::string _generateFreshDeviceUID();
    std::optional<platform::PropertyValue::Dictionary> _getDictFromPasteboard(int slot) const;
    bool _setDict(const platform::PropertyValue::Dictionary& record, int slot) const;
    std::string slotPath(int slot) const;
    static std::string slotName(int slot);

private:
    std::string compute(Error* error);

    const std::string _slotFolder;
    platform::Defaults& _defaults;
    std::mutex _mutex;
    std::optional<std::string> _cached;
    bool _readOnly = false;
};
