/*
 * Turns the player's completed licence categories into the arcade's boat list. completedCategories
 * gathers them as a mask, openClasses turns that into class bits, and listFor puts the boats of
 * those classes first and the rest, locked, after them.
 */
#include "menus/modes/RozaInfo.h"

#include "career/GlobalDataManager.h"
#include "career/LicenseBundle.h"
#include "career/RozaStats.h"

namespace {
constexpr int kCategories = 4;
} // namespace

int RozaInfo::classesOfCategories(int completedCategories) {
    int classes = 0;
    for (int category = 0; category < kCategories; ++category)
        if (completedCategories & (1 << category))
            classes |= LicenseBundle::rozaClassEquivalentTo(category);
    return classes;
}

int RozaInfo::openClasses(int completedCategories) {
    const int classes = classesOfCategories(completedCategories);
    // With nothing completed the mask would be 0 and no boat could be raced, so bit 1 stands in.
    // listFor(0) then lists that class unlocked and the other classes locked.
    return classes != 0 ? classes : 1;
}

int RozaInfo::completedCategories() {
    int completed = 0;
    GlobalDataManager* data = GlobalDataManager::sharedInstance();
    for (int category = 0; category < kCategories; ++category)
        if (const LicenseBundle* bundle = data->getLicenseForCategory(category);
            bundle && bundle->isCompleted())
            completed |= 1 << category;
    return completed;
}

std::vector<RozaInfo> RozaInfo::listFor(int completedCategories) {
    const int open = openClasses(completedCategories);
    std::vector<RozaInfo> list;
    for (const int type : RozaStats::RozaOrderForMenu(open))
        list.emplace_back(type, false);
    // Class C counts as open while nothing is completed: it is not listed a second time, locked.
    for (int category = 0; category < kCategories; ++category) {
        const int rozaClass = LicenseBundle::rozaClassEquivalentTo(category);
        // The classes tested here are the ones already listed as open, so skipping them keeps a
        // boat from appearing twice.
        if ((open & rozaClass) == 0)
            for (const int type : RozaStats::RozaOrderForMenu(rozaClass))
                list.emplace_back(type, true);
    }
    return list;
}

int RozaInfo::indexOf(const std::vector<RozaInfo>& list, int rozaType) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].rozaType() == rozaType)
            return static_cast<int>(i);
    return -1;
}
