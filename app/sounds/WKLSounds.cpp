/*
 * Plays the game's effects and music through the shared audio manager. A sound id indexes fixed
 * tables for its file and source group; the effect plays all end in the Pan form of
 * playSFXWithPitch, which works out the gain and notes the engine's answer, so that the sound can
 * later be stopped by its id. Volumes are read from the profile's defaults when the catalogue is
 * made, before any effect file is loaded. The static music calls post themselves to the main queue
 * when made on another thread, so there they return before they have taken effect.
 */
#include "app/sounds/WKLSounds.h"

#include "app/settings/GlobalSettings.h"
#include "audio/VAAudioManager.h"
#include "audio/VAFloatInterpolator.h"
#include "audio/VALongAudioSource.h"
#include "audio/VASoundEngine.h"
#include "audio/VASoundSource.h"
#include "audio/VAXPropertyModifierAction.h"
#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

using platform::Log;

namespace {

// The position is the sound id, so an entry may not be inserted or removed without renumbering the
// tables below. Ids 19 and 30 name the same file and are loaded as two buffers.
constexpr std::array<const char*, WKLSounds::SoundCount> kFiles = {
    "WKL_acceleration.wav",
    "AccellC.wav",
    "AccellD.wav",
    "AccellE.wav",
    nullptr,
    "Crash 1.wav",
    "Crash 2.wav",
    "Explosion 3a.wav",
    "Gun shot Heavy 1.wav",
    "Gun shot Heavy 2.wav",
    "Gun shot light 1a.wav",
    "Gun shot light 1b.wav",
    "Hit 2.wav",
    "Machine Gun 1a.wav",
    "Gattling 1.wav",
    "WKL POWER UP 1a.wav",
    "WKL POWER UP 3.wav",
    "Rocket 1.wav",
    "Splash 2.wav",
    "gun_piew_piew.wav",
    "WeaponX 1a.wav",
    "WeaponX 2.wav",
    "Plasma Ball.wav",
    "Stunner Gun.wav",
    "Crowd.wav",
    "COIN QUARTE C.wav",
    "sfx_coinRoll.wav",
    "gun-trigger.wav",
    "Laser_SFX_2_1.wav",
    "StartRaceLight_sfx.wav",
    "gun_piew_piew.wav",
    "text_roll_sfx.wav",
    "thunder_sfx.wav",
    nullptr,
    "Accept menu 1.wav",
    "cancel_2_sfx.wav",
    "Accept menu 2.wav",
    "Accept menu 3.wav",
    "swipe_NES_sfx.wav",
    "Swipe Menu 2.wav",
    "VictorySmall1.wav",
    "Victory 1st place.wav",
    "Victory 2nd place.wav",
    "Victory 3rd place.wav",
    "Victory Championship.wav",
    "Spinning_news.wav",
    nullptr,
    "jump_system_sfx.wav",
    "repair_system_sfx.wav",
    "boost_system_sfx.wav",
    "stun_system_sfx.wav",
    "shield_system_sfx.wav",
};

// Engine sounds, race effects, menu and result jingles, boat systems.
constexpr std::array<int, WKLSounds::SoundCount> kGroups = {
    0, 0, 0, 0, 0,                                                                         // 0-4
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 5-33
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,                                                 // 34-46
    3, 3, 3, 3, 3,                                                                         // 47-51
};

// One size for each group number used in kGroups, in that order: the race effects, group 1, get
// 16.
constexpr std::array<int, WKLSounds::GroupCount> kGroupSizes = {2, 16, 1, 1};

// Both restate positions in the tables above and must change with them: 24 is the crowd's entry in
// kFiles, 3 the group of ids 47 to 51.
constexpr int kCrowdSound = 24;
constexpr int kBoatSystemGroup = 3;

constexpr std::array kPreloadOrder = {
    0,  1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 28, 29, 18, 20, 21, 22, 23, 24,
    47, 48, 50, 51, 49, 27, 30, 25, 26, 31, 32, 19, 34, 35, 36, 37, 38, 39, 45, 40, 41, 42, 43, 44,
};
// 49 is the 52 ids less the three without a file. Those three must stay out of the order, because
// preloadSfx hands the table's entry on without a null check.
static_assert(kPreloadOrder.size() == 49);

struct MusicTrim {
    const char* file;
    float trim;
};
// Percent changes to the music volume, matched by whole name. A tune missing here plays untrimmed,
// just as one listed with 0.
constexpr std::array<MusicTrim, 8> kMusicTrims = {{
    {"WKL_tune_1.m4a", -30},
    {"WKL_tune_4.m4a", -40},
    {"WKL_tune_5.m4a", -30},
    {"WKL_tune_6.m4a", -30},
    {"WKL_tune_7.m4a", -30},
    {"WKL_tune_10.m4a", 0},
    {"WKL_intro.m4a", -60},
    {"WKL_tune_11.m4a", -20},
}};

// The lock guards the pointer only, not the catalogue's own fields, which belong to the main
// thread.
struct Shared {
    std::mutex lock;
    RefPtr<WKLSounds> instance;
};

Shared& shared() {
    static Shared s;
    return s;
}

bool validSound(int soundId) {
    return soundId >= 0 && soundId < WKLSounds::SoundCount;
}

// Music is also started from worker queues; the audio manager and its player belong to the main thread, so
// such calls go there and run at the next drain of the main queue.
template <class Call>
bool postedToMainThread(Call call) {
    // False means the caller is on the main thread and must do the work itself. After a post the
    // same function runs again there and gets false, so nothing is posted twice. The posted
    // lambdas hold their own copy of the file name, since the caller's string may be gone by then.
    if (platform::DispatchQueue::isMainThread())
        return false;
    platform::DispatchQueue::main().async(std::move(call));
    return true;
}

VALongAudioSource* backgroundMusicSource() {
    return VAAudioManager::sharedManager()->backgroundMusic();
}

} // namespace

