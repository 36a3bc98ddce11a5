/*
 * Loads, changes and saves the player's name, two currencies, owned boats and league information.
 * Values pass through CloudUserDefaults, and one that cannot be read is kept aside and replaced by
 * a default, so that loading goes on. Currency changes are stored at once through storeCurrency,
 * while changes to boats and leagues stay in memory until save. init empties the pilot before load
 * fills it. Methods call each other while holding the career lock, which the same thread must
 * therefore be able to take repeatedly.
 */
#include "career/PilotPlayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/settings/NSDataZip.h"
#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "career/PilotLeagueInfo.h"
#include "career/RozaStats.h"
#include "career/SaturatedInt.h"
#include "career/StoredValue.h"
#include "engine/core/text/VLUnicode.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/Log.h"

#include <cmath>
#include <mutex>

using platform::Log;
using platform::PropertyValue;

namespace {

// Whether the bytes are UTF-8 text: a malformed sequence would come back from the decoder as a replacement
// character, which changes the bytes.
bool isValidUtf8(const NSDataZip::Data& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return vlUTF32ToUTF8(vlUTF8ToUTF32(text)) == text;
}

// The leading integer of a text as the platform's intValue reads it: white space skipped, an optional
// sign, the digits, anything after them ignored, and the 32-bit limits for anything beyond. Nothing when
// no digit comes first.
std::optional<std::int64_t> leadingInteger(const NSDataZip::Data& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    std::int64_t value = 0;
    // The cap stops the value from overflowing however many digits follow, since ten times 2^40
    // still fits in 64 bits. It also lies far beyond the 32-bit range, so the clamp in
    // loadCurrency still notices the excess: "99999999999999" ends as 1099511627776.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t(1) << 40);
    return negative ? -value : value;
}

// CloudUserDefaults is called with the plain key, whereas StoredValue is given this mirrored one;
// mixing them up would file a value under the wrong key.
std::string mirrored(const char* key) {
    return CloudUserDefaults::mirroredKey(key);
}

} // namespace

PilotPlayer::~PilotPlayer() = default;

bool PilotPlayer::init() {
    // Covers both steps, so a thread that takes the lock cannot meet the pilot emptied but not yet
    // loaded.
    std::lock_guard lock(GlobalDataManager::careerLock());
    if (!initWithName(""))
        return false;
    load();
    return true;
}

// ---- Loading

void PilotPlayer::load() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    loadName();
    mCurrentTool = loadCurrency(kToolKey);
    mCurrentGold = loadCurrency(kGoldKey);
    mAllTimeGold = loadWholeNumber(kAllTimeGoldKey).value_or(0);
    mAllTimeTool = loadWholeNumber(kAllTimeToolKey).value_or(0);
    loadBoats();
    // Has to come before the league is read, because setCurrentLeague ignores a league without
    // information. In that case the league stays what it was, which is -1 after init.
    loadLeagueInfos();
    // A profile that never stored a league (or one whose league is no number) is in league 0.
    if (const std::optional<std::int32_t> league = loadWholeNumber(kCurrentLeagueKey))
        setCurrentLeague(*league);
    else
        mCurrentLeague = 0;
}

void PilotPlayer::loadName() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const PropertyValue stored = CloudUserDefaults::objectForKey(kNameKey);
    const std::string* name = stored.string();
    if (!stored.isNull() && !name)
        StoredValue::keepAside(mirrored(kNameKey), stored,
                               "it holds " + StoredValue::describe(stored) + ", not a name");
    // An empty stored name counts as none, but is not kept aside, as it has the right type.
    if (name && !name->empty()) {
        mName = *name;
        return;
    }
    const int profile = GlobalSettings::sharedInstance()->currentProfile();
    // Only the first profile gets a default name, "player1", which is stored at once; other
    // profiles are left with an empty name.
    if (profile == 0) {
        mName = "player" + std::to_string(profile + 1);
        CloudUserDefaults::setString(mName, kNameKey);
        return;
    }
    mName.clear();
}

