#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <string>
#include <vector>

class License;

// One licence category 0-3 ("Class C" to "Class S"): its five tests in order, its card, its gold prize, its
// lock and its trophy, the lowest medal of its tests. A category also stands for a boat class (the bits 1,
// 2, 4 and 8); the class operations convert between the two.
//
// Stored in the profile's save data: the trophy as the integer "dog%dboy" (%d the category, read back
// clamped to 0-3) and the unlock mark "chatons%d" (%d three times the category) holding the category
// itself, absent while the category is locked. Category 0 is always open.
//
// The mutating operations take the career lock (GlobalDataManager::careerLock).
class LicenseBundle : public Ref {
public:
    static constexpr int kCategoryCount = 4;

    // "large_C_card.png" ... "large_S_card.png" for 0-3; "" otherwise.
    static std::string cardFrameNameForCategory(int category);
    // The localised "Class C" ... "Class S" for 0-3; "" otherwise.
    static std::string nameForCategory(int category);
    // The category of a class bit: 1 -> 0, 2 -> 1, 4 -> 2, 8 -> 3; -1 for anything else (several bits too).
    static int licenseEquivalentTo(int rozaClass);
    // The class bit of a category 0-3; 0 otherwise.
    static int rozaClassEquivalentTo(int category);
    // nameForCategory of licenseEquivalentTo.
    static std::string nameForClass(int rozaClass);
    // The keys of a category's stored trophy and unlock mark.
    static std::string trophyKey(int category);
    static std::string unlockKey(int category);

    LicenseBundle();
    ~LicenseBundle() override;

    // Card, prize and lock of the category (1-3 open when their mark is stored), the stored trophy, then the
    // tests of the category. A category outside 0-3 gives a bundle without tests, card "" and prize 0.
    [[nodiscard]] bool initDefaultForCategory(int category);

    // Appends the test and makes this its bundle; nothing for null or a test already held.
    void addLicenseEvent(License* license);
    // The test after (before) the given one; null for the last (first) or a test not held.
    License* getNextLicenseFrom(const License* license) const;
    License* getBeforeLicenseFrom(const License* license) const;
    // Whether every test has a medal.
    bool isCompleted() const;
    // Takes the lowest medal of the tests (3 for none) as the trophy and returns new minus old.
    int updateTrophy();
    // Stores the trophy, then every test's best time.
    void save() const;
    // Opens the category and stores its mark.
    void unlock();
    // Closes the category, removes its mark and synchronises the store.
    void lock();
    // Debug menu: every test locked without a time, trophy 0; saved.
    void resetAll();
    // Debug menu: the category opens and every test gets at least the bronze time.
    void unlockAll();

    bool isLocked() const;
    int goldPrize() const { return mBundleGoldPrize; }
    int currentTrophy() const;
    int licenseCategory() const { return mLicenseCategory; }
    const std::vector<RefPtr<License>>& licenses() const { return mBundleLicenses; }
    const std::string& cardImage() const { return mCardImageName; }

private:
    bool mIsLocked = true;
    int mBundleGoldPrize = 0;
    int mCurrentTrophy = 0;
    int mLicenseCategory = 0;
    std::vector<RefPtr<License>> mBundleLicenses;
    std::string mCardImageName;
};
