#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

class BestTimesDictionary;
class EventBundle;
class League;
class LicenseBundle;
class Pilot;
class PilotPlayer;
class StoryRecord;

// The save-data manager: the one owner of the current profile's career data, loaded in a fixed order when
// it is made, and kept until the shell rebuilds it (destroy, then sharedInstance) after a profile switch or
// a cloud download. It holds the player, the league of the computer-driven pilots, the licence and event
// bundles with the event-info dictionary in which the events keep their progress, and the best times.
//
// Threads: the main thread uses the career data, and so do the race's end-of-race queue and the completion
// of a ghost's archiving. All of them serialise on one recursive lock of the career data (careerLock),
// which lives for the whole process: every operation that changes career data takes it, and so do
// sharedInstance (which publishes the manager and loads it under the lock, so no thread sees it half
// loaded) and destroy. A thread other than the main thread holds the lock for as long as it uses what it
// reached through the manager, since the main thread may destroy the manager at any time.
//
// Saving: each save point writes its keys and, where it ends with one, the defaults' synchronise under the
// lock, so a synchronise from another thread never writes half a save point to disk. The file write is
// atomic: a save that cannot write keeps the previous file, logs why and answers false.
//
//     GlobalDataManager* manager = GlobalDataManager::sharedInstance();
//     manager->saveTrainingGhostFor(7, 2, ghost);   // the hero's ghost queue, after a training lap
//     manager->ghostSave();
//     if (!manager->save()) ...                      // nothing reached the disk; the old file stays
class GlobalDataManager : public Ref {
public:
    // The league of the computer-driven pilots: category 0, every class.
    static constexpr int kLeagueCategory = 0;
    static constexpr int kLeagueClassMask = 15;
    static constexpr const char* kBestTimesKey = "besttimes";
    static constexpr const char* kEventInfosKey = "newyearseve";
    static constexpr const char* kProgressKey = "prog";
    // A plain per-profile key: the ghosts never go to the cloud.
    static constexpr const char* kTrainingGhostsKey = "trainingghosts";

    // Makes a fresh story record; the story sets it at start-up. Without one the manager holds no record,
    // saves none and leaves whatever is stored under "StoryCoordinator" alone.
    using StoryRecordFactory = std::function<RefPtr<StoryRecord>()>;
    static void setStoryRecordFactory(StoryRecordFactory factory);

    // The lock of the career data; recursive, so that an operation may call another.
    static std::recursive_mutex& careerLock();

    // The manager, made and loaded on first use: published before loading, so that what loads can reach it.
    static GlobalDataManager* sharedInstance();
    // The manager when one is made; never makes one. For the shell's save, which has nothing to save before
    // the loading screen made the career.
    static GlobalDataManager* existingInstance();
    // Lets the profile settings and the manager go; the next sharedInstance loads everything anew.
    static void destroy();

    GlobalDataManager();
    ~GlobalDataManager() override;

    // The steps, in order: the profile settings and the sound volumes, the league, its pilots, the player,
    // the licence bundles, the event-info dictionary and the event bundles, the story record, the best
    // times, the training ghosts.
    void loadData();
    // League 0, mask 15, under its key.
    void createLeagues();
    // The computer-driven pilots 0 to 84 into league 0.
    void loadPilotNpcData();
    // The player, loaded; given league-0 information (boat -1 under class key 0) when it has none, and
    // league 0 current.
    void loadPlayerData();
    // The licence bundles of the categories 0-3, under "0".."3".
    void loadLicense();
    // The event-info dictionary, then the event bundles of the categories 0-3 under "0".."3": each event
    // reads its progress and finds its opponents in league 0 while it is built.
    void loadEvent();
    // "newyearseve", or an empty dictionary. An archive that cannot be read, or entries of the events that
    // are no finite numbers in range, are kept aside (see StoredValue); such entries are left out.
    void loadEventInfos();
    // "StoryCoordinator" when a story record can be made (see setStoryRecordFactory), or a fresh record; an
    // unreadable one is kept aside and starts afresh.
    void loadStoryData();
    // "besttimes", or an empty record (the unreadable kept aside, see StoredValue).
    void loadBestTimes();
    // The plain per-profile "trainingghosts", or an empty store. Entries of the wrong shape (a category
    // level that is no dictionary, keys other than "l%d" and "t%d", ghosts that are no data) are left out
    // and the stored value is kept aside; the well-formed entries load.
    void loadTrainingGhosts();

    // ---- Save points

    // The full save: the volumes, the global and profile settings, the story, the player, every licence
    // and event bundle, "prog", the best times, the event information and the ghosts, then the
    // synchronise. False when an archive or the file could not be written (logged; what was on disk stays).
    bool save();
    // After a career race: the player, the bundles, "prog", the best times and the event information, then
    // the synchronise.
    bool endgameSave();
    // Leaving a race from the pause menu: the currencies and the best times; no synchronise.
    bool midgameSave();
    // The end of each lap: the currencies; no synchronise.
    void ingameSave();
    // Each writes one archive when its object is held, and answers false only when the archive could not
    // be made (logged, the stored value left as it was).
    bool saveStoryData();
    bool bestTimeSave();
    bool eventInfosSave();
    bool ghostSave();
    // The debug menu's wipe: the profile settings and the player reset, an empty best-times record and no
    // ghosts, then the full save, so that the wiped record is what stays on disk.
    bool reset();

    // ---- Training ghosts, by licence category ("l%d") and track type ("t%d")

    // The stored ghost's data; null when there is none.
    platform::PropertyValue trainingGhostFor(int trackType, int licenseCategory) const;
    // Keeps the ghost in memory, replacing the pair's earlier one; ghostSave stores it.
    void saveTrainingGhostFor(int trackType, int licenseCategory, platform::PropertyValue::Data ghost);

    PilotPlayer* pilotPlayer() const;
    BestTimesDictionary* bestTimesDic() const;
    // The story's record; null when the story gave no factory.
    StoryRecord* storyCoordinator() const;
    // The league under the category's key; null when there is none (only league 0 exists).
    League* getLeague(int category) const;
    // Appends the pilot to the league of the category, when there is one.
    void addPilot(Pilot* pilot, int leagueCategory);
    // The bundles of a category 0-3; null for any other.
    LicenseBundle* getLicenseForCategory(int category) const;
    EventBundle* getEventForCategory(int category) const;
    // The events' progress entries; the caller holds the career lock while it uses them.
    platform::PropertyValue::Dictionary& eventInfoDic();

private:
    // What the full and the end-of-game saves share: the player, the bundles, "prog", the best times and
    // the event information.
    bool saveCareer();

    RefPtr<PilotPlayer> mPilotPlayer;
    platform::PropertyValue::Dictionary mEventInfos;
    std::map<std::string, RefPtr<LicenseBundle>, std::less<>> mLicenseBundle;
    std::map<std::string, RefPtr<EventBundle>, std::less<>> mEventBundle;
    std::map<std::string, RefPtr<League>, std::less<>> mLeagues;
    RefPtr<BestTimesDictionary> mBestTimes;
    // "l%d" -> "t%d" -> ghost data.
    platform::PropertyValue::Dictionary mTrainingGhosts;
    RefPtr<StoryRecord> mStoryCoord;
};
