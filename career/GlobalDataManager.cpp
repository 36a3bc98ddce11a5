/*
 * Loads the profile's career into memory, hands out its parts and writes them back at the save
 * points. The first sharedInstance call publishes the manager and runs loadData, whose steps build
 * on one another: pilots need the league, and event bundles need the event information. Archived
 * stores are checked as they are read, and what cannot be used is kept aside before a later save
 * replaces it. Saving runs the other way, through storeArchive into the defaults, and only the
 * closing synchronise of a save point reports on the file.
 */
#include "career/GlobalDataManager.h"

#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "career/BestTimesDictionary.h"
#include "career/CloudUserDefaults.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/EventManager.h"
#include "career/League.h"
#include "career/LicenseBundle.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotNpc.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/StoredValue.h"
#include "career/StoryRecord.h"
#include "platform/core/Defaults.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/Log.h"

#include <optional>

using platform::PropertyValue;

namespace {

// The one process-wide reference to the manager, guarded by the career lock.
RefPtr<GlobalDataManager>& shared() {
    // Built on the first call, so it does not depend on the order in which the statics of other
    // files are set up.
    static RefPtr<GlobalDataManager> instance;
    return instance;
}

// Empty until the story sets a factory, which loadStoryData tests for. It is held apart from the
// manager, so it survives destroy and serves the next load too.
GlobalDataManager::StoryRecordFactory& storyRecordFactory() {
    static GlobalDataManager::StoryRecordFactory factory;
    return factory;
}

// Stores the archive of `root` under `key` through `write`; an archive that cannot be made writes nothing.
template <class Write>
bool storeArchive(const PropertyValue& root, const std::string& key, Write write) {
    std::string error;
    // On failure the write callback is not run, so the value stored earlier under the key stays.
    const std::optional<PropertyValue::Data> bytes = platform::KeyedArchiver::archive(root, &error);
    if (!bytes) {
        platform::Log::error("GlobalDataManager: \"%s\" not saved: %s", key.c_str(), error.c_str());
        return false;
    }
    write(*bytes);
    return true;
}

// The dictionary archived in `stored` (under defaults key `key`): none when nothing is stored, and none, with
// the value kept aside, when what is stored is no archive of a dictionary.
std::optional<PropertyValue::Dictionary> storedDictionary(const PropertyValue& stored,
                                                          const std::string& key) {
    PropertyValue root = StoredValue::unarchive(stored, key);
    if (root.isNull())
        return std::nullopt;
    PropertyValue::Dictionary* dictionary = root.dictionary();
    if (!dictionary) {
        // The archive was readable but its root has another type. The next save will write over
        // this key, so the old value is copied away first.
        StoredValue::keepAside(key, stored, "the archive holds " + StoredValue::describe(root));
        return std::nullopt;
    }
    // The pointer leads into the local root, so the contents are moved out before root goes away.
    return std::move(*dictionary);
}

// The entries a loader leaves out: how many, and the first for the log line.
struct Damage {
    int count = 0;
    std::string first;
    void note(std::string what) {
        // Only the first call sees 0 here: after three calls the count is 3 and the text is still
        // that of the first entry.
        if (count++ == 0)
            first = std::move(what);
    }
};

// The way to storage for the archives mirrored by CloudUserDefaults. The key is the short one
// without the profile; ghostSave instead builds the full key and writes to the plain defaults.
bool storeMirrored(const PropertyValue& root, const char* key) {
    return storeArchive(
        root, key, [key](PropertyValue::Data bytes) { CloudUserDefaults::setObject(std::move(bytes), key); });
}

} // namespace

// The factory is consulted only while the story is loaded, so one set after the manager is made
// takes effect at the next loadStoryData.
void GlobalDataManager::setStoryRecordFactory(StoryRecordFactory factory) {
    std::lock_guard lock(careerLock());
    storyRecordFactory() = std::move(factory);
}