WKLSounds* WKLSounds::sharedInstance() {
    Shared& s = shared();
    WKLSounds* sounds = nullptr;
    bool made = false;
    {
        std::lock_guard guard(s.lock);
        if (!s.instance) {
            // The constructor runs with the lock held, and std::mutex is not recursive: nothing it
            // calls may come back to sharedInstance or existingInstance.
            s.instance = RefPtr<WKLSounds>::make();
            made = true;
        }
        sounds = s.instance.get();
    }
    // Only the call that made the catalogue loads the files, and it does so with the lock free
    // again.
    if (made)
        sounds->preloadSfx();
    return sounds;
}

WKLSounds* WKLSounds::existingInstance() {
    std::lock_guard guard(shared().lock);
    return shared().instance.get();
}

void WKLSounds::purgeSharedInstance() {
    // Declared outside the locked block so that the reference is dropped after the unlock; a
    // destructor run by it does not hold the lock.
    RefPtr<WKLSounds> old;
    {
        std::lock_guard guard(shared().lock);
        old = std::move(shared().instance);
    }
}

const char* WKLSounds::fileForSound(int soundId) {
    return validSound(soundId) ? kFiles[static_cast<std::size_t>(soundId)] : nullptr;
}

std::span<const int> WKLSounds::preloadOrder() {
    return kPreloadOrder;
}

int WKLSounds::groupFor(int soundId) {
    return validSound(soundId) ? kGroups[static_cast<std::size_t>(soundId)] : -1;
}

float WKLSounds::gainAdjustmentForMusicTrack(const std::string& file) {
    for (const MusicTrim& entry : kMusicTrims)
        if (file == entry.file)
            return entry.trim;
    return 0;
}

VASoundEngine* WKLSounds::engine() {
    return VAAudioManager::sharedManager()->soundEngine();
}

WKLSounds::WKLSounds() {
    // Before anything makes the audio manager; a manager made earlier keeps its mode.
    VAAudioManager::configure(VAAudioManager::FxPlusMusicIfNoOtherAudio);
    const std::vector<int> groupSizes(kGroupSizes.begin(), kGroupSizes.end());
    // Written back at once, so that the profile's keys exist from the first start.
    load();
    save();
    engine()->defineSourceGroups(groupSizes);
    // Governs engines made from now on; the running one keeps the rate it opened with.
    VASoundEngine::setMixerSampleRate(22050.0f);
    // The plain volume, without a trim; startBackGroundMusic applies the trim of the tune it
    // starts.
    backgroundMusicSource()->setVolume(_musicVolume);
    _currentLoopingSfx = -1;
}

WKLSounds::~WKLSounds() {
    // The crowd source loops, so it is stopped here rather than left to end by itself.
    if (_crowdSfx)
        _crowdSfx->stop();
}

void WKLSounds::preloadSfx() {
    VASoundEngine* soundEngine = engine();
    for (int soundId : kPreloadOrder) {
        const char* file = kFiles[static_cast<std::size_t>(soundId)];
        // The engine logs a file it cannot read; its plays are then refused.
        soundEngine->loadBuffer(soundId, file);
    }
}

std::uint32_t WKLSounds::playSFX(int soundId, bool loop) {
    return playSFXWithPitch(1.0f, 0.0f, soundId, loop);
}

