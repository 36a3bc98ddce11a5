/*
 * Groups the tests of one category and keeps the category's lock, gold prize and trophy, which is
 * the lowest medal among its tests. initDefaultForCategory reads the lock mark and the trophy from
 * the save data, then creates the tests, which load their own times. updateTrophy works from the
 * tests in memory and reports the change, and save stores the result; unlock and lock write their
 * mark at once.
 */
#include "career/LicenseBundle.h"

#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/StoredValue.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <mutex>

namespace {

// The card, name and prize tables share the category as index, from 0 for Class C to 3 for Class
// S, and must keep the same order.
constexpr const char* kCards[LicenseBundle::kCategoryCount] = {"large_C_card.png", "large_B_card.png",
                                                               "large_A_card.png", "large_S_card.png"};
constexpr const char* kNames[LicenseBundle::kCategoryCount] = {"Class C", "Class B", "Class A", "Class S"};
constexpr int kLicenceGoldPrizes[LicenseBundle::kCategoryCount] = {300, 800, 1200, 1500};

bool isLicenceCategory(int category) {
    return category >= 0 && category < LicenseBundle::kCategoryCount;
}

} // namespace

std::string LicenseBundle::cardFrameNameForCategory(int category) {
    return isLicenceCategory(category) ? kCards[category] : "";
}

std::string LicenseBundle::nameForCategory(int category) {
    return isLicenceCategory(category) ? platform::Localization::localized(kNames[category]) : "";
}

int LicenseBundle::licenseEquivalentTo(int rozaClass) {
    // Indexed by the class bit minus one: only single bits have a category.
    constexpr int kCategories[8] = {0, 1, -1, 2, -1, -1, -1, 3};
    // Keeps 0 and masks above 8 off the table. Class 4 reads entry 3 and gives category 2; class 6
    // combines two bits and gives -1.
    if (rozaClass < 1 || rozaClass > 8)
        return -1;
    return kCategories[rozaClass - 1];
}

int LicenseBundle::rozaClassEquivalentTo(int category) {
    // The inverse of licenseEquivalentTo: category 3 gives 8, and 8 gives 3 back. The 0 for an
    // unknown category has no bit set, so it matches no class mask.
    return isLicenceCategory(category) ? 1 << category : 0;
}

std::string LicenseBundle::nameForClass(int rozaClass) {
    // A class without a category passes on as -1, which nameForCategory turns into the empty text.
    return nameForCategory(licenseEquivalentTo(rozaClass));
}

std::string LicenseBundle::trophyKey(int category) {
    // Saved trophies are found by this exact text, "dog2boy" for category 2, so changing it would
    // lose them.
    return "dog" + std::to_string(category) + "boy";
}

std::string LicenseBundle::unlockKey(int category) {
    // Category 2 gives "chatons6", and the mark stored there must be the number 2 to open it.
    return "chatons" + std::to_string(3 * category);
}

LicenseBundle::LicenseBundle() = default;
LicenseBundle::~LicenseBundle() = default;

bool LicenseBundle::initDefaultForCategory(int category) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mCardImageName = cardFrameNameForCategory(category);
    mLicenseCategory = category;
    mBundleLicenses.clear();
    // Leaves before the prize table is indexed or any save data is read.
    if (!isLicenceCategory(category)) {
        mBundleGoldPrize = 0;
        mIsLocked = true;
        mCurrentTrophy = 0;
        return true;
    }
    mBundleGoldPrize = kLicenceGoldPrizes[category];
    // Category 0 starts open and its mark is not read, so closing it with lock() lasts only until
    // the bundle is initialised again.
    mIsLocked = category != 0;
    if (mIsLocked) {
        // Only a whole number equal to the category opens it: anything else stored there reads as locked.
        const platform::PropertyValue mark = CloudUserDefaults::objectForKey(unlockKey(category));
        if (mark.type() == platform::PropertyValue::Type::Integer && mark.toInteger() == category)
            mIsLocked = false;
        else if (!mark.isNull())
            platform::Log::warning(
                "save data: \"%s\" holds %s, not the category %d; the category stays locked",
                CloudUserDefaults::mirroredKey(unlockKey(category)).c_str(),
                StoredValue::describe(mark).c_str(), category);
    }
    // A trophy outside the scale would let updateTrophy pay the prize again and again.
    mCurrentTrophy = static_cast<int>(
        StoredValue::integerInRange(CloudUserDefaults::objectForKey(trophyKey(category)),
                                    CloudUserDefaults::mirroredKey(trophyKey(category)), 0, 3));
    // Goes through addLicenseEvent so that each test also gets its reference back to this bundle,
    // which isFirstOfBundle needs.
    for (const RefPtr<License>& license : License::createBundleForCategory(category))
        addLicenseEvent(license.get());
    return true;
}