std::recursive_mutex& GlobalDataManager::careerLock() {
    // It must be recursive because the holds nest: save takes it, then saveCareer, then
    // bestTimeSave, all on one thread.
    static std::recursive_mutex lock;
    return lock;
}

GlobalDataManager* GlobalDataManager::sharedInstance() {
    std::lock_guard lock(careerLock());
    if (!shared()) {
        // The assignment must come before loadData: a sharedInstance call made while loading would
        // otherwise still find no manager and start another load, without end. Such a nested call
        // gets the manager with only the earlier steps done.
        shared() = RefPtr<GlobalDataManager>::make();
        shared()->loadData();
    }
    return shared().get();
}

GlobalDataManager* GlobalDataManager::existingInstance() {
    std::lock_guard lock(careerLock());
    return shared().get();
}

void GlobalDataManager::destroy() {
    RefPtr<GlobalDataManager> old;
    {
        std::lock_guard lock(careerLock());
        ProfileSettings::destroy();
        // The shared reference is emptied before the manager is released, so existingInstance
        // answers null to anything that asks during the teardown.
        old = std::move(shared());
        // The career data dies under the lock, so no other thread is inside it meanwhile.
        old.reset();
    }
}

GlobalDataManager::GlobalDataManager() = default;
// Defined here because the header only declares the classes its RefPtr members point to, and
// releasing them needs the full types.
GlobalDataManager::~GlobalDataManager() = default;

void GlobalDataManager::loadData() {
    std::lock_guard lock(careerLock());
    ProfileSettings::sharedInstance()->load();
    WKLSounds::sharedInstance()->load();
    // The league comes before the pilots, since addPilot drops a pilot without a word when its
    // league is missing, and before the events, which look for their opponents in it.
    createLeagues();
    loadPilotNpcData();
    loadPlayerData();
    loadLicense();
    loadEvent();
    loadStoryData();
    loadBestTimes();
    loadTrainingGhosts();
}

void GlobalDataManager::createLeagues() {
    std::lock_guard lock(careerLock());
    const RefPtr<League> league = RefPtr<League>::make();
    if (league->initWithCategory(kLeagueCategory, kLeagueClassMask))
        mLeagues[League::keyForCategory(kLeagueCategory)] = league;
}

void GlobalDataManager::loadPilotNpcData() {
    std::lock_guard lock(careerLock());
    for (int id = 0; id < Pilot::kPilotCount; ++id) {
        const RefPtr<PilotNpc> pilot = RefPtr<PilotNpc>::make();
        if (pilot->initWithPilotID(id))
            addPilot(pilot.get(), kLeagueCategory);
    }
}

void GlobalDataManager::loadPlayerData() {
    std::lock_guard lock(careerLock());
    const RefPtr<PilotPlayer> player = RefPtr<PilotPlayer>::make();
    // A player that fails to initialise is not installed, so pilotPlayer can be null and the save
    // points test for it.
    if (!player->init())
        return;
    // League information that came with the stored player is kept; the default is only for a
    // player without any.
    if (!player->getLeagueInfo(kLeagueCategory)) {
        const RefPtr<PilotLeagueInfo> info = RefPtr<PilotLeagueInfo>::make();
        if (info->initWithRoza(-1, 0))
            player->addLeagueInfo(info.get(), kLeagueCategory);
    }
    player->setCurrentLeague(kLeagueCategory);
    // Installed last, so until the set-up is complete pilotPlayer does not return this player.
    mPilotPlayer = player;
}

void GlobalDataManager::loadLicense() {
    std::lock_guard lock(careerLock());
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
        const RefPtr<LicenseBundle> bundle = RefPtr<LicenseBundle>::make();
        // A bundle that fails to initialise gets no entry, and getLicenseForCategory then answers
        // null for its category.
        if (bundle->initDefaultForCategory(category))
            mLicenseBundle[std::to_string(category)] = bundle;
    }
}

