/*
 * Looks up objects and properties by name and hands out pointers into the group's own containers,
 * or null.
 */
#include "engine/nodes/VLTMXObjectGroup.h"

const VLTMXObjectGroup::Object* VLTMXObjectGroup::objectNamed(std::string_view name) const {
    for (const Object& object : _objects) {
        auto found = object.find("name");
        // The type is checked first, so a "name" that is not a string is passed over.
        if (found != object.end() && found->second.type() == platform::PropertyValue::Type::String &&
            *found->second.string() == name)
            return &object;
    }
    return nullptr;
}

const platform::PropertyValue* VLTMXObjectGroup::propertyNamed(std::string_view name) const {
    auto found = _properties.find(name);
    return found != _properties.end() ? &found->second : nullptr;
}
