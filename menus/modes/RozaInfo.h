#pragma once

#include <vector>

// One entry of the arcade set-up's boat list: a boat type and whether the player may race it.
class RozaInfo {
public:
    constexpr RozaInfo(int rozaType, bool locked) : mRozaType(rozaType), mIsLocked(locked) {}

    constexpr int rozaType() const { return mRozaType; }
    constexpr bool isLocked() const { return mIsLocked; }

    constexpr bool operator==(const RozaInfo&) const = default;

    // The class bits (1, 2, 4, 8) of the completed licence categories in the mask of categories (bit c for
    // category c).
    static int classesOfCategories(int completedCategories);
    // The classes open to race: those of the completed categories, or class C alone when none is.
    static int openClasses(int completedCategories);
    // The categories whose licence bundle the player has completed, as a mask (bit c for category c).
    static int completedCategories();
    // The boats of the open classes (in class order C, B, A, S), then those of the other classes, locked,
    // in the same order; every boat type once.
    static std::vector<RozaInfo> listFor(int completedCategories);
    // The position of the boat type in the list; -1 when it is not there.
    static int indexOf(const std::vector<RozaInfo>& list, int rozaType);

private:
    int mRozaType;
    bool mIsLocked;
};
