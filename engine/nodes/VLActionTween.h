#pragma once

#include "engine/core/time/VLActionInterval.h"

#include <string>

// What a tween can set by name, for objects beyond the nodes' own float properties.
class VLKeyValueCoding {
public:
    // False when the object has no float property of that name.
    virtual bool setFloatValueForKey(const std::string& key, float value) = 0;

protected:
    ~VLKeyValueCoding() = default;
};

// Runs any float property of its target, named by key, from one value to another. Nodes answer "scale",
// "scaleX", "scaleY", "rotation", "rotationX", "rotationY", "skewX", "skewY", "vertexZ", "positionX",
// "positionY", "opacity" (colour nodes) and "percentage" (progress timers); other objects answer through
// VLKeyValueCoding. A key the target does not have is logged once at start and then ignored.
class VLActionTween : public VLActionInterval {
public:
    VLActionTween(float duration, std::string key, float from, float to)
        : VLActionInterval(duration), _key(std::move(key)), _from(from), _to(to) {}
    [[nodiscard]] static VLActionTween* actionWithDuration(float duration, const std::string& key, float from,
                                                           float to);

    const std::string& key() const { return _key; }
    float from() const { return _from; }
    float to() const { return _to; }

    // Carries the key and both values.
    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;
    VLActionTween* reverse() const override;

    // Sets the named property; false when the object has none of that name.
    static bool setValue(Ref* object, const std::string& key, float value);

private:
    std::string _key;
    float _from;
    float _to;
    float _delta = 0;
    bool _known = false;
};
