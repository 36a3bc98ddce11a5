#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <map>
#include <string>
#include <string_view>

class VLAnimation;

// The process-wide table of named animations. The game stores the animations it builds in code here; it
// can also be filled from animation property lists (versions 1 and 2), whose frames are looked up by name
// in the shared sprite-frame cache. Main thread only.
class VLAnimationCache : public Ref {
public:
    static VLAnimationCache* sharedAnimationCache();
    static void purgeSharedAnimationCache();

    VLAnimationCache();
    ~VLAnimationCache() override;

    void addAnimation(VLAnimation* animation, const std::string& name);
    void removeAnimationByName(const std::string& name);
    VLAnimation* animationByName(std::string_view name) const;

    // A file that cannot be read adds nothing (one log line names it).
    bool addAnimationsWithFile(const std::string& plist);
    // The sheets named under "properties" are loaded first. Readers store into the shared cache.
    void addAnimationsWithDictionary(const platform::PropertyValue& dictionary);
    // Frames the sprite-frame cache does not hold are left out; an animation none of whose frames is known
    // is not stored.
    void parseVersion1(const platform::PropertyValue& animations);
    // Frames the sprite-frame cache does not hold are left out; the animation is stored even without frames.
    void parseVersion2(const platform::PropertyValue& animations);

    std::string description() const override;
    std::size_t count() const { return _animations.size(); }

private:
    std::map<std::string, RefPtr<VLAnimation>, std::less<>> _animations;
};