void LicenseBundle::addLicenseEvent(License* license) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // A test listed twice would trap getNextLicenseFrom, which finds the first copy each time and
    // would lead back to the tests after it.
    if (!license ||
        std::find(mBundleLicenses.begin(), mBundleLicenses.end(), license) != mBundleLicenses.end())
        return;
    mBundleLicenses.emplace_back(license);
    license->setBundle(this);
}

License* LicenseBundle::getNextLicenseFrom(const License* license) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const auto it = std::find(mBundleLicenses.begin(), mBundleLicenses.end(), license);
    // A test that is not in the bundle and the last test both give null. The end is checked first
    // because stepping past it is undefined.
    if (it == mBundleLicenses.end() || it + 1 == mBundleLicenses.end())
        return nullptr;
    return (it + 1)->get();
}

License* LicenseBundle::getBeforeLicenseFrom(const License* license) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const auto it = std::find(mBundleLicenses.begin(), mBundleLicenses.end(), license);
    if (it == mBundleLicenses.end() || it == mBundleLicenses.begin())
        return nullptr;
    return (it - 1)->get();
}

bool LicenseBundle::isCompleted() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // An empty list counts as completed, so a bundle for a category outside 0-3 answers true
    // although it is locked.
    return std::all_of(mBundleLicenses.begin(), mBundleLicenses.end(),
                       [](const RefPtr<License>& license) { return license->getTrophy() > 0; });
}

int LicenseBundle::updateTrophy() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    int lowest = 3;
    for (const RefPtr<License>& license : mBundleLicenses)
        lowest = std::min(lowest, license->getTrophy());
    // Taken before the trophy is overwritten. With trophy 1 and medals 3, 2, 2, 3, 2 the lowest is
    // 2 and the step 1; a second call gives 0, so a gain is reported once. The step is negative if
    // medals were lost.
    const int step = lowest - mCurrentTrophy;
    mCurrentTrophy = lowest;
    return step;
}

void LicenseBundle::save() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Stores the trophy as updateTrophy last left it, without working it out again, so new medals
    // need that call first.
    CloudUserDefaults::setInteger(mCurrentTrophy, trophyKey(mLicenseCategory));
    for (const RefPtr<License>& license : mBundleLicenses)
        license->save();
}

void LicenseBundle::unlock() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mIsLocked = false;
    CloudUserDefaults::setInteger(mLicenseCategory, unlockKey(mLicenseCategory));
}

void LicenseBundle::lock() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mIsLocked = true;
    // Removed rather than overwritten: a missing mark reads as locked without a word, while
    // another value would log a warning at each start.
    CloudUserDefaults::removeObjectForKey(unlockKey(mLicenseCategory));
    CloudUserDefaults::synchronize();
}

void LicenseBundle::resetAll() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    for (const RefPtr<License>& license : mBundleLicenses)
        license->lockForDebug();
    // With the times gone the lowest medal is 0, so updateTrophy will count up from there again.
    // The category's own lock is not touched.
    mCurrentTrophy = 0;
    save();
}

void LicenseBundle::unlockAll() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Opens the category and its tests but leaves the trophy alone, so the next updateTrophy
    // reports the medals given here as a gain.
    unlock();
    for (const RefPtr<License>& license : mBundleLicenses) {
        license->unlockForDebug();
        license->save();
    }
}

bool LicenseBundle::isLocked() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mIsLocked;
}

int LicenseBundle::currentTrophy() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mCurrentTrophy;
}
