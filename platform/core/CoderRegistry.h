#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace platform {

class KeyedArchiver;
class KeyedUnarchiver;

// The classes keyed archives may contain, by name. Any Ref-derived class becomes archivable by registering
// an encoder (writes the object's keys) and a decoder (builds a fresh object from its keys) under a class
// name that is stored in the archive:
//
//     class VLArray : public Ref {
//     public:
//         void encodeWithCoder(platform::KeyedArchiver& coder) const;       // coder.encode("nsarray", ...)
//         static VLArray* initWithCoder(platform::KeyedUnarchiver& coder);  // autoreleased, or null
//     };
//     platform::CoderRegistry::add<VLArray>("VLArray");                    // once, at start-up
//
// The decoder may return an autoreleased raw pointer (the engine's factory convention) or a RefPtr; null
// means the keys did not make a valid object. Register explicitly from start-up code (or a test's set-up):
// static initialisers in static libraries are dropped by the linker when nothing else references them.
// Encoding looks up the object's dynamic type exactly; a subclass needs its own registration (it may reuse
// the parent's functions) so that it comes back as itself. Thread-safe.
class CoderRegistry {
public:
    using Encoder = std::function<void(const Ref& object, KeyedArchiver& coder)>;
    using Decoder = std::function<RefPtr<Ref>(KeyedUnarchiver& coder)>;

    struct Entry {
        std::string className;
        Encoder encode;
        Decoder decode;
    };

    // Registering a name or a type again replaces the earlier entry.
    static void add(const std::string& className, const std::type_info& type, Encoder encode, Decoder decode);

    // For classes with `void encodeWithCoder(KeyedArchiver&) const` and a static `initWithCoder`.
    template <class T>
    static void add(const std::string& className) {
        static_assert(std::is_base_of_v<Ref, T>, "only Ref-derived classes can be archived");
        add(
            className, typeid(T),
            [](const Ref& object, KeyedArchiver& coder) {
                static_cast<const T&>(object).encodeWithCoder(coder);
            },
            [](KeyedUnarchiver& coder) -> RefPtr<Ref> { return RefPtr<Ref>(T::initWithCoder(coder)); });
    }

    // Copies of the entries, or an entry with empty functions when nothing is registered.
    static Entry forType(const std::type_info& type);
    static Entry forName(const std::string& className);
    static void remove(const std::string& className);
};

} // namespace platform