// Undoes what storeCurrency does: base32 text to bytes, bytes to decimal text, text to number. The
// first step that fails sets the reason and leaves the amount empty, which leads to keeping the
// value aside and reading 0. A key that is absent gives 0 without any of this.
std::int32_t PilotPlayer::loadCurrency(const char* key) {
    const PropertyValue stored = CloudUserDefaults::objectForKey(key);
    if (stored.isNull())
        return 0;
    std::string why;
    std::optional<std::int64_t> amount;
    if (const std::string* text = stored.string()) {
        const std::optional<NSDataZip::Data> bytes = NSDataZip::dataWithBase32String(*text);
        if (!bytes)
            why = "not base32 text";
        else if (!isValidUtf8(*bytes))
            why = "its bytes are not UTF-8 text";
        else if (!(amount = leadingInteger(*bytes)))
            why = "its text does not start with a number";
    } else {
        why = "it holds " + StoredValue::describe(stored) + ", not text";
    }
    if (!amount) {
        StoredValue::keepAside(mirrored(key), stored, why);
        return 0;
    }
    // An amount out of range is still used, at the nearest limit: 3000000000 is read as
    // 2147483647, with a warning.
    const std::int32_t clamped = SaturatedInt::clamp(*amount);
    if (clamped != *amount)
        Log::warning("save data: \"%s\" lies beyond the 32-bit range; read as %d", key, int(clamped));
    return clamped;
}

// Gives nothing both for an absent key and for a value that is no number, so that the caller picks
// the default: 0 for the all-time totals, league 0 for the league.
std::optional<std::int32_t> PilotPlayer::loadWholeNumber(const char* key) {
    const PropertyValue stored = CloudUserDefaults::objectForKey(key);
    if (stored.isNull())
        return std::nullopt;
    const bool integer = stored.type() == PropertyValue::Type::Integer;
    // Infinity and NaN are turned away here because they have no whole number to convert to.
    const bool real = stored.type() == PropertyValue::Type::Real && std::isfinite(stored.toDouble());
    if (!integer && !real) {
        StoredValue::keepAside(mirrored(key), stored,
                               "it holds " + StoredValue::describe(stored) + ", not a number");
        return std::nullopt;
    }
    const std::int64_t number = stored.toInteger();
    const std::int32_t clamped = SaturatedInt::clamp(number);
    // Catches two kinds of change: a number cut to the 32-bit range, and a real with a fraction,
    // such as 2.5, which cannot equal its whole number.
    if (clamped != number || (real && double(number) != stored.toDouble()))
        Log::warning("save data: \"%s\" is not a 32-bit whole number; read as %d", key, int(clamped));
    return clamped;
}

// Takes no lock for its own writes and relies on load holding it.
void PilotPlayer::loadBoats() {
    mBoatsOwned.clear();
    const std::string key = mirrored(kBoatsOwnedKey);
    const PropertyValue stored = CloudUserDefaults::objectForKey(kBoatsOwnedKey);
    const PropertyValue root = StoredValue::unarchive(stored, key);
    if (root.isNull())
        return;
    const PropertyValue::Array* list = root.array();
    if (!list) {
        StoredValue::keepAside(key, stored,
                               "the archive holds " + StoredValue::describe(root) + ", not a list of boats");
        return;
    }
    std::string leftOut;
    for (std::size_t i = 0; i < list->size(); ++i) {
        RozaStats* boat = (*list)[i].objectAs<RozaStats>();
        // The null check must come first, as the next one reads the boat. hasRozaType searches the
        // list being filled, so of two boats of one type the earlier entry is kept and the later
        // one left out.
        std::string why;
        if (!boat)
            why = "entry " + std::to_string(i) + " is no boat that can be shown";
        else if (hasRozaType(boat->rozaInfos().rozaType))
            why = "boat type " + std::to_string(boat->rozaInfos().rozaType) + " is owned twice";
        if (why.empty()) {
            mBoatsOwned.emplace_back(boat);
            continue;
        }
        Log::warning("save data: \"%s\": %s; left out", kBoatsOwnedKey, why.c_str());
        if (leftOut.empty())
            leftOut = why;
    }
    // The whole stored list is kept aside once, after the loop, so the boats left out survive the
    // next save, which overwrites the list.
    if (!leftOut.empty())
        StoredValue::keepAside(key, stored, "boats left out, the first: " + leftOut);
}

void PilotPlayer::loadLeagueInfos() {
    mLeagueInfoDic.clear();
    const std::string key = mirrored(kLeagueInfoKey);
    const PropertyValue stored = CloudUserDefaults::objectForKey(kLeagueInfoKey);
    const PropertyValue root = StoredValue::unarchive(stored, key);
    if (root.isNull())
        return;
    const PropertyValue::Dictionary* infos = root.dictionary();
    if (!infos) {
        StoredValue::keepAside(key, stored,
                               "the archive holds " + StoredValue::describe(root) +
                                   ", not a dictionary of league information");
        return;
    }
    std::string leftOut;
    // The stored league keys are taken over as they are. Only one that equals the text of
    // League::keyForCategory is found by getLeagueInfo; another stays in the dictionary and is
    // saved again.
    for (const auto& [league, value] : *infos) {
        if (PilotLeagueInfo* info = value.objectAs<PilotLeagueInfo>())
            mLeagueInfoDic[league] = info;
        else if (leftOut.empty())
            leftOut = "league \"" + league + "\" holds " + StoredValue::describe(value);
    }
    if (!leftOut.empty())
        StoredValue::keepAside(key, stored, "entries left out, the first: " + leftOut);
}

