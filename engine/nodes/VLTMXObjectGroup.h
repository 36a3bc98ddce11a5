#pragma once
#include "engine/core/base/VLGeometry.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include <string>
#include <vector>

// One object group of a TMX map. Each object is a dictionary of its attributes and properties as strings,
// except "x" and "y", which are integers in pixels with y measured upward to the object's lower edge.
class VLTMXObjectGroup : public Ref {
public:
    using Object = platform::PropertyValue::Dictionary;

    // The first object, in file order, whose "name" is `name`; null if none.
    const Object* objectNamed(std::string_view name) const;
    const platform::PropertyValue* propertyNamed(std::string_view name) const;

    const std::string& groupName() const { return _groupName; }
    void setGroupName(std::string name) { _groupName = std::move(name); }
    // Pixels.
    CGPoint positionOffset() const { return _positionOffset; }
    void setPositionOffset(CGPoint offset) { _positionOffset = offset; }
    std::vector<Object>& objects() { return _objects; }
    const std::vector<Object>& objects() const { return _objects; }
    platform::PropertyValue::Dictionary& properties() { return _properties; }
    const platform::PropertyValue::Dictionary& properties() const { return _properties; }

private:
    std::string _groupName;
    CGPoint _positionOffset;
    std::vector<Object> _objects;
    platform::PropertyValue::Dictionary _properties;
};