std::uint32_t WKLSounds::playSFXWithPitch(float pitch, float gainAdjustment, int soundId, bool loop) {
    return playSFXWithPitch(pitch, gainAdjustment, soundId, loop, Pan{0.0f});
}

std::uint32_t WKLSounds::playSFXWithPitch(float pitch, float gainAdjustment, int soundId, bool loop,
                                          Pan pan) {
    if (!validSound(soundId)) {
        Log::error("WKLSounds: sound id %d is outside 0-%d; nothing played", soundId, SoundCount - 1);
        return VASoundEngine::Refused;
    }
    // The adjustment is a change in percent: at an effect volume of 0.8, -25 gives 0.8 + 0.8 *
    // -0.25 = 0.6. Anything under -100 counts as -100, a gain of 0, and anything over 100 as 100,
    // twice the volume.
    const float adjustment = std::max(gainAdjustment, -100.0f);
    const float factor = adjustment > 100.0f ? 1.0f : adjustment / 100.0f;
    const float gain = _sfxVolume + _sfxVolume * factor;
    // Written as a negated >= so that a NaN gain, for which the comparison is false, is turned
    // away here too.
    if (!(static_cast<double>(gain) >= VolumeFloor))
        return BelowVolumeFloor;
    // A NaN position plays centred rather than handing OpenAL a NaN.
    const float clampedPan = std::isnan(pan.value) ? 0.0f : std::max(std::min(pan.value, 1.0f), -1.0f);
    const int group = groupFor(soundId);
    const std::uint32_t result = engine()->playSound(soundId, group, pitch, clampedPan, gain, loop);
    // Only a looped boat system sound becomes the one stopLoopingSfx ends; other loops are stopped
    // by id, by source name or with their group.
    if (group == kBoatSystemGroup && loop)
        _currentLoopingSfx = soundId;
    // Only the latest play of an id is kept. To stop an earlier one that still sounds, the caller
    // needs the name it was given and stopSfxByAluInt. A play turned away above leaves the entry
    // as it was.
    _aluArray[static_cast<std::size_t>(soundId)] = result;
    return result;
}

std::uint32_t WKLSounds::playSFXWithPitch(float pitch, float gainAdjustment, int soundId, bool loop,
                                          Distance distance) {
    const bool tablet = platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad;
    const float reach = tablet                                            ? TabletReach
                        : GlobalSettings::sharedInstance()->isOnRetina4() ? Retina4Reach
                                                                          : PhoneReach;
    const float d = distance.value;
    float pan = 0.0f;
    // Out of reach, the cut of 100 brings the gain to 0 unless the caller passed a positive
    // adjustment, and the Pan form then answers BelowVolumeFloor.
    if (std::fabs(d) >= reach) {
        gainAdjustment -= 100.0f;
    } else {
        const float edge = tablet ? TabletEdge : PhoneEdge;
        // On a phone, with reach 1400 and edge 100, a distance of -700 gives a pan of -700 / 1300,
        // about -0.54, and a cut of 50. From 1300 outwards the quotient is 1 or more, and the Pan
        // form limits it to 1.
        pan = d / (reach - edge);
        gainAdjustment -= 100.0f * std::fabs(d) / reach;
    }
    return playSFXWithPitch(pitch, gainAdjustment, soundId, loop, Pan{pan});
}

std::uint32_t WKLSounds::playSFXRandomFrom(int firstId, int lastId, bool loop) {
    if (!validSound(firstId) || !validSound(lastId) || lastId < firstId) {
        Log::error("WKLSounds: no sound to draw from ids %d to %d", firstId, lastId);
        return VASoundEngine::Refused;
    }
    // Both ends can be drawn: for 5 to 7 the remainder by 3 is 0, 1 or 2, giving 5, 6 or 7. The
    // range should not span 4, 33 or 46, for which the catalogue loads no file.
    const int soundId = firstId + std::rand() % (lastId - firstId + 1);
    return playSFXWithPitch(1.0f, 0.0f, soundId, loop);
}

void WKLSounds::stopSfxByAluInt(std::uint32_t sourceName) {
    engine()->stopSound(sourceName);
}

void WKLSounds::stopSfx(int soundId) {
    if (!validSound(soundId)) {
        Log::error("WKLSounds: sound id %d is outside 0-%d; nothing stopped", soundId, SoundCount - 1);
        return;
    }
    engine()->stopSound(_aluArray[static_cast<std::size_t>(soundId)]);
    // Forgotten, so that a second stop of this id does not name the old source again.
    _aluArray[static_cast<std::size_t>(soundId)] = 0;
}