// ---- Saving

void PilotPlayer::save() const {
    // Held for the whole save, so that boats, leagues and currencies come from the same moment.
    std::lock_guard lock(GlobalDataManager::careerLock());
    saveName();
    saveCurrency();
    PropertyValue::Array boats;
    for (const RefPtr<RozaStats>& boat : mBoatsOwned)
        boats.emplace_back(boat.get());
    PropertyValue::Dictionary infos;
    for (const auto& [league, info] : mLeagueInfoDic)
        infos[league] = info.get();
    // A list that cannot be archived leaves its stored predecessor in place and does not stop the
    // other one from being stored.
    const auto store = [](const char* key, const PropertyValue& root) {
        std::string error;
        if (const auto bytes = platform::KeyedArchiver::archive(root, &error))
            CloudUserDefaults::setObject(*bytes, key);
        else
            Log::error("PilotPlayer: \"%s\" cannot be archived (%s); the stored one stays", key,
                       error.c_str());
    };
    store(kBoatsOwnedKey, PropertyValue(std::move(boats)));
    // Archiving these objects runs PilotLeagueInfo::encodeWithCoder, which puts the boat types
    // under a key of its own and not into these bytes.
    store(kLeagueInfoKey, PropertyValue(std::move(infos)));
    CloudUserDefaults::setInteger(mCurrentLeague, kCurrentLeagueKey);
}

void PilotPlayer::saveName() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // An empty name is not written, so a save after reset leaves the stored name alone.
    if (!mName.empty())
        CloudUserDefaults::setString(mName, kNameKey);
}

void PilotPlayer::saveCurrency() const {
    storeCurrency({});
}

// Writes both balances and both all-time totals in one call, together with whatever the caller
// wants stored with them, and passes on whether that succeeded. The balances go out as base32 text
// and the totals as plain integers, the forms loadCurrency and loadWholeNumber expect.
bool PilotPlayer::storeCurrency(PropertyValue::Dictionary alongside) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const auto encoded = [](std::int32_t amount) {
        return NSDataZip::base32String(NSDataZip::bytesOf(std::to_string(amount)));
    };
    return CloudUserDefaults::setObjects({{kToolKey, encoded(mCurrentTool)},
                                          {kGoldKey, encoded(mCurrentGold)},
                                          {kAllTimeGoldKey, mAllTimeGold},
                                          {kAllTimeToolKey, mAllTimeTool}},
                                         std::move(alongside));
}

// Changes only memory; the stored values stay until something is saved.
void PilotPlayer::reset() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mName.clear();
    mCurrentTool = 0;
    mCurrentGold = 0;
    mBoatsOwned.clear();
    mLeagueInfoDic.clear();
    mCurrentLeague = -1;
}

// ---- Currencies

void PilotPlayer::addGold(std::int32_t amount) {
    // This form drops the result; a caller that must know whether the gold was stored uses the one
    // with the dictionary.
    addGold(amount, {});
}

void PilotPlayer::addTool(std::int32_t amount) {
    addTool(amount, {});
}

bool PilotPlayer::addGold(std::int32_t amount, PropertyValue::Dictionary alongside) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return addCurrency(mCurrentGold, mAllTimeGold, amount, std::move(alongside));
}

bool PilotPlayer::addTool(std::int32_t amount, PropertyValue::Dictionary alongside) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return addCurrency(mCurrentTool, mAllTimeTool, amount, std::move(alongside));
}

// Works on references to one currency's two members, so the caller must hold the lock. The amount
// goes to the balance and to the all-time total alike, which is why purchases go through spendGold
// and spendTool instead. Both sums saturate: 2147483600 plus 100 stops at 2147483647.
bool PilotPlayer::addCurrency(std::int32_t& current, std::int32_t& allTime, std::int32_t amount,
                              PropertyValue::Dictionary alongside) {
    const std::int32_t before = current;
    const std::int32_t allTimeBefore = allTime;
    current = SaturatedInt::add(current, amount);
    allTime = SaturatedInt::add(allTime, amount);
    if (storeCurrency(std::move(alongside)))
        return true;
    // The former values are put back rather than the amount subtracted, because after saturation a
    // subtraction would give a different number. Memory then again shows what it did before the
    // failed write.
    current = before;
    allTime = allTimeBefore;
    return false;
}