void GlobalDataManager::loadEvent() {
    std::lock_guard lock(careerLock());
    // This has to come before the bundles: events built first would read their progress from a
    // dictionary not yet filled.
    loadEventInfos();
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
        const RefPtr<EventBundle> bundle = RefPtr<EventBundle>::make();
        if (bundle->initDefaultForCategory(category))
            mEventBundle[std::to_string(category)] = bundle;
    }
}

void GlobalDataManager::loadEventInfos() {
    std::lock_guard lock(careerLock());
    // Cleared up front, so that the early return leaves an empty dictionary and not the entries of
    // a previous load.
    mEventInfos.clear();
    // The full key only names the copy kept aside; the lookup below takes the short key.
    const std::string key = CloudUserDefaults::mirroredKey(kEventInfosKey);
    const PropertyValue stored = CloudUserDefaults::objectForKey(kEventInfosKey);
    std::optional<PropertyValue::Dictionary> infos = storedDictionary(stored, key);
    if (!infos)
        return;
    // An entry an event cannot read is left out, so that no later save writes it back over the copy.
    Damage damage;
    for (int id = 0; id < Event::kEventCount; ++id)
        for (const std::string& entry : {Event::bestPosKey(id), Event::lockKey(id), Event::bestTimeKey(id)}) {
            const auto it = infos->find(entry);
            // A missing entry is not damage; only one that is present and unreadable is counted.
            if (it == infos->end() || Event::isReadableInfo(it->second))
                continue;
            // The description has to be made before the erase, which ends the life of the value it
            // reads.
            damage.note("\"" + entry + "\" holds " + StoredValue::describe(it->second));
            infos->erase(it);
        }
    // Entries of no event are kept as they were stored: the reader hands out only what the archiver writes.
    if (damage.count > 0)
        StoredValue::keepAside(
            key, stored, std::to_string(damage.count) + " entries cannot be read, first " + damage.first);
    mEventInfos = std::move(*infos);
}

void GlobalDataManager::loadBestTimes() {
    std::lock_guard lock(careerLock());
    mBestTimes = StoredValue::unarchiveObject<BestTimesDictionary>(
        CloudUserDefaults::objectForKey(kBestTimesKey), CloudUserDefaults::mirroredKey(kBestTimesKey));
    if (!mBestTimes)
        mBestTimes = RefPtr<BestTimesDictionary>::make();
}

void GlobalDataManager::loadStoryData() {
    std::lock_guard lock(careerLock());
    // Dropped before the factory is tested, so that without a factory no record is held and
    // saveStoryData leaves the stored one untouched.
    mStoryCoord = nullptr;
    const StoryRecordFactory& factory = storyRecordFactory();
    if (!factory)
        return;
    mStoryCoord =
        StoredValue::unarchiveObject<StoryRecord>(CloudUserDefaults::objectForKey(StoryRecord::kStoreKey),
                                                  CloudUserDefaults::mirroredKey(StoryRecord::kStoreKey));
    if (!mStoryCoord)
        mStoryCoord = factory();
}

