/*
 * Drives the sound catalogue through its public calls and then reads the OpenAL sources back, so
 * gain, pan, pitch and play state are checked where they take effect. A play returns a source name
 * or a refusal code, and aluArray keeps the latest name for each id, which the tests compare. The
 * catalogue, audio manager, settings, stored defaults and device profile are shared by the whole
 * process. The fixture therefore resets them around each test, and the catalogue itself is made by
 * the first sharedInstance call inside a test.
 */
#include "audio/AudioTest.h"

#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "audio/VALongAudioSource.h"
#include "audio/VASoundSource.h"
#include "engine/core/time/VLActionManager.h"
#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <set>

namespace {

using platform::Defaults;
using platform::DeviceProfile;

// The catalogue over the generated bundle, mixing into the loopback device. Each test starts on profile 0
// with no stored volumes and ends with the catalogue and the audio manager gone.
class WKLSoundsTest : public AudioTest {
protected:
    void SetUp() override {
        // The settings singleton lives for the process: made before the object count starts.
        GlobalSettings::sharedInstance()->changeProfile(0);
        // Must come before a test makes the catalogue, which reads the current profile's stored
        // volumes on creation; a leftover value would replace the expected 1.0.
        clearStoredVolumes();
        AudioTest::SetUp();
    }
    // The catalogue goes first, while the base fixture is still up. Volumes are cleared once it is
    // gone, and the device profile and Retina 4 flag are put back because the distance test
    // changes both and may end early on a failed assertion.
    void TearDown() override {
        WKLSounds::purgeSharedInstance();
        AudioTest::TearDown();
        clearStoredVolumes();
        GlobalSettings::sharedInstance()->changeProfile(0);
        GlobalSettings::sharedInstance()->setIsOnRetina4(false);
        DeviceProfile::setCurrent(DeviceProfile::forKind(DeviceProfile::Kind::Retina));
    }
    static void clearStoredVolumes() {
        // Stored keys are the profile's prefix followed by the volume key, so both keys are
        // removed under each prefix and not just for the current profile.
        for (int profile = 0; profile < GlobalSettings::ProfileCount; ++profile)
            for (const char* key : {WKLSounds::kMusicVolumeKey, WKLSounds::kSfxVolumeKey})
                Defaults::standard().remove(GlobalSettings::profSaveStr(profile) + key);
    }
    static VASoundEngine* engine() { return VAAudioManager::sharedManager()->soundEngine(); }
    static float sourceFloat(std::uint32_t source, ALenum what) {
        // A failed query leaves the value untouched, and -99 matches none of the expected gains or
        // pitches.
        float value = -99;
        alGetSourcef(source, what, &value);
        return value;
    }
    // Pan is read as the x coordinate of the source position: -1 is left, 0 centre, 1 right.
    static float sourcePan(std::uint32_t source) {
        float position[3] = {-99, -99, -99};
        alGetSourcefv(source, AL_POSITION, position);
        return position[0];
    }
    static bool sourcePlaying(std::uint32_t source) {
        // Zero is none of the OpenAL source states, so a query that fails reads as not playing.
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    // Plays report failure through reserved values of the same unsigned type as source names. Zero
    // is excluded too, since aluArray uses it for an id that has no source.
    static bool isSource(std::uint32_t value) {
        return value != VASoundEngine::Refused && value != VASoundEngine::NoSource &&
               value != WKLSounds::BelowVolumeFloor && value != 0;
    }
};

TEST_F(WKLSoundsTest, LoadsEveryEffectFileAtFirstUseInTheCatalogueOrder) {
    // Lists 49 ids: 0 to 51 without 4, 33 and 46. The order is part of the check, for example 49
    // after 51 and 30 well before 19.
    const std::vector<int> expectedOrder = {
        0,  1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 28, 29, 18, 20, 21, 22, 23, 24,
        47, 48, 50, 51, 49, 27, 30, 25, 26, 31, 32, 19, 34, 35, 36, 37, 38, 39, 45, 40, 41, 42, 43, 44};
    const auto order = WKLSounds::preloadOrder();
    EXPECT_EQ(std::vector<int>(order.begin(), order.end()), expectedOrder);

    WKLSounds* sounds = WKLSounds::sharedInstance();
    EXPECT_EQ(WKLSounds::sharedInstance(), sounds);
    std::set<std::string> files;
    for (int id = 0; id < WKLSounds::SoundCount; ++id) {
        const bool hasFile = id != 4 && id != 33 && id != 46;
        EXPECT_EQ(WKLSounds::fileForSound(id) != nullptr, hasFile) << id;
        // Creating the catalogue must already have loaded each buffer, as nothing has been played
        // at this point. Ids without a file must leave their buffer unused.
        EXPECT_EQ(engine()->bufferState(id),
                  hasFile ? VASoundEngine::BufferState::Loaded : VASoundEngine::BufferState::Unused)
            << id << " " << (hasFile ? WKLSounds::fileForSound(id) : "");
        if (hasFile)
            files.insert(WKLSounds::fileForSound(id));
    }
    EXPECT_EQ(files.size(), 48u) << "ids 19 and 30 share one file";
    EXPECT_STREQ(WKLSounds::fileForSound(19), WKLSounds::fileForSound(30));
    // Id 4 lies within the catalogue and has a group, yet it is refused because there is no file
    // behind it.
    EXPECT_EQ(sounds->playSFX(4, false), VASoundEngine::Refused) << "an id without a file plays nothing";
    EXPECT_EQ(sounds->currentLoopingSfx(), -1);
    EXPECT_EQ(engine()->sourceGroupTotal(), 4u);
}

TEST_F(WKLSoundsTest, GroupsByIdRange) {
    struct Case {
        int id;
        int group;
    };
    // Each range is tested at both ends: 0 to 4 is group 0, 5 to 33 group 1, 34 to 46 group 2 and
    // 47 to 51 group 3. Ids on either side give -1.
    const Case cases[] = {{0, 0},  {4, 0},  {5, 1},  {24, 1},  {33, 1},  {34, 2},
                          {46, 2}, {47, 3}, {51, 3}, {52, -1}, {-1, -1}, {1000, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(WKLSounds::groupFor(c.id), c.group) << c.id;
}

TEST_F(WKLSoundsTest, GainAndPanFromVolumeAdjustmentAndPan) {
    WKLSounds* sounds = WKLSounds::sharedInstance();
    struct Case {
        float sfxVolume;
        float adjustment;
        float pan;
        float gain; // < 0: nothing plays
        float playedPan;
    };
    // Gain is the volume times (1 + adjustment / 100), held at 1: 0.5 with 50 gives 0.75, and 0.5
    // with 150 would give 1.25 but plays at 1. The floor lies between 0.004 (adjustment -99.6) and
    // 0.006 (-99.4). A NaN adjustment plays nothing, while a NaN pan only falls back to the
    // centre.
    const Case cases[] = {
        {1.0f, 0, 0, 1.0f, 0},
        {0.5f, 0, 0.25f, 0.5f, 0.25f},
        {0.5f, 50, 0, 0.75f, 0},
        {0.5f, 100, 0, 1.0f, 0},
        {0.5f, 150, 0, 1.0f, 0},
        {0.5f, -50, 0, 0.25f, 0},
        {0.8f, 0, 3.0f, 0.8f, 1.0f},
        {0.8f, 0, -2.0f, 0.8f, -1.0f},
        {1.0f, -100, 0, -1, 0},
        {1.0f, -250, 0, -1, 0},
        {0.0f, 0, 0, -1, 0},
        {1.0f, -99.6f, 0, -1, 0},
        {1.0f, -99.4f, 0, 0.006f, 0},
        {1.0f, std::nanf(""), 0, -1, 0},
        {1.0f, 0, std::nanf(""), 1.0f, 0},
    };
    for (const Case& c : cases) {
        sounds->adjustSfxVolume(c.sfxVolume);
        // Earlier cases may have left a source name here, so the comparison is with that name and
        // not with zero.
        const std::uint32_t before = sounds->aluArray()[12];
        const std::uint32_t result =
            sounds->playSFXWithPitch(1.5f, c.adjustment, 12, false, WKLSounds::Pan{c.pan});
        if (c.gain < 0) {
            EXPECT_EQ(result, WKLSounds::BelowVolumeFloor) << c.sfxVolume << " " << c.adjustment;
            EXPECT_EQ(sounds->aluArray()[12], before) << "a play below the floor changes nothing";
            continue;
        }
        ASSERT_TRUE(isSource(result)) << c.sfxVolume << " " << c.adjustment;
        EXPECT_EQ(sounds->aluArray()[12], result);
        EXPECT_NEAR(sourceFloat(result, AL_GAIN), c.gain, 1e-4) << c.sfxVolume << " " << c.adjustment;
        EXPECT_NEAR(sourcePan(result), c.playedPan, 1e-6) << c.pan;
        EXPECT_NEAR(sourceFloat(result, AL_PITCH), 1.5f, 1e-6);
    }
}

TEST_F(WKLSoundsTest, DistanceGivesPanAndAttenuationByDevice) {
    struct Case {
        DeviceProfile::Kind device;
        float distance;
        float pan;
        float gain; // sfx volume 1, adjustment 0; < 0: nothing plays
    };
    // Pan is distance / width, clamped to 1 either way, and gain is 1 - |distance| / reach. Width
    // and reach are 1300 and 1400 on Retina, 1556.62 and 1656.62 on Retina 4, 2786.62 and 2986.62
    // on the tablet. At 650 on Retina that gives pan 0.5 and gain about 0.536. From the reach
    // outwards the sound is cut completely, unless the caller adds a boost.
    const Case cases[] = {
        {DeviceProfile::Kind::Retina, 0, 0, 1.0f},
        {DeviceProfile::Kind::Retina, 650, 0.5f, 1 - 650 / 1400.0f},
        {DeviceProfile::Kind::Retina, -650, -0.5f, 1 - 650 / 1400.0f},
        {DeviceProfile::Kind::Retina, 1350, 1.0f, 1 - 1350 / 1400.0f}, // 1350 / 1300 is clamped
        {DeviceProfile::Kind::Retina, 1400, 0, -1},                    // at the reach: the far rule
        {DeviceProfile::Kind::Retina, -5000, 0, -1},
        {DeviceProfile::Kind::Retina4, 1400, 1400 / 1556.62f, 1 - 1400 / 1656.62f},
        {DeviceProfile::Kind::Retina4, 1600, 1.0f, 1 - 1600 / 1656.62f},
        {DeviceProfile::Kind::Retina4, -778.31f, -0.5f, 1 - 778.31f / 1656.62f},
        {DeviceProfile::Kind::Retina4, 1656.62f, 0, -1},
        {DeviceProfile::Kind::Tablet, 1393.31f, 0.5f, 1 - 1393.31f / 2986.62f},
        {DeviceProfile::Kind::Tablet, 2000, 2000 / 2786.62f, 1 - 2000 / 2986.62f},
        {DeviceProfile::Kind::Tablet, 2986.62f, 0, -1},
    };
    WKLSounds* sounds = WKLSounds::sharedInstance();
    for (const Case& c : cases) {
        DeviceProfile::setCurrent(DeviceProfile::forKind(c.device));
        // The screen is described in two places, the device profile and this settings flag, so
        // each case sets both to agree.
        GlobalSettings::sharedInstance()->setIsOnRetina4(c.device == DeviceProfile::Kind::Retina4);
        const std::uint32_t result =
            sounds->playSFXWithPitch(1.0f, 0.0f, 18, false, WKLSounds::Distance{c.distance});
        if (c.gain < 0) {
            EXPECT_EQ(result, WKLSounds::BelowVolumeFloor) << c.distance;
            continue;
        }
        ASSERT_TRUE(isSource(result)) << c.distance;
        EXPECT_NEAR(sourcePan(result), c.pan, 1e-4) << static_cast<int>(c.device) << " " << c.distance;
        EXPECT_NEAR(sourceFloat(result, AL_GAIN), c.gain, 1e-4)
            << static_cast<int>(c.device) << " " << c.distance;
    }
    // A caller's boost carries the far rule's cut: +100 at the reach plays at the plain volume, centred.
    DeviceProfile::setCurrent(DeviceProfile::forKind(DeviceProfile::Kind::Retina));
    GlobalSettings::sharedInstance()->setIsOnRetina4(false);
    // The cut of -100 and the boost of +100 add up to 0, which leaves gain 1. The pan stays 0
    // instead of the clamped 1 that 1400 / 1300 would give.
    const std::uint32_t boosted =
        sounds->playSFXWithPitch(1.0f, 100.0f, 18, false, WKLSounds::Distance{1400});
    ASSERT_TRUE(isSource(boosted));
    EXPECT_NEAR(sourceFloat(boosted, AL_GAIN), 1.0f, 1e-4);
    EXPECT_NEAR(sourcePan(boosted), 0.0f, 1e-6);
}

TEST_F(WKLSoundsTest, IdsOutsideTheCatalogueAreRefusedWithALogLine) {
    WKLSounds* sounds = WKLSounds::sharedInstance();
    // A snapshot taken before the bad calls, to show afterwards that a refusal touches no entry.
    const auto alus = sounds->aluArray();
    struct Case {
        const char* what;
        std::function<std::uint32_t()> call;
    };
    // The text is the number the log line must contain. For the random draws that is the bound at
    // fault: 30 for the reversed range 30 to 20, and 60 for the range that runs past the last id.
    const Case cases[] = {
        {"52", [&] { return sounds->playSFX(52, false); }},
        {"-1", [&] { return sounds->playSFXWithPitch(1.0f, 0.0f, -1, true); }},
        {"200", [&] { return sounds->playSFXWithPitch(1.0f, 0.0f, 200, false, WKLSounds::Distance{10}); }},
        {"30", [&] { return sounds->playSFXRandomFrom(30, 20, false); }},
        {"60", [&] { return sounds->playSFXRandomFrom(5, 60, false); }},
        {"70",
         [&] {
             // stopSfx has no result to check, so the lambda supplies the refusal code itself;
             // only the log line is really tested here.
             sounds->stopSfx(70);
             return VASoundEngine::Refused;
         }},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(c.call(), VASoundEngine::Refused) << c.what;
        const std::string log = ::testing::internal::GetCapturedStderr();
        // Exactly one line break means the refusal is logged once, not again by each function the
        // call passes through.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.what), std::string::npos) << log;
    }
    EXPECT_EQ(sounds->aluArray(), alus);
    // The call with id -1 asked for a loop, so this also shows that a refused loop is not
    // remembered.
    EXPECT_EQ(sounds->currentLoopingSfx(), -1);

    // Inside the range, the draw lands on the ids given.
    std::srand(7);
    for (int i = 0; i < 20; ++i) {
        // The array is read after the play, so the returned name must be the one just recorded
        // under 40 or 41.
        const std::uint32_t result = sounds->playSFXRandomFrom(40, 41, false);
        EXPECT_TRUE(result == sounds->aluArray()[40] || result == sounds->aluArray()[41]);
    }
    // Equal bounds are a valid range holding one id, unlike the reversed bounds refused above.
    EXPECT_EQ(sounds->playSFXRandomFrom(25, 25, false), sounds->aluArray()[25]);
}

TEST_F(WKLSoundsTest, LoopingBoatSystemSoundsAndTheirStop) {
    WKLSounds* sounds = WKLSounds::sharedInstance();
    // Ids 47 to 51 form the boat-system group. A looping play from it is remembered in
    // currentLoopingSfx, which is how stopLoopingSfx later knows what to stop.
    const std::uint32_t repair = sounds->playSFX(48, true);
    ASSERT_TRUE(isSource(repair));
    EXPECT_EQ(sounds->currentLoopingSfx(), 48);
    ALint looping = 0;
    alGetSourcei(repair, AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);

    sounds->playSFX(24, true);
    EXPECT_EQ(sounds->currentLoopingSfx(), 48) << "a loop outside the boat systems is not remembered";
    sounds->playSFX(50, false);
    EXPECT_EQ(sounds->currentLoopingSfx(), 48) << "a single play does not replace the loop";

    // The boat-system group has one source: the stun sound cut the repair loop.
    EXPECT_EQ(sounds->aluArray()[50], repair);
    sounds->playSFX(49, true);
    EXPECT_EQ(sounds->currentLoopingSfx(), 49);
    // Sound 49 plays on the same single source, so the name saved for the repair loop now reports
    // the state of 49, here and after the stop below.
    EXPECT_TRUE(sourcePlaying(repair));
    sounds->stopLoopingSfx();
    EXPECT_EQ(sounds->currentLoopingSfx(), -1);
    EXPECT_FALSE(sourcePlaying(repair));
    // A second stop with nothing remembered must do nothing and leave -1 in place.
    sounds->stopLoopingSfx();
    EXPECT_EQ(sounds->currentLoopingSfx(), -1);

    // One id stopped, then everything but the menus.
    const std::uint32_t splash = sounds->playSFX(18, true);
    const std::uint32_t menu = sounds->playSFX(34, false);
    const std::uint32_t engineLoop = sounds->playSFX(1, true);
    sounds->stopSfx(18);
    EXPECT_FALSE(sourcePlaying(splash));
    // Stopping an id also clears its entry, so the old name cannot be used for a source that may
    // since play another sound.
    EXPECT_EQ(sounds->aluArray()[18], 0u);
    // Started again so that the group-wide stop has this sound to deal with as well as the engine
    // loop.
    sounds->playSFX(18, true);
    sounds->stopAllEffectButMenu();
    EXPECT_TRUE(sourcePlaying(menu));
    EXPECT_FALSE(sourcePlaying(engineLoop));
    EXPECT_FALSE(sourcePlaying(sounds->aluArray()[18]));
    // The menu entry is cleared too, although its sound is still playing. The test needs its own
    // copy of the name to follow it.
    EXPECT_EQ(sounds->aluArray(), (std::array<std::uint32_t, WKLSounds::SoundCount>{}));
    // Menu sounds stop here even though their array entry is already zero, so this stop cannot
    // depend on the array.
    sounds->stopAllEffect();
    EXPECT_FALSE(sourcePlaying(menu));
}

TEST_F(WKLSoundsTest, CrowdLoopHoldsItsSourceAndFadesOut) {
    WKLSounds* sounds = WKLSounds::sharedInstance();
    sounds->adjustSfxVolume(0.6f);
    sounds->playCrowdSfx();
    // The second call must keep using the source already held. Taking another would leave only
    // fourteen for the rotation below.
    sounds->playCrowdSfx();
    // Fifteen plays of group 1 rotate over the fifteen sources left to it; none is the crowd's.
    std::set<std::uint32_t> used;
    for (int i = 0; i < 15; ++i)
        used.insert(sounds->playSFX(5, false));
    EXPECT_EQ(used.size(), 15u);
    std::uint32_t crowd = 0;
    // Indices 2 to 17 are the sixteen sources of group 1. Fifteen turned up in the rotation, so
    // the one missing from the set is held by the crowd loop.
    for (int index = 2; index < 18; ++index) {
        const std::uint32_t name = engine()->sourceNameAtIndex(index);
        if (!used.count(name))
            crowd = name;
    }
    ASSERT_NE(crowd, 0u);
    EXPECT_TRUE(sourcePlaying(crowd));
    EXPECT_NEAR(sourceFloat(crowd, AL_GAIN), 0.6f, 1e-5);
    ALint looping = 0;
    alGetSourcei(crowd, AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);

    // The fade is an action that moves only when the action manager is updated, so the test steps
    // it by hand. After 36 frames, 0.6 seconds, the gain is near half of 0.6; 40 more frames take
    // it past the end, where the source stops.
    sounds->fadeOutCrowdSfx();
    for (int frame = 0; frame < 36; ++frame)
        director()->actionManager()->update(1.0f / 60);
    EXPECT_TRUE(sourcePlaying(crowd));
    EXPECT_NEAR(sourceFloat(crowd, AL_GAIN), 0.3f, 0.02f) << "half-way along the S-curve";
    for (int frame = 0; frame < 40; ++frame)
        director()->actionManager()->update(1.0f / 60);
    EXPECT_FALSE(sourcePlaying(crowd));

    // The source survives the fade and must get its full gain back, or the crowd would return
    // silent.
    sounds->playCrowdSfx();
    EXPECT_TRUE(sourcePlaying(crowd)) << "the same source plays again";
    EXPECT_NEAR(sourceFloat(crowd, AL_GAIN), 0.6f, 1e-5);
}

TEST_F(WKLSoundsTest, VolumesRoundTripPerProfile) {
    // The prefixes are written out instead of taken from profSaveStr, so a change to the key
    // format, which would orphan volumes already stored, makes the test fail.
    const char* prefixes[] = {"11", "?22!", "?33!"};
    {
        WKLSounds* sounds = WKLSounds::sharedInstance();
        EXPECT_FLOAT_EQ(sounds->musicVolume(), 1.0f);
        EXPECT_FLOAT_EQ(sounds->sfxVolume(), 1.0f);
        EXPECT_TRUE(Defaults::standard().contains("11music_volume")) << "written back at once";
        EXPECT_FLOAT_EQ(Defaults::standard().floatForKey("11sfx_volume"), 1.0f);

        // Each profile gets its own pair: music 0.2, 0.3, 0.4 and effects 0.7, 0.6, 0.5. save
        // writes under whichever profile is current, so the profile has to change first.
        for (int profile = 0; profile < 3; ++profile) {
            GlobalSettings::sharedInstance()->changeProfile(profile);
            sounds->adjustMusicVolume(0.2f + 0.1f * static_cast<float>(profile));
            sounds->adjustSfxVolume(0.7f - 0.1f * static_cast<float>(profile));
            sounds->save();
        }
        for (int profile = 0; profile < 3; ++profile) {
            const std::string prefix = prefixes[profile];
            EXPECT_FLOAT_EQ(Defaults::standard().floatForKey(prefix + "music_volume"),
                            0.2f + 0.1f * static_cast<float>(profile));
            EXPECT_FLOAT_EQ(Defaults::standard().floatForKey(prefix + "sfx_volume"),
                            0.7f - 0.1f * static_cast<float>(profile));
        }
        // Profile 2 was saved last, so its values are still in memory. Starting with profile 1
        // makes a load that does nothing fail at once.
        for (int profile : {1, 0, 2}) {
            GlobalSettings::sharedInstance()->changeProfile(profile);
            sounds->load();
            EXPECT_FLOAT_EQ(sounds->musicVolume(), 0.2f + 0.1f * static_cast<float>(profile));
            EXPECT_FLOAT_EQ(sounds->sfxVolume(), 0.7f - 0.1f * static_cast<float>(profile));
            // Loading must also hand the volume on to the music source, not just store it in the
            // catalogue.
            EXPECT_FLOAT_EQ(VAAudioManager::sharedManager()->backgroundMusic()->volume(),
                            sounds->musicVolume());
        }
    }
    // A new catalogue on profile 1 starts from that profile's stored values.
    WKLSounds::purgeSharedInstance();
    // The profile has to be chosen before the next sharedInstance call, because that call builds
    // the catalogue and reads the stored values.
    GlobalSettings::sharedInstance()->changeProfile(1);
    EXPECT_FLOAT_EQ(WKLSounds::sharedInstance()->musicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(WKLSounds::sharedInstance()->sfxVolume(), 0.6f);
}

TEST_F(WKLSoundsTest, StoredValuesThatAreNoVolumeAreReplacedWithALogLine) {
    struct Case {
        // A property value can hold a number, text or raw bytes, so a case can store something
        // that is not a volume at all.
        platform::PropertyValue stored;
        float volume;
        int logLines;
    };
    // Zero is a valid volume and must not be taken for a missing one, and numeric text such as
    // "0.5" is accepted silently. NaN, 1e30, other text and raw bytes all end up at 1, while -3
    // becomes 0; each of these is logged once.
    const Case cases[] = {
        {0.25, 0.25f, 0}, {0.0, 0.0f, 0},  {"0.5", 0.5f, 0},  {std::nan(""), 1.0f, 1},
        {1e30, 1.0f, 1},  {-3.0, 0.0f, 1}, {"loud", 1.0f, 1}, {platform::PropertyValue::Data{1, 2}, 1.0f, 1},
    };
    WKLSounds* sounds = WKLSounds::sharedInstance();
    for (const Case& c : cases) {
        Defaults::standard().set("11music_volume", c.stored);
        ::testing::internal::CaptureStderr();
        sounds->load();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_FLOAT_EQ(sounds->musicVolume(), c.volume) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.logLines) << log;
        if (c.logLines) {
            EXPECT_NE(log.find("11music_volume"), std::string::npos) << log;
        }
    }
}

TEST_F(WKLSoundsTest, MusicTrimsPerTune) {
    struct Case {
        const char* file;
        float trim;
    };
    // The trim is a percentage taken off the music volume: -60 at volume 0.5 gives 0.5 * 0.4 =
    // 0.2. Names must match exactly, so another case, another extension, an unlisted tune or an
    // empty name gets no trim.
    const Case cases[] = {
        {"WKL_tune_1.m4a", -30}, {"WKL_tune_4.m4a", -40}, {"WKL_tune_5.m4a", -30}, {"WKL_tune_6.m4a", -30},
        {"WKL_tune_7.m4a", -30}, {"WKL_tune_10.m4a", 0},  {"WKL_intro.m4a", -60},  {"WKL_tune_11.m4a", -20},
        {"WKL_tune_2.m4a", 0},   {"wkl_intro.m4a", 0},    {"WKL_intro.ogg", 0},    {"", 0},
    };
    WKLSounds* sounds = WKLSounds::sharedInstance();
    sounds->adjustMusicVolume(0.5f);
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(WKLSounds::gainAdjustmentForMusicTrack(c.file), c.trim) << c.file;
        EXPECT_FLOAT_EQ(sounds->realMusicVolumeFor(c.file), 0.5f * (1 + c.trim / 100)) << c.file;
    }
}

TEST_F(WKLSoundsTest, BackgroundMusicStartsTrimmedAndRestartsOnlyForANewTune) {
    WKLSounds* sounds = WKLSounds::sharedInstance();
    VAAudioManager* manager = VAAudioManager::sharedManager();
    VALongAudioSource* music = manager->backgroundMusic();

    WKLSounds::startBackGroundMusic("WKL_intro.m4a", true);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(music->audioSourceFilePath(), "WKL_intro.m4a");
    // Volume 1 with the intro's trim of -60 gives 0.4.
    EXPECT_FLOAT_EQ(music->volume(), 0.4f);
    EXPECT_EQ(music->numberOfLoops(), -1);

    // A volume change while a tune plays must apply that tune's trim again; otherwise the intro
    // would jump to 0.5.
    sounds->adjustMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(music->volume(), 0.2f) << "40 % of the new volume";

    // The same tune again: only the volume changes, the player is not started anew.
    VAAudioPlayer* player = music->audioSourcePlayer();
    sounds->adjustMusicVolume(1.0f);
    // Passing false for the loop has no effect on a tune that is already playing: the loop count
    // stays at -1, and the same player object shows that nothing was restarted.
    WKLSounds::startBackGroundMusic("WKL_intro.m4a", false);
    EXPECT_EQ(music->audioSourcePlayer(), player);
    EXPECT_EQ(music->numberOfLoops(), -1);
    EXPECT_FLOAT_EQ(music->volume(), 0.4f);

    WKLSounds::startBackGroundMusic("WKL_tune_4.m4a", true);
    EXPECT_EQ(music->audioSourceFilePath(), "WKL_tune_4.m4a");
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    // This tune's trim is -40, so volume 1 becomes 0.6; the intro's trim must not carry over.
    EXPECT_FLOAT_EQ(music->volume(), 0.6f);

    WKLSounds::stopBackGroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(music->volume(), 1.0f) << "the untrimmed volume";

    // Below the floor nothing starts.
    sounds->adjustMusicVolume(0.01f);
    // The trimmed volume is 0.01 * 0.4 = 0.004, too low to start. The volume is still set on the
    // source, but the file path stays that of the previous tune.
    WKLSounds::startBackGroundMusic("WKL_intro.m4a", true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(music->audioSourceFilePath(), "WKL_tune_4.m4a");
    EXPECT_FLOAT_EQ(music->volume(), 0.004f);
}

TEST_F(WKLSoundsTest, MusicStartedFromAWorkerQueueRunsOnTheMainThread) {
    // Made on the main thread beforehand, so the worker finds an existing catalogue and does not
    // create it.
    WKLSounds::sharedInstance();
    VAAudioManager* manager = VAAudioManager::sharedManager();
    auto queue = platform::DispatchQueue::serial("startBackGroundMusic");
    // The main thread waits without draining its queue, as it would inside a frame.
    std::promise<void> posted;
    queue->async([&posted] {
        WKLSounds::startBackGroundMusic("WKL_tune_10.m4a", true);
        posted.set_value();
    });
    // Returns once the worker's call has finished. The main queue has not run yet, so the checks
    // below see the state in which the start is only queued.
    posted.get_future().wait();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying()) << "nothing happens off the main thread";
    EXPECT_EQ(manager->backgroundMusic()->audioSourceFilePath(), "");
    // Runs the queued work on this thread, and only then may the music start.
    platform::DispatchQueue::main().drain();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(manager->backgroundMusic()->audioSourceFilePath(), "WKL_tune_10.m4a");
}

TEST_F(WKLSoundsTest, PauseResumeAndStopReachTheEngineSoundOnlyWhileItLives) {
    WKLSounds* sounds = WKLSounds::sharedInstance();
    WKLSounds::startBackGroundMusic("WKL_tune_5.m4a", true);
    VAAudioManager* manager = VAAudioManager::sharedManager();
    {
        // This reference keeps the engine sound alive for the block. The catalogue is given a
        // plain pointer and must notice when the sound is gone.
        RefPtr<VASoundSource> engineSound = engine()->soundSourceForSound(2, 0);
        ASSERT_TRUE(engineSound);
        engineSound->setLooping(true);
        engineSound->play();
        sounds->setEngineSfx(engineSound.get());
        EXPECT_EQ(sounds->engineSfx(), engineSound.get());
        // An ordinary effect plays alongside, so the pause is checked on the engine sound, a
        // pooled source and the music together.
        const std::uint32_t shot = sounds->playSFX(8, false);

        WKLSounds::pauseAll();
        EXPECT_FALSE(engineSound->isPlaying());
        EXPECT_FALSE(sourcePlaying(shot));
        EXPECT_FALSE(manager->isBackgroundMusicPlaying());
        WKLSounds::resumeAll();
        EXPECT_TRUE(engineSound->isPlaying());
        EXPECT_TRUE(manager->isBackgroundMusicPlaying());

        // Gives stop a remembered loop to clear as well.
        sounds->playSFX(49, true);
        sounds->stop();
        EXPECT_FALSE(engineSound->isPlaying());
        EXPECT_FALSE(manager->isBackgroundMusicPlaying());
        EXPECT_EQ(sounds->currentLoopingSfx(), -1);
        // restart brings back the music but not the engine sound, which stays silent until
        // something plays it again.
        sounds->restart();
        EXPECT_TRUE(manager->isBackgroundMusicPlaying());
        EXPECT_FALSE(engineSound->isPlaying());
    }
    // The end of the block dropped the test's own reference. The pool is drained before the
    // catalogue is asked, so that references waiting there are released too.
    _pool.drain();
    // The race is over and its engine sound gone: the catalogue no longer reaches it.
    EXPECT_EQ(sounds->engineSfx(), nullptr);
    // With no engine sound left, each of these calls must skip it without failing and still act on
    // the music, which is playing again after the final restart.
    sounds->pause();
    sounds->resume();
    WKLSounds::pauseAll();
    WKLSounds::resumeAll();
    sounds->stop();
    sounds->restart();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

} // namespace