void WKLSounds::stopLoopingSfx() {
    // -1 stands for no loop on record and must not reach the array as an index.
    if (_currentLoopingSfx != -1)
        engine()->stopSound(_aluArray[static_cast<std::size_t>(_currentLoopingSfx)]);
    _currentLoopingSfx = -1;
}

void WKLSounds::stopAllEffectButMenu() {
    VASoundEngine* soundEngine = engine();
    // Group 2, the menu and result jingles, is left out. The names of its sounds are still cleared
    // below, so afterwards a jingle that plays on is reached by its returned name and not through
    // stopSfx.
    for (int group : {0, 1, 3})
        soundEngine->stopSourceGroup(group);
    clearAlus();
}

void WKLSounds::stopAllEffect() {
    engine()->stopAllSounds();
    clearAlus();
}

// Only the engine sound and the music are paused. Other effects are stopped for good: resume and
// resumeAll bring back just those two. The noted source names and the loop on record are not
// cleared here.
void WKLSounds::pauseEngineAndSources() {
    if (VASoundSource* engineSound = _engineSfx.get())
        engineSound->pause();
    engine()->stopAllSounds();
    VAAudioManager::sharedManager()->pauseBackgroundMusic();
}

void WKLSounds::pause() {
    pauseEngineAndSources();
}

void WKLSounds::resume() {
    if (VASoundSource* engineSound = _engineSfx.get())
        engineSound->play();
    fadeInMusic();
}

void WKLSounds::fadeInMusic() {
    VAAudioManager::sharedManager()->resumeBackgroundMusic();
}

// Goes further than pause: the music is stopped instead of paused, and both the loop on record and
// the noted source names are forgotten.
void WKLSounds::stop() {
    if (VASoundSource* engineSound = _engineSfx.get())
        engineSound->stop();
    _currentLoopingSfx = -1;
    engine()->stopAllSounds();
    VAAudioManager::sharedManager()->stopBackgroundMusic();
    stopAllEffect();
}

// Silences the effects as stop does but lets the music go on. The engine sound stays stopped until
// resume, resumeAll or its owner plays it.
void WKLSounds::restart() {
    if (VASoundSource* engineSound = _engineSfx.get())
        engineSound->stop();
    _currentLoopingSfx = -1;
    engine()->stopAllSounds();
    VAAudioManager::sharedManager()->resumeBackgroundMusic();
    stopAllEffect();
    fadeInMusic();
}

void WKLSounds::playCrowdSfx() {
    if (!_crowdSfx) {
        _crowdSfx = engine()->soundSourceForSound(kCrowdSound, groupFor(kCrowdSound));
        // A failed request leaves the pointer null, so the next call asks again; once obtained,
        // the source is kept and reused.
        if (!_crowdSfx)
            return;
        _crowdSfx->setLooping(true);
    }
    // Set on each play, since a fade may have left the gain low and the effect volume may have
    // changed in between.
    _crowdSfx->setGain(_sfxVolume);
    _crowdSfx->play();
}

void WKLSounds::fadeOutCrowdSfx() {
    if (_crowdSfx)
        VAXPropertyModifierAction::fadeSoundEffect(1.2f, 0.0f, VAFloatInterpolator::SCurve, true,
                                                   _crowdSfx.get());
}

// Heard at once, with the trim of the tune the source holds, if it holds one. The new value
// reaches the defaults only through save.
void WKLSounds::adjustMusicVolume(float volume) {
    _musicVolume = volume;
    VALongAudioSource* music = backgroundMusicSource();
    const std::string& path = music->audioSourceFilePath();
    music->setVolume(path.empty() ? _musicVolume : realMusicVolumeFor(path));
}

// Counts from the next play on: no gain already handed out is touched, and the crowd loop takes
// the new volume at its next playCrowdSfx.
void WKLSounds::adjustSfxVolume(float volume) {
    _sfxVolume = volume;
}

float WKLSounds::realMusicVolumeFor(const std::string& file) const {
    // With a music volume of 0.5 and a trim of -30 this is 0.5 + 0.5 * -30 / 100 = 0.35.
    return _musicVolume + _musicVolume * gainAdjustmentForMusicTrack(file) / 100.0f;
}

void WKLSounds::save() const {
    platform::Defaults& defaults = platform::Defaults::standard();
    defaults.set(GlobalSettings::keyForCurrentProfile(kMusicVolumeKey), _musicVolume);
    defaults.set(GlobalSettings::keyForCurrentProfile(kSfxVolumeKey), _sfxVolume);
}