void GlobalDataManager::loadTrainingGhosts() {
    std::lock_guard lock(careerLock());
    mTrainingGhosts.clear();
    const std::string key = GlobalSettings::keyForCurrentProfile(kTrainingGhostsKey);
    // The untouched original: the loop below moves ghosts out of the unpacked dictionary, yet
    // keepAside must still get everything that was stored.
    const PropertyValue stored = platform::Defaults::standard().object(key);
    std::optional<PropertyValue::Dictionary> categories = storedDictionary(stored, key);
    if (!categories)
        return;
    Damage damage;
    for (auto& [categoryKey, level] : *categories) {
        PropertyValue::Dictionary* tracks = level.dictionary();
        // A bad category is dropped whole and counts as one entry however many ghosts it holds,
        // while inside a good category each bad ghost counts by itself.
        if (!StoredValue::isLevelKey(categoryKey, 'l') || !tracks) {
            damage.note("\"" + categoryKey + "\" holds " + StoredValue::describe(level));
            continue;
        }
        PropertyValue::Dictionary kept;
        for (auto& [trackKey, ghost] : *tracks) {
            if (!StoredValue::isLevelKey(trackKey, 't') || !ghost.data()) {
                damage.note("\"" + categoryKey + "\" \"" + trackKey + "\" holds " +
                            StoredValue::describe(ghost));
                continue;
            }
            kept.emplace(trackKey, std::move(ghost));
        }
        // A category whose ghosts were all left out still gets its empty level, in which
        // trainingGhostFor finds nothing.
        mTrainingGhosts.emplace(categoryKey, std::move(kept));
    }
    // What was left out is kept beside the defaults file before the next ghostSave writes the store anew.
    if (damage.count > 0)
        StoredValue::keepAside(
            key, stored, std::to_string(damage.count) + " entries are not ghosts, first " + damage.first);
}

// ---- Save points

bool GlobalDataManager::save() {
    std::lock_guard lock(careerLock());
    WKLSounds::sharedInstance()->save();
    GlobalSettings::sharedInstance()->save();
    ProfileSettings::sharedInstance()->save();
    bool saved = saveStoryData();
    // The call stands before the && so that it runs even when an earlier step failed. Written the
    // other way round, a story that cannot be archived would keep the career and the ghosts from
    // being saved.
    saved = saveCareer() && saved;
    saved = ghostSave() && saved;
    // Synchronise also runs after a failed archive, so the parts that could be stored still reach
    // the file; the answer is then false all the same.
    return CloudUserDefaults::synchronize() && saved;
}

bool GlobalDataManager::endgameSave() {
    std::lock_guard lock(careerLock());
    const bool saved = saveCareer();
    return CloudUserDefaults::synchronize() && saved;
}

bool GlobalDataManager::saveCareer() {
    std::lock_guard lock(careerLock());
    if (mPilotPlayer)
        mPilotPlayer->save();
    for (const auto& [category, bundle] : mLicenseBundle)
        bundle->save();
    for (const auto& [category, bundle] : mEventBundle)
        bundle->save();
    // Computed from this manager's own bundles, without a lookup of the shared one. With 3 of 12
    // events won it stores 25.
    CloudUserDefaults::setFloat(EventManager::progressPercent(*this), kProgressKey);
    // The player and the bundles report nothing, so the result speaks only for the two archives.
    bool saved = bestTimeSave();
    saved = eventInfosSave() && saved;
    return saved;
}

bool GlobalDataManager::midgameSave() {
    std::lock_guard lock(careerLock());
    ingameSave();
    return bestTimeSave();
}

void GlobalDataManager::ingameSave() {
    std::lock_guard lock(careerLock());
    if (mPilotPlayer)
        mPilotPlayer->saveCurrency();
}

bool GlobalDataManager::saveStoryData() {
    std::lock_guard lock(careerLock());
    // Having no record counts as success, so a game without a story can still answer true from
    // save.
    return !mStoryCoord || storeMirrored(PropertyValue(mStoryCoord.get()), StoryRecord::kStoreKey);
}

bool GlobalDataManager::bestTimeSave() {
    std::lock_guard lock(careerLock());
    return !mBestTimes || storeMirrored(PropertyValue(mBestTimes.get()), kBestTimesKey);
}

bool GlobalDataManager::eventInfosSave() {
    std::lock_guard lock(careerLock());
    return storeMirrored(PropertyValue(mEventInfos), kEventInfosKey);
}

bool GlobalDataManager::ghostSave() {
    std::lock_guard lock(careerLock());
    // The key is worked out at each save and follows the profile current at that moment, so the
    // ghosts in memory must belong to that profile.
    const std::string key = GlobalSettings::keyForCurrentProfile(kTrainingGhostsKey);
    // The key may be captured by reference because storeArchive runs the callback before it
    // returns.
    return storeArchive(PropertyValue(mTrainingGhosts), key, [&key](PropertyValue::Data bytes) {
        platform::Defaults::standard().set(key, std::move(bytes));
    });
}