bool PilotPlayer::spendGold(std::int32_t amount) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // A negative amount is refused because subtracting it would add gold. Spending the exact
    // balance is allowed: 100 out of 100 leaves 0.
    if (amount < 0 || amount > mCurrentGold)
        return false;
    mCurrentGold -= amount;
    saveCurrency();
    return true;
}

bool PilotPlayer::spendTool(std::int32_t amount) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Follows the rules of spendGold, and the all-time total likewise stays as it is.
    if (amount < 0 || amount > mCurrentTool)
        return false;
    mCurrentTool -= amount;
    saveCurrency();
    return true;
}

std::int32_t PilotPlayer::currentGold() const {
    // The lock matters even for one number: addCurrency raises the balance before storing it and
    // may take it back, and a reader without the lock could see the amount in between.
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mCurrentGold;
}

std::int32_t PilotPlayer::currentTool() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mCurrentTool;
}

std::int32_t PilotPlayer::allTimeGold() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mAllTimeGold;
}

std::int32_t PilotPlayer::allTimeTool() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mAllTimeTool;
}

// ---- Boats

bool PilotPlayer::addRoza(RozaStats* boat) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Refuses a second boat of an owned type as well as the same object, which keeps one boat per
    // type, as rozaWithType expects.
    if (!boat || hasRoza(boat))
        return false;
    mBoatsOwned.emplace_back(boat);
    return true;
}

bool PilotPlayer::hasRoza(const RozaStats* boat) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    if (!boat)
        return false;
    for (const RefPtr<RozaStats>& owned : mBoatsOwned)
        if (owned.get() == boat)
            return true;
    // A different object of an owned type counts as owned too.
    return hasRozaType(boat->rozaInfos().rozaType);
}

bool PilotPlayer::hasRozaType(int rozaType) const {
    return rozaWithType(rozaType) != nullptr;
}

bool PilotPlayer::hasRozaClass(int rozaClass) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    for (const RefPtr<RozaStats>& owned : mBoatsOwned)
        if (owned->rozaInfos().rozaClass == rozaClass)
            return true;
    return false;
}

RozaStats* PilotPlayer::rozaWithType(int rozaType) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    for (const RefPtr<RozaStats>& owned : mBoatsOwned)
        if (owned->rozaInfos().rozaType == rozaType)
            return owned.get();
    return nullptr;
}

std::vector<int> PilotPlayer::rozaArrayFor(int rozaClass) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Decides between two lists: the owned boats of the class, or, if there are none, those of all
    // lower classes. With boats of classes 1, 2 and 8, asking for class 4 gives the types of
    // classes 1 and 2, in the order they are owned.
    const bool ownsClass = hasRozaClass(rozaClass);
    std::vector<int> types;
    for (const RefPtr<RozaStats>& owned : mBoatsOwned) {
        const int ownedClass = owned->rozaInfos().rozaClass;
        if (ownsClass ? ownedClass == rozaClass : ownedClass < rozaClass)
            types.push_back(owned->rozaInfos().rozaType);
    }
    return types;
}

bool PilotPlayer::setCurrentRoza(int rozaType) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const RozaStats* boat = rozaWithType(rozaType);
    // The choice is recorded in the information of league 0, whatever league is current, and
    // currentRozaTypeFor reads it from there.
    PilotLeagueInfo* info = getLeagueInfo(0);
    if (!boat || !info)
        return false;
    info->setCurrentRozaType(rozaType, boat->rozaInfos().rozaClass);
    return true;
}

int PilotPlayer::currentRozaTypeFor(int rozaClass) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // The recorded type counts only if that boat is owned and belongs to the class asked for,
    // since the record is read from storage separately from the boats.
    if (const PilotLeagueInfo* info = getLeagueInfo(0))
        if (const std::optional<int> recorded = info->storedRozaType(rozaClass))
            if (const RozaStats* boat = rozaWithType(*recorded);
                boat && boat->rozaInfos().rozaClass == rozaClass)
                return *recorded;
    // Without a usable record the first owned boat of the class stands in; the record itself is
    // not changed.
    for (const RefPtr<RozaStats>& owned : mBoatsOwned)
        if (owned->rozaInfos().rozaClass == rozaClass)
            return owned->rozaInfos().rozaType;
    return -1;
}

RozaStats* PilotPlayer::currentRozaStatsFor(int rozaClass) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // With no boat of the class the type is -1, which gives null as long as no owned boat has that
    // type.
    return rozaWithType(currentRozaTypeFor(rozaClass));
}

std::string PilotPlayer::rozaOwnedformatted() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // The second number is the length of the menu order over all classes: 3 boats owned out of 40
    // listed reads "3 / 40".
    return std::to_string(mBoatsOwned.size()) + " / " +
           std::to_string(RozaStats::RozaOrderForMenu(RozaStats::kAllClasses).size());
}