void WKLSounds::load() {
    const platform::Defaults& defaults = platform::Defaults::standard();
    // The store is outside data: a value that is no volume is replaced, so no NaN or huge gain reaches
    // OpenAL.
    auto stored = [&defaults](const char* key) {
        const std::string profileKey = GlobalSettings::keyForCurrentProfile(key);
        const platform::PropertyValue object = defaults.object(profileKey);
        // A profile that has never stored this key starts at full volume.
        if (object.isNull())
            return 1.0f;
        // Numbers, and text that reads wholly as a number.
        const std::string* text = object.string();
        char* end = nullptr;
        const double number = text ? std::strtod(text->c_str(), &end) : object.toDouble();
        // strtod leaves end at the first character it did not read, so "0.5x" is refused because
        // end points at the x. The end is looked at only when there is text; for a number it is
        // still null.
        const bool readable = object.isNumber() || (text && !text->empty() && *end == '\0');
        const auto value = static_cast<float>(number);
        // Text such as "nan" or "inf" is read by strtod to its end and so counts as readable;
        // isfinite is what turns it away.
        if (!readable || !std::isfinite(value)) {
            Log::warning("WKLSounds: stored %s is not a number; using 1.0", profileKey.c_str());
            return 1.0f;
        }
        if (value < 0.0f || value > 1.0f) {
            Log::warning("WKLSounds: stored %s of %g is outside 0-1; clamped", profileKey.c_str(),
                         static_cast<double>(value));
            return std::clamp(value, 0.0f, 1.0f);
        }
        return value;
    };
    adjustSfxVolume(stored(kSfxVolumeKey));
    adjustMusicVolume(stored(kMusicVolumeKey));
}

void WKLSounds::setEngineSfx(VASoundSource* source) {
    _engineSfx = source;
}

void WKLSounds::preloadBackgroundMusic(const std::string& file) {
    if (postedToMainThread([file] { preloadBackgroundMusic(file); }))
        return;
    VAAudioManager* manager = VAAudioManager::sharedManager();
    // Asks the volume set on the source, not _musicVolume, and drops the request when the music
    // could not be heard.
    if (static_cast<double>(manager->backgroundMusic()->volume()) >= VolumeFloor)
        manager->preloadBackgroundMusic(file);
}

void WKLSounds::startBackGroundMusic(const std::string& file, bool loop) {
    if (postedToMainThread([file, loop] { startBackGroundMusic(file, loop); }))
        return;
    VAAudioManager* manager = VAAudioManager::sharedManager();
    VALongAudioSource* music = manager->backgroundMusic();
    const float volume = sharedInstance()->realMusicVolumeFor(file);
    // Set before the returns below, so the new volume holds even when no tune is started. An empty
    // name or a volume under the floor leaves a tune that is already playing to run on.
    music->setVolume(volume);
    if (file.empty() || static_cast<double>(volume) < VolumeFloor)
        return;
    // Asking for the tune that is already playing does not start it over; the loop argument is
    // then not applied.
    if (manager->isBackgroundMusicPlaying() && music->audioSourceFilePath() == file)
        return;
    manager->stopBackgroundMusic();
    manager->playBackgroundMusic(file, loop);
}

void WKLSounds::stopBackGroundMusic() {
    if (postedToMainThread([] { stopBackGroundMusic(); }))
        return;
    VAAudioManager* manager = VAAudioManager::sharedManager();
    manager->stopBackgroundMusic();
    // Takes the last tune's trim off again: after one trimmed by -60 at full volume, the source
    // goes from 0.4 back to 1.0. preloadBackgroundMusic then judges by the player's own setting.
    manager->backgroundMusic()->setVolume(sharedInstance()->musicVolume());
}

void WKLSounds::pauseBackGroundMusic() {
    if (postedToMainThread([] { pauseBackGroundMusic(); }))
        return;
    VAAudioManager::sharedManager()->pauseBackgroundMusic();
}

void WKLSounds::resumeBackGroundMusic() {
    if (postedToMainThread([] { resumeBackGroundMusic(); }))
        return;
    VAAudioManager::sharedManager()->resumeBackgroundMusic();
}

// Unlike the music calls above, this and resumeAll are not handed to the main thread and must be
// called there. Both go through sharedInstance, so they make the catalogue and load its files if
// there is none yet.
void WKLSounds::pauseAll() {
    sharedInstance()->pauseEngineAndSources();
}

void WKLSounds::resumeAll() {
    WKLSounds* sounds = sharedInstance();
    if (VASoundSource* engineSound = sounds->_engineSfx.get())
        engineSound->play();
    VAAudioManager::sharedManager()->resumeBackgroundMusic();
}