bool GlobalDataManager::reset() {
    std::lock_guard lock(careerLock());
    ProfileSettings::sharedInstance()->reset();
    if (mPilotPlayer)
        mPilotPlayer->reset();
    // An empty record rather than none: the full save then writes it, so the old times do not come back
    // with the next rebuild.
    mBestTimes = RefPtr<BestTimesDictionary>::make();
    // An empty store is enough here, since ghostSave writes the dictionary even when it holds
    // nothing and so replaces the old ghosts.
    mTrainingGhosts.clear();
    return save();
}

// ---- Training ghosts

PropertyValue GlobalDataManager::trainingGhostFor(int trackType, int licenseCategory) const {
    std::lock_guard lock(careerLock());
    // Two lookups, category first: track 7 in category 2 is found under "l2", then "t7". A miss at
    // either level gives null.
    const auto category = mTrainingGhosts.find(StoredValue::levelKey('l', licenseCategory));
    if (category == mTrainingGhosts.end())
        return {};
    const PropertyValue::Dictionary* tracks = category->second.dictionary();
    if (!tracks)
        return {};
    const auto ghost = tracks->find(StoredValue::levelKey('t', trackType));
    return ghost == tracks->end() ? PropertyValue() : ghost->second;
}

void GlobalDataManager::saveTrainingGhostFor(int trackType, int licenseCategory, PropertyValue::Data ghost) {
    std::lock_guard lock(careerLock());
    // The subscript creates a missing category as a value that is no dictionary yet, which is why
    // the next step turns it into one before the ghost goes in.
    PropertyValue& level = mTrainingGhosts[StoredValue::levelKey('l', licenseCategory)];
    if (!level.dictionary())
        level = PropertyValue::Dictionary();
    level.dictionary()->insert_or_assign(StoredValue::levelKey('t', trackType),
                                         PropertyValue(std::move(ghost)));
}

// As in the getters below, the lock covers only the lookup. The pointer adds no reference, so it
// is good only while the manager keeps the object.
PilotPlayer* GlobalDataManager::pilotPlayer() const {
    std::lock_guard lock(careerLock());
    return mPilotPlayer.get();
}

BestTimesDictionary* GlobalDataManager::bestTimesDic() const {
    std::lock_guard lock(careerLock());
    return mBestTimes.get();
}

StoryRecord* GlobalDataManager::storyCoordinator() const {
    std::lock_guard lock(careerLock());
    return mStoryCoord.get();
}

League* GlobalDataManager::getLeague(int category) const {
    std::lock_guard lock(careerLock());
    const auto it = mLeagues.find(League::keyForCategory(category));
    return it == mLeagues.end() ? nullptr : it->second.get();
}

LicenseBundle* GlobalDataManager::getLicenseForCategory(int category) const {
    std::lock_guard lock(careerLock());
    const auto it = mLicenseBundle.find(std::to_string(category));
    return it == mLicenseBundle.end() ? nullptr : it->second.get();
}

EventBundle* GlobalDataManager::getEventForCategory(int category) const {
    std::lock_guard lock(careerLock());
    const auto it = mEventBundle.find(std::to_string(category));
    return it == mEventBundle.end() ? nullptr : it->second.get();
}

// No lock is taken, since it would be released before the caller could use the reference.
// loadEventInfos refills this same dictionary, so iterators and pointers to single entries do not
// outlast a reload.
PropertyValue::Dictionary& GlobalDataManager::eventInfoDic() {
    return mEventInfos;
}

void GlobalDataManager::addPilot(Pilot* pilot, int leagueCategory) {
    std::lock_guard lock(careerLock());
    if (League* league = getLeague(leagueCategory))
        league->addPilot(pilot);
}
