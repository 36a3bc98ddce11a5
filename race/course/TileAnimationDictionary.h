#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <string>
#include <vector>

class TileAnimationInfo;

// Tile animations described by a property list of the bundle: a dictionary whose keys are start gids (as
// text) and whose values hold "endGID" (integer), "loop" (boolean) and "delay" (seconds). An entry whose
// key is not a whole number, or whose value is not a dictionary, is left out with a log line; missing
// values read as zero.
class TileAnimationDictionary : public Ref {
public:
    // Autoreleased; null when the file cannot be read as a dictionary (one log line naming it).
    [[nodiscard]] static TileAnimationDictionary* dictionaryFromPlist(const std::string& name);

    // `name` without its extension: the file read is NAME.plist.
    [[nodiscard]] bool initFromPlist(const std::string& name);
    // The entries of a property list already read; false unless its root is a dictionary.
    [[nodiscard]] bool initFromDictionary(const platform::PropertyValue& root, const std::string& name);

    // The first animation starting at the gid; null when there is none.
    TileAnimationInfo* getAnimationForGid(int gid) const;

    const std::vector<RefPtr<TileAnimationInfo>>& animations() const { return _animations; }

private:
    std::vector<RefPtr<TileAnimationInfo>> _animations;
};
