/*
 * Shows the sharing kit's screens one at a time and keeps its favourites, credentials and queue of
 * unsent shares. A show request made while a screen is up is parked as pending; the dismissal's
 * completion leads through viewWasDismissed and a short delay to showPendingView, which starts the
 * show again. Offline shares go from addToOfflineQueue into a file, flushOfflineQueue turns the
 * entries into jobs, and offlineJobEnded settles each one back on the main thread. The presenter,
 * the sharer list and two installed callbacks sit behind one mutex; the job maker must be
 * installed before a flush can replay anything.
 */
#include "sharing/core/SHR.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/NetworkReachability.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/PlistFile.h"
#include "sharing/core/Reachability.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRItem.h"
#include "sharing/core/SHRNavigationController.h"
#include "sharing/core/ZRKeychain.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <utility>

namespace {

using platform::Defaults;
using platform::Log;
using platform::PropertyValue;

// What outlives a single presenter. The mutex guards the four members below it and is not
// recursive, so it is held just long enough to copy or swap one of them, never while an installed
// callback runs or a file is read.
struct Shared {
    std::mutex mutex;
    RefPtr<SHR> helper;
    std::optional<PropertyValue::Dictionary> sharers;
    SHR::OfflineJobMaker offlineJobMaker;
    SHR::ServiceLogout serviceLogout;
};

constexpr const char* kOfflineQueueFolder = "SHR";
constexpr const char* kOfflineQueueFile = "SHROfflineQueue.plist";
// One replay at a time: the shares go out in the order they were made, and a stop can catch at most one
// of them between its request and its reply (the one share that may go twice).
constexpr int kOfflineJobsAtOnce = 1;

Shared& shared() {
    static Shared s;
    return s;
}

// Anything but an array gives no ids, and elements that are not strings are skipped: ["a", 3, "b"]
// gives "a" and "b". Callers can therefore pass a missing or malformed setting without checking
// it.
std::vector<std::string> idsOf(const PropertyValue& value) {
    std::vector<std::string> ids;
    if (const PropertyValue::Array* array = value.array()) {
        for (const PropertyValue& element : *array)
            if (const std::string* id = element.string())
                ids.push_back(*id);
    }
    return ids;
}

PropertyValue arrayOf(const std::vector<std::string>& ids) {
    PropertyValue::Array array;
    for (const std::string& id : ids)
        array.emplace_back(id);
    return array;
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Read only: the list is one of the bundle's files, which is never moved or rewritten.
std::optional<PropertyValue::Dictionary> readSharers(const std::string& path) {
    std::string bytes;
    // A file that cannot be read is passed over without a log line, because sharersDictionary
    // tries several places in turn; only a file that was read but does not parse is reported here.
    if (!platform::AtomicFile::read(path, bytes))
        return std::nullopt;
    std::string error;
    std::optional<PropertyValue::Dictionary> sharers = platform::PlistFile::parse(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &error, path);
    if (!sharers)
        Log::error("sharing: the sharer list %s cannot be read: %s", path.c_str(), error.c_str());
    return sharers;
}

// The queue as stored; false when the file is there but must not be written over (unreadable for its
// permissions, or damaged and stuck in place).
bool loadOfflineQueue(PropertyValue::Array& list) {
    list.clear();
    const platform::PlistFile::Result result =
        platform::PlistFile::load(SHR::offlineQueueListPath(), list, "sharing: the offline queue");
    // Every result other than Stuck lets the caller go on to change the list and write it back.
    return result.load != platform::PlistFile::Load::Stuck;
}

// The queue as stored, written back; an empty one leaves no file. Either way the change is on the disk
// when it returns.
bool storeOfflineQueue(const PropertyValue::Array& list) {
    const std::string path = SHR::offlineQueueListPath();
    std::string error;
    // Both branches are negated, so the block below is entered when the removal or the write has
    // failed.
    if (list.empty() ? !platform::AtomicFile::remove(path, &error)
                     : !platform::PlistFile::write(path, list, &error)) {
        Log::error("sharing: cannot write the offline queue %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Takes the entry off the queue, then its attachments: a stop between the two leaves files no entry names,
// never an entry without its files. The entries left, or none when it is not queued or the file cannot be
// written.
std::optional<std::size_t> removeOfflineEntry(const PropertyValue& entry) {
    PropertyValue::Array list;
    if (!loadOfflineQueue(list))
        return std::nullopt;
    // Entries are compared by value, as they carry no id. Of two equal entries the older one goes
    // and the other stays, so a share queued twice needs two calls to leave the file.
    const auto found = std::find(list.begin(), list.end(), entry);
    if (found == list.end())
        return std::nullopt;
    list.erase(found);
    if (!storeOfflineQueue(list))
        return std::nullopt;
    SHRItem::removeAttachmentsOf(entry["item"]);
    return list.size();
}

// The offline replay's watch of the network (main thread). Made after the platform's reachability and
// notification centre, so that it goes before them as the process ends.
struct OfflineReplayWatch {
    RefPtr<Reachability> reachability;
    platform::NotificationCenter::Subscription subscription;
};

OfflineReplayWatch& offlineReplayWatch() {
    platform::NetworkReachability::shared();
    platform::NotificationCenter::defaultCenter();
    static OfflineReplayWatch watch;
    return watch;
}

} // namespace

SHR::SHR() = default;

// Cancelling has to happen in the body, before the members go: the operation queue waits for its
// jobs as it is destroyed, and a job that was not told to stop would hold that up until its share
// ended.
SHR::~SHR() {
    cancelPendingShow();
    for (RunningOfflineJob& job : _runningOfflineJobs)
        if (job.cancel)
            job.cancel();
}

// Makes the presenter on first use, and again after a purge. The pointer is borrowed from the
// shared state, so code that may run across a purge takes its own RefPtr, as flushOfflineQueue and
// offlineJobEnded do.
SHR* SHR::currentHelper() {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    if (!s.helper)
        s.helper = RefPtr<SHR>::make();
    return s.helper.get();
}

void SHR::purgeCurrentHelper() {
    // Declared before the lock so that it is destroyed after the lock is released. Letting go of
    // the presenter may run its destructor, which waits for the jobs; a job that needed the mutex
    // meanwhile, say to read the sharer list, would otherwise deadlock with this thread.
    RefPtr<SHR> gone;
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    // The move leaves the shared pointer null, which makes the next currentHelper call build a new
    // presenter. The job maker and the logout callback are left installed.
    gone = std::move(s.helper);
    s.sharers.reset();
}

void SHR::setScreenHost(SHRScreenHost* host) {
    currentHelper()->_host = host;
}

// ---- Presentation

void SHR::showViewController(SHRViewController* controller) {
    // Recorded before the attempt, because the screen may only become pending here;
    // showPendingView reads it later to choose the same way of showing.
    _showMethod = ShowMethod::ShowViewController;
    if (!controller || hidePreviousView(controller))
        return;
    // A controller that already sits in a navigation controller is shown through that one;
    // wrapping it again would give it a second parent.
    SHRNavigationController* navigation = controller->navigationController();
    if (!navigation)
        navigation = SHRNavigationController::navigationControllerWithRootViewController(controller);
    navigation->setNavigationBarStyle(barStyle());
    navigation->setToolbarStyle(barStyle());
    navigation->setNavigationBarTint(
        SHRConfiguration::setting("barTintForView:", navigation->className()).toString());
    presentVC(navigation);
}

void SHR::showStandaloneViewController(SHRViewController* controller) {
    _showMethod = ShowMethod::PresentVC;
    if (!controller || hidePreviousView(controller))
        return;
    presentVC(controller);
}

void SHR::presentVC(SHRViewController* controller) {
    if (!controller)
        return;
    // Only a controller with a nonzero presentation style that does not take initial text gets the
    // configured styles; the others keep their own.
    if (controller->modalPresentationStyle() && !controller->takesInitialText()) {
        controller->setModalPresentationStyle(modalPresentationStyleForController(controller));
        controller->setModalTransitionStyle(modalTransitionStyleForController(controller));
    }
    // A screen that could not be shown is not current: otherwise the next one would wait for its dismissal
    // for ever.
    if (!_host || !_host->presentViewController(controller, true)) {
        Log::error("sharing: nowhere to show the %s screen", controller->className().c_str());
        return;
    }
    _currentView = controller;
    _pendingView = nullptr;
    // A screen shown before the pending one's turn drops that one, and with it its delayed show, which
    // would otherwise show a later pending screen early.
    cancelPendingShow();
}

bool SHR::hidePreviousView(SHRViewController* controller) {
    // With no current screen the caller goes on and presents at once. That is also the case during
    // the delay before a pending screen, since viewWasDismissed has already cleared the current
    // one.
    if (!_currentView)
        return false;
    // There is one pending slot, not a list: if B and then C are asked for while A is going away,
    // C replaces B and B is never shown.
    _pendingView = controller;
    hideCurrentViewControllerAnimated(true);
    return true;
}

void SHR::hideCurrentViewControllerAnimated(bool animated) {
    // A dismissal already under way is not started twice. A screen asked for meanwhile has been
    // stored as pending by then, and the running dismissal will pick it up.
    if (_isDismissingView || !_currentView)
        return;
    // The screen the host shows: the current one, or the navigation controller holding it as a page.
    SHRViewController* shown = _currentView.get();
    // Climbs from a page to the parent that is really presented; it ends with null when nothing in
    // the chain is.
    while (shown && !shown->isPresented())
        shown = shown->parentViewController();
    if (!shown || !_host) {
        _currentView = nullptr;
        return;
    }
    _isDismissingView = true;
    // The completion only queues the clean-up, so the state changes in a later turn of the main
    // queue, after the host's own dismissal code has returned. The strong reference keeps the
    // presenter alive until the notification is posted.
    _host->dismissViewController(shown, animated, [self = RefPtr<SHR>(this)] {
        platform::DispatchQueue::main().async([self] {
            self->viewWasDismissed();
            platform::NotificationCenter::defaultCenter().post(kHideCurrentViewFinished);
        });
    });
}

void SHR::viewWasDismissed() {
    _isDismissingView = false;
    // Cleared before the pending screen's turn: presentation starts over through
    // showViewController, which would see the old screen as still up and park the new one again.
    _currentView = nullptr;
    if (!_pendingView)
        return;
    // Held weakly: a presenter let go of meanwhile goes at once, with the screens it holds.
    cancelPendingShow();
    _pendingShow = platform::DispatchQueue::main().after(kPendingViewDelay, [weak = WeakRef<SHR>(this)] {
        if (SHR* self = weak.get())
            self->showPendingView();
    });
}

void SHR::cancelPendingShow() {
    // The id is zeroed as it is taken, so a second call finds 0 and does nothing.
    if (const platform::DispatchQueue::TaskId show = std::exchange(_pendingShow, 0))
        platform::DispatchQueue::main().cancel(show);
}

void SHR::showPendingView() {
    // When the timer itself led here this just clears its id; when called directly it also stops
    // the timer from firing a second show.
    cancelPendingShow();
    if (!_pendingView)
        return;
    // Holds the screen through the call, since presentVC clears _pendingView on success.
    const RefPtr<SHRViewController> pending = _pendingView;
    if (_showMethod == ShowMethod::ShowViewController)
        showViewController(pending.get());
    else
        presentVC(pending.get());
}

// ---- Styles

int SHR::barStyle() {
    const std::string style = SHRConfiguration::setting("barStyle").toString();
    if (style == "UIBarStyleBlack" || style == "UIBarStyleBlackOpaque")
        return 1;
    return style == "UIBarStyleBlackTranslucent" ? 2 : 0;
}

int SHR::modalPresentationStyleForController(const SHRViewController* controller) {
    // The class name goes along as the setting's argument, so the configuration can answer
    // differently for each screen; a null controller asks with an empty name. A text that is not
    // recognised gives CurrentContext.
    const std::string style = SHRConfiguration::setting("modalPresentationStyleForController:",
                                                        controller ? controller->className() : "")
                                  .toString();
    if (style == "UIModalPresentationFullScreen")
        return SHRViewController::FullScreen;
    if (style == "UIModalPresentationPageSheet")
        return SHRViewController::PageSheet;
    if (style == "UIModalPresentationFormSheet")
        return SHRViewController::FormSheet;
    return SHRViewController::CurrentContext;
}

int SHR::modalTransitionStyleForController(const SHRViewController* controller) {
    // Asked by class name like the presentation style; a text that is not recognised gives
    // CoverVertical.
    const std::string style = SHRConfiguration::setting("modalTransitionStyleForController:",
                                                        controller ? controller->className() : "")
                                  .toString();
    if (style == "UIModalTransitionStyleFlipHorizontal")
        return SHRViewController::FlipHorizontal;
    if (style == "UIModalTransitionStyleCrossDissolve")
        return SHRViewController::CrossDissolve;
    if (style == "UIModalTransitionStylePartialCurl")
        return SHRViewController::PartialCurl;
    return SHRViewController::CoverVertical;
}

// ---- Favourites

std::string SHR::favoritesKeyForItem(const SHRItem* item) {
    // Files are keyed by MIME type so that each kind of file has its own favourites. With the
    // prefix "SHR_FAVS_", a PDF file gives "SHR_FAVS_application/pdf", and a null item gives
    // "SHR_FAVS_0".
    const std::string prefix = SHRConfiguration::setting("favsPrefixKey").toString();
    if (item && item->shareType() == SHRItem::SHRShareTypeFile)
        return prefix + item->mimeType();
    return prefix + std::to_string(item ? item->shareType() : 0);
}

std::vector<std::string> SHR::excludedSharers() {
    const PropertyValue excluded = Defaults::standard().object(kExcludedKey);
    // In the dictionary form only the keys count; the values are not looked at, so a key stored
    // with false is excluded as well.
    if (const PropertyValue::Dictionary* keys = excluded.dictionary()) {
        std::vector<std::string> ids;
        for (const auto& [id, value] : *keys)
            ids.push_back(id);
        return ids;
    }
    return idsOf(excluded);
}

// Reads the stored favourites, or the configured defaults when none are stored, then drops unknown
// and excluded sharers. It also writes: the defaults on first use and the filtered lists are
// stored under the item's key, so a plain read can change the defaults store.
std::vector<std::string> SHR::favoriteSharersForItem(const SHRItem* item) {
    Defaults& defaults = Defaults::standard();
    const std::string key = favoritesKeyForItem(item);
    const PropertyValue stored = defaults.object(key);
    std::vector<std::string> favorites = idsOf(stored);
    // Tests for an array rather than for an empty list: a stored empty array means the favourites
    // were emptied, and the configured defaults must not come back.
    if (!stored.array()) {
        PropertyValue fallback;
        switch (item ? item->shareType() : 0) {
        case SHRItem::SHRShareTypeURL:
            fallback = SHRConfiguration::setting("defaultFavoriteURLSharers");
            break;
        case SHRItem::SHRShareTypeText:
            fallback = SHRConfiguration::setting("defaultFavoriteTextSharers");
            break;
        case SHRItem::SHRShareTypeImage:
            fallback = SHRConfiguration::setting("defaultFavoriteImageSharers");
            break;
        case SHRItem::SHRShareTypeFile:
            fallback = SHRConfiguration::setting("defaultFavoriteSharersForMimeType:",
                                                 item->mimeType().empty() ? PropertyValue()
                                                                          : PropertyValue(item->mimeType()));
            break;
        default:
            break;
        }
        favorites = idsOf(fallback);
        defaults.set(key, arrayOf(favorites));
    }
    // Sharers no longer on the list go; so do all of them when the list cannot be read.
    const std::vector<std::string> known = knownSharers();
    const auto unknown = std::remove_if(favorites.begin(), favorites.end(),
                                        [&](const std::string& id) { return !contains(known, id); });
    // Written back only when something was dropped, so an unchanged list costs no store here.
    if (unknown != favorites.end()) {
        favorites.erase(unknown, favorites.end());
        defaults.set(key, arrayOf(favorites));
    }
    if (defaults.contains(kExcludedKey)) {
        const std::vector<std::string> excluded = excludedSharers();
        std::erase_if(favorites, [&](const std::string& id) { return contains(excluded, id); });
        // The filtered list is what is stored, so taking a sharer off the excluded list later does
        // not by itself put it back among the favourites.
        defaults.set(key, arrayOf(favorites));
    }
    return favorites;
}

// Moves the sharer to the front and trims the tail. With a maximum of 3 and [A, B, C], pushing C
// gives [C, A, B], while pushing D gives [D, A, B] and C falls off.
void SHR::pushOnFavorites(const std::string& sharerId, const SHRItem* item) {
    if (!SHRConfiguration::setting("autoOrderFavoriteSharers").toBool())
        return;
    if (contains(excludedSharers(), sharerId))
        return;
    std::vector<std::string> favorites = favoriteSharersForItem(item);
    std::erase(favorites, sharerId);
    favorites.insert(favorites.begin(), sharerId);
    // A negative setting is raised to 0; otherwise the loop would go on after the list is empty,
    // and pop_back on an empty vector is undefined. With 0 the stored list ends up empty.
    const std::int64_t most = std::max<std::int64_t>(0, SHRConfiguration::setting("maxFavCount").toInteger());
    while (static_cast<std::int64_t>(favorites.size()) > most)
        favorites.pop_back();
    setFavorites(favorites, item);
}

void SHR::setFavorites(const std::vector<std::string>& favorites, const SHRItem* item) {
    Defaults::standard().set(favoritesKeyForItem(item), arrayOf(favorites));
}

// ---- Credentials

std::string SHR::authServiceForSharer(const std::string& sharerId) {
    // Reading, writing and deleting all build the service name here. Changing the configured
    // prefix would leave credentials stored under the old one out of reach.
    return SHRConfiguration::setting("authPrefix").toString() + sharerId;
}

std::optional<std::string> SHR::getAuthValueForKey(const std::string& key, const std::string& sharerId) {
    return ZRKeychain::passwordForService(authServiceForSharer(sharerId), key);
}

void SHR::setAuthValue(const std::string& value, const std::string& key, const std::string& sharerId) {
    ZRKeychain::setPassword(value, authServiceForSharer(sharerId), key);
}

void SHR::removeAuthValueForKey(const std::string& key, const std::string& sharerId) {
    ZRKeychain::deletePasswordForService(authServiceForSharer(sharerId), key);
}

void SHR::logoutOfAll() {
    for (const std::string& id : idsOf(sharersDictionary()["services"]))
        logoutOfService(id);
}

void SHR::logoutOfService(const std::string& sharerId) {
    ServiceLogout logout;
    {
        Shared& s = shared();
        std::lock_guard lock(s.mutex);
        // Copied under the lock and called after it is released, as the callback may come back
        // into operations here that take the same mutex.
        logout = s.serviceLogout;
    }
    if (!logout || !logout(sharerId))
        Log::error("sharing: no sharer class %s to log out of", sharerId.c_str());
}

void SHR::setServiceLogout(ServiceLogout logout) {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    s.serviceLogout = std::move(logout);
}

// ---- The rest

std::string SHR::sharingLibraryBundlePath() {
    return platform::Paths::bundleDir();
}

// Returns a copy, so callers never hold a reference into the guarded state. The lock is dropped
// while the files are read, which means two threads may both load the list on first use.
PropertyValue::Dictionary SHR::sharersDictionary() {
    Shared& s = shared();
    {
        std::lock_guard lock(s.mutex);
        if (s.sharers)
            return *s.sharers;
    }
    const std::string name = SHRConfiguration::setting("sharersPlistName").toString();
    std::optional<PropertyValue::Dictionary> sharers;
    if (!name.empty()) {
        sharers = readSharers(sharingLibraryBundlePath() + "/" + name);
        if (!sharers)
            sharers = readSharers(platform::Paths::bundlePath(name));
        if (!sharers)
            sharers = readSharers(name);
    }
    if (!sharers) {
        Log::error("sharing: the sharer list \"%s\" cannot be read; no sharer is known", name.c_str());
        // The empty list is cached like a real one, so a list that could not be read is not tried
        // again until purgeCurrentHelper clears it.
        sharers.emplace();
    }
    std::lock_guard lock(s.mutex);
    // Whoever stored a list first wins; a second loader discards its own, and all callers see the
    // same content.
    if (!s.sharers)
        s.sharers = std::move(sharers);
    return *s.sharers;
}

// An id named in several groups is returned once, at the place where it was first met.
std::vector<std::string> SHR::knownSharers() {
    std::vector<std::string> ids;
    for (const auto& [group, list] : sharersDictionary())
        for (const std::string& id : idsOf(list))
            if (!contains(ids, id))
                ids.push_back(id);
    return ids;
}

bool SHR::connected() {
    return Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() !=
           Reachability::ReachabilityNotReachable;
}

SHRError SHR::error(const std::optional<std::string>& text) {
    return SHRError{kErrorDomain, 1, text.value_or("")};
}

// ---- Offline queue

void SHR::setOfflineJobMaker(OfflineJobMaker maker) {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    s.offlineJobMaker = std::move(maker);
}

std::string SHR::offlineQueuePath() {
    const std::string folder = platform::Paths::cacheDir() + "/" + kOfflineQueueFolder;
    std::error_code ec;
    // A folder that already exists is no error here. After a failure the path is returned all the
    // same, and the reading or writing that follows reports its own trouble.
    std::filesystem::create_directories(folder, ec);
    if (ec)
        Log::error("sharing: cannot make the offline queue folder %s: %s", folder.c_str(),
                   ec.message().c_str());
    return folder;
}

std::string SHR::offlineQueueListPath() {
    return offlineQueuePath() + "/" + kOfflineQueueFile;
}

PropertyValue::Array SHR::getOfflineQueueList() {
    PropertyValue::Array list;
    loadOfflineQueue(list);
    return list;
}

bool SHR::saveOfflineQueueList(const PropertyValue::Array& list) {
    return storeOfflineQueue(list);
}

bool SHR::isOfflineQueueEntry(const PropertyValue& entry) {
    return entry["sharer"].string() && entry["item"].dictionary();
}

bool SHR::addToOfflineQueue(const SHRItem* item, const std::string& sharerId) {
    if (!SHRConfiguration::setting("allowOffline").toBool() || !item)
        return false;
    // The whole file is read, extended and written again. A queue that may not be written over
    // stops this before the append, so its stored shares are not replaced by a list holding just
    // the new one.
    PropertyValue::Array list;
    if (!loadOfflineQueue(list))
        return false;
    list.emplace_back(
        PropertyValue::Dictionary{{"item", item->dictionaryRepresentation()}, {"sharer", sharerId}});
    if (!storeOfflineQueue(list))
        return false;
    Log::info("sharing: a share to %s waits in the offline queue (%zu now)", sharerId.c_str(), list.size());
    return true;
}

// Sorts each stored entry into one of three groups: still running, malformed, or ready for a new
// job. The file is rewritten only if something malformed was found, and jobs start last.
void SHR::flushOfflineQueue() {
    if (!connected())
        return;
    std::error_code ec;
    // Checked before the job maker, so a run with nothing queued ends quietly instead of logging
    // that no sharers are installed.
    if (!std::filesystem::exists(offlineQueueListPath(), ec))
        return;
    OfflineJobMaker maker;
    {
        Shared& s = shared();
        std::lock_guard lock(s.mutex);
        maker = s.offlineJobMaker;
    }
    if (!maker) {
        Log::error("sharing: no sharers are installed to replay the offline queue");
        return;
    }
    PropertyValue::Array list;
    if (!loadOfflineQueue(list))
        return;
    // A strong reference, since an observer of the outcomes posted below could purge the presenter
    // during this call.
    const RefPtr<SHR> helper(currentHelper());
    // An entry whose job still runs (from an earlier flush) gets no second one.
    std::vector<bool> claimed(helper->_runningOfflineJobs.size(), false);
    PropertyValue::Array kept;
    PropertyValue::Array dropped;
    std::vector<std::pair<PropertyValue::Dictionary, OfflineJob>> jobs;
    std::vector<bool> seenWithoutSharer(helper->_entriesWithoutSharer.size(), false);
    for (PropertyValue& entry : list) {
        bool running = false;
        for (std::size_t i = 0; i < claimed.size() && !running; ++i)
            if (!claimed[i] && PropertyValue(helper->_runningOfflineJobs[i].entry) == entry)
                claimed[i] = running = true;
        if (running) {
            kept.push_back(std::move(entry));
            continue;
        }
        if (!isOfflineQueueEntry(entry)) {
            dropped.push_back(std::move(entry));
            continue;
        }
        // A sharer this run has not registered may be known to another: its share waits for that one, which
        // every flush of this run would find again.
        if (std::optional<OfflineJob> job = maker(*entry.dictionary()))
            jobs.emplace_back(*entry.dictionary(), std::move(*job));
        else if (helper->firstSeenWithoutSharer(entry, seenWithoutSharer))
            Log::warning("sharing: no sharer %s to replay an offline share in this run; it waits",
                         entry["sharer"].toString().c_str());
        // Moved only now, because the job maker and the log line above still read the entry.
        kept.push_back(std::move(entry));
    }
    // The file first, then the dropped entries' attachments, as removeOfflineEntry does: a rewrite that
    // fails leaves every entry with its files, to be dropped at a later flush.
    if (dropped.empty() || storeOfflineQueue(kept)) {
        for (const PropertyValue& entry : dropped) {
            const std::string* sharer = entry["sharer"].string();
            Log::error("sharing: an offline share%s%s cannot be read back; it is dropped",
                       sharer ? " to " : "", sharer ? sharer->c_str() : "");
            SHRItem::removeAttachmentsOf(entry["item"]);
            helper->postOfflineOutcome(
                entry, {OfflineResult::Outcome::Failed, sharer ? *sharer : "", "it cannot be read back"});
        }
    }
    // Started after the file is settled: a job that took its sent entry off the file before the
    // rewrite would see it put back and sent again.
    for (auto& [entry, job] : jobs)
        helper->startOfflineJob(entry, std::move(job));
}

// The marks and the remembered entries stay the same length and order. If X is remembered once and
// queued twice, the first X claims the mark and returns false; the second is appended with its
// mark set and returns true, so the next flush finds both.
bool SHR::firstSeenWithoutSharer(const PropertyValue& entry, std::vector<bool>& claimed) {
    for (std::size_t i = 0; i < claimed.size(); ++i)
        if (!claimed[i] && _entriesWithoutSharer[i] == entry) {
            claimed[i] = true;
            return false;
        }
    _entriesWithoutSharer.push_back(entry);
    claimed.push_back(true);
    return true;
}

void SHR::startOfflineJob(const PropertyValue::Dictionary& entry, OfflineJob job) {
    if (!_offlineQueue)
        _offlineQueue = std::make_unique<platform::OperationQueue>("SHROfflineQueue", kOfflineJobsAtOnce);
    // Recorded before the job is handed over, so that a flush in the meantime sees it as running.
    // The cancel function is copied here while run is moved into the task below.
    _runningOfflineJobs.push_back({entry, job.cancel, _logins});
    // The task captures the entry and not the presenter, so a presenter purged meanwhile is not
    // touched. The result goes back to the main thread, where the running list and the file are
    // handled.
    _offlineQueue->add([entry, run = std::move(job.run)] {
        const OfflineResult result = run();
        platform::DispatchQueue::main().async([entry, result] { offlineJobEnded(entry, result); });
    });
}

void SHR::offlineJobEnded(const PropertyValue::Dictionary& entry, const OfflineResult& result) {
    const PropertyValue stored(entry);
    // After a purge this is a new presenter that has no record of the job; the search then finds
    // nothing and the result is still settled.
    const RefPtr<SHR> helper(currentHelper());
    auto& running = helper->_runningOfflineJobs;
    const auto job = std::find_if(running.begin(), running.end(), [&](const RunningOfflineJob& r) {
        return PropertyValue(r.entry) == stored;
    });
    using Outcome = OfflineResult::Outcome;
    // Worked out before the erase, which invalidates the iterator. A job started at 0 logins that
    // ends when the count is 1 had a login during its run.
    const bool loggedInMeanwhile = job != running.end() && job->loginsBefore != helper->_logins;
    if (job != running.end())
        running.erase(job);
    // The login it wants came while it ran, and that login's flush passed it by as running: it goes again
    // instead of asking for a login already made.
    if ((result.outcome == Outcome::NeedsLogin || result.outcome == Outcome::LoginRefused) &&
        loggedInMeanwhile && offlineReplayWatch().reachability) {
        Log::info("sharing: an offline share to %s wanted a login made meanwhile; it goes again",
                  stored["sharer"].toString().c_str());
        // The job's record is already gone, so this flush no longer takes the entry for running
        // and makes a new job for it. No outcome is posted for the attempt that just ended.
        flushOfflineQueue();
        return;
    }
    // A sent entry left the file as its reply came (offlineShareSent); a refused one leaves it now.
    if (result.outcome == Outcome::Failed) {
        const std::optional<std::size_t> left = removeOfflineEntry(stored);
        // The entry was no longer queued or the file could not be changed, so no failure is
        // posted; an entry still in the file is tried again at a later flush.
        if (!left)
            return;
        Log::warning("sharing: an offline share to %s failed for good (%s); it is dropped (%zu left)",
                     stored["sharer"].toString().c_str(), result.error.c_str(), *left);
    }
    if (result.outcome != Outcome::Waiting)
        helper->postOfflineOutcome(stored, result);
}

void SHR::offlineShareSent(const PropertyValue::Dictionary& entry) {
    const PropertyValue stored(entry);
    // Only the file is settled here; the notification that the share was sent follows from
    // offlineJobEnded, once the job has returned its result.
    if (const std::optional<std::size_t> left = removeOfflineEntry(stored))
        Log::info("sharing: an offline share to %s was sent (%zu left)", stored["sharer"].toString().c_str(),
                  *left);
}

void SHR::postOfflineOutcome(const PropertyValue& entry, const OfflineResult& result) {
    const char* name = nullptr;
    switch (result.outcome) {
    case OfflineResult::Outcome::Sent:
        name = kOfflineShareSent;
        break;
    case OfflineResult::Outcome::Failed:
        name = kOfflineShareFailed;
        break;
    case OfflineResult::Outcome::NeedsLogin:
    case OfflineResult::Outcome::LoginRefused:
        // Both login outcomes share one notification, and the "loginRefused" value tells them
        // apart.
        name = kOfflineShareNeedsLogin;
        break;
    case OfflineResult::Outcome::Waiting:
        return;
    }
    const std::string sharer = entry["sharer"].toString();
    platform::NotificationCenter::defaultCenter().post(
        name,
        {{"sharer", sharer},
         {"title", result.sharerTitle.empty() ? sharer : result.sharerTitle},
         {"error", result.error},
         {"loginRefused", result.outcome == OfflineResult::Outcome::LoginRefused}},
        this);
}

void SHR::replayOfflineQueueWhenOnline() {
    OfflineReplayWatch& watch = offlineReplayWatch();
    // Dropped before a new one is made, so calling this again leaves a single subscription and one
    // flush for each change.
    watch.subscription.reset();
    watch.reachability = Reachability::reachabilityForInternetConnection();
    watch.reachability->startNotifier();
    // Any change may be the network coming back; the flush itself checks that it has.
    watch.subscription = platform::NotificationCenter::defaultCenter().observe(
        Reachability::kNetworkReachabilityChangedNotification,
        [](const platform::Notification&) { flushOfflineQueue(); }, watch.reachability.get());
    // Needed besides the subscription, as a network that is already up need not announce any
    // change.
    platform::DispatchQueue::main().async([] { flushOfflineQueue(); });
}

void SHR::loginSucceeded() {
    // Raised before the flush, so jobs started by it record the new count and only those already
    // running count as older than the login. It is raised even when the queue is not being
    // replayed.
    ++currentHelper()->_logins;
    if (offlineReplayWatch().reachability)
        flushOfflineQueue();
}

// A null reachability is also the sign, read by loginSucceeded and offlineJobEnded, that replaying
// is off. Jobs already started are not cancelled, and their ends are still handled.
void SHR::stopReplayingOfflineQueue() {
    OfflineReplayWatch& watch = offlineReplayWatch();
    watch.subscription.reset();
    watch.reachability = nullptr;
}
