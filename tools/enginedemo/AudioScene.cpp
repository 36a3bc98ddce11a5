#include "tools/enginedemo/AudioScene.h"

#include "audio/VAAudioManager.h"
#include "audio/VAFloatInterpolator.h"
#include "audio/VALongAudioSource.h"
#include "audio/VASoundEngine.h"
#include "audio/VASoundSourcePitchBender.h"
#include "audio/VAXPropertyModifierAction.h"
#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLActionManager.h"
#include "platform/core/Log.h"
#include "tools/enginedemo/DemoLook.h"

#include <AL/al.h>

#include <cmath>
#include <fstream>
#include <numbers>

using platform::Log;

namespace {

constexpr int kBlip = 0, kHum = 1, kChime = 2;
constexpr int kBlipGroup = 0, kChimeGroup = 1, kHumGroup = 2;
constexpr float kCycle = 10.0f; // the music fades in at the start of each cycle and out before its end

std::string& captureFile() {
    static std::string path;
    return path;
}

void put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

} // namespace

VLNode* AudioScene::scene() {
    return newAutoreleased<AudioScene>();
}

void AudioScene::setCaptureFile(const std::string& path) {
    captureFile() = path;
    VASoundEngine::setOutput(path.empty() ? VASoundEngine::Output::DefaultDevice
                                          : VASoundEngine::Output::Loopback);
}

void AudioScene::onEnter() {
    VLNode::onEnter();
    setContentSize(VLDirector::sharedDirector()->winSize());
    VAAudioManager* manager = VAAudioManager::sharedManager();
    VASoundEngine* engine = manager->soundEngine();
    engine->defineSourceGroups(std::vector<int>{4, 1, 1});
    engine->loadBuffer(kBlip, "test_blip.wav");
    engine->loadBuffer(kHum, "test_engine_loop.wav");
    engine->loadBuffer(kChime, "test_chime.wav");
    _hum = engine->soundSourceForSound(kHum, kHumGroup);
    if (_hum) {
        _hum->setLooping(true);
        _hum->setGain(0.3f);
        _hum->play();
    }
    _block.resize(2048 * 2);
    scheduleUpdate();
}

void AudioScene::onExit() {
    unscheduleUpdate();
    if (_hum)
        VLDirector::sharedDirector()->actionManager()->removeAllActionsFromTarget(_hum.get());
    _hum.reset();
    if (VAAudioManager* manager = VAAudioManager::existingManager())
        VLDirector::sharedDirector()->actionManager()->removeAllActionsFromTarget(manager->backgroundMusic());
    writeCapture();
    VAAudioManager::end();
    VLNode::onExit();
}

void AudioScene::playBlip() {
    // A rising run of five blips swept across the stereo field, each a little louder.
    const int step = _blipCount++ % 5;
    Blip blip;
    blip.pan = -1.0f + 0.5f * static_cast<float>(step);
    blip.pitch = 1.0f + 0.25f * static_cast<float>(step);
    blip.gain = 0.35f + 0.15f * static_cast<float>(step);
    blip.age = 0;
    VAAudioManager::sharedManager()->soundEngine()->playSound(kBlip, kBlipGroup, blip.pitch, blip.pan,
                                                              blip.gain, false);
    _blips[_nextSlot] = blip;
    _nextSlot = (_nextSlot + 1) % _blips.size();
}

void AudioScene::startPitchSweep() {
    if (!_hum)
        return;
    const float from = _hum->pitch();
    const float to = from < 1.2f ? 1.6f : 0.8f;
    auto bender = RefPtr<VASoundSourcePitchBender>::make(_hum.get(), VAFloatInterpolator::SCurve, from, to);
    VLDirector::sharedDirector()->actionManager()->addAction(
        VAXPropertyModifierAction::actionWithDuration(1.5f, bender.get()), _hum.get(), false);
}

void AudioScene::update(float dt) {
    _time += dt;
    for (Blip& blip : _blips)
        blip.age += dt;
    VAAudioManager* manager = VAAudioManager::sharedManager();

    const int cycle = static_cast<int>(_time / kCycle);
    if (cycle != _cycle) {
        _cycle = cycle;
        _fadingOut = false;
        manager->backgroundMusic()->setVolume(0.0f);
        manager->rewindBackgroundMusic();
        manager->playBackgroundMusic("test_tune.m4a", true);
        VAXPropertyModifierAction::fadeBackgroundMusic(1.5f, 0.8f, VAFloatInterpolator::Exponential, false);
    } else if (!_fadingOut && _time - static_cast<float>(cycle) * kCycle >= kCycle - 2.5f) {
        _fadingOut = true;
        VAXPropertyModifierAction::fadeBackgroundMusic(2.0f, 0.0f, VAFloatInterpolator::Linear, true);
    }
    if (_time >= _nextBlip) {
        playBlip();
        _nextBlip += 0.4f;
    }
    if (_time >= _nextChime) {
        manager->soundEngine()->playSound(kChime, kChimeGroup, 1.0f, 0.0f, 0.6f, false);
        _nextChime += 2.0f;
    }
    if (_hum &&
        VLDirector::sharedDirector()->actionManager()->numberOfRunningActionsInTarget(_hum.get()) == 0)
        startPitchSweep();
    capture(dt);
}

void AudioScene::capture(float dt) {
    if (captureFile().empty())
        return;
    VASoundEngine* engine = VAAudioManager::sharedManager()->soundEngine();
    // The manager feeds the music stream in its own update; feeding it here too keeps the queue full
    // whichever of the two runs first.
    VAAudioManager::sharedManager()->update(dt);
    _carry += static_cast<double>(dt) * VASoundEngine::mixerSampleRate();
    auto frames = static_cast<int>(_carry);
    _carry -= frames;
    double left = 0, right = 0;
    int total = 0;
    while (frames > 0) {
        const int chunk = std::min(frames, static_cast<int>(_block.size() / 2));
        engine->renderSamples(_block.data(), chunk);
        _mix.insert(_mix.end(), _block.begin(), _block.begin() + chunk * 2);
        for (int i = 0; i < chunk; ++i) {
            left += std::pow(_block[static_cast<std::size_t>(i) * 2] / 32768.0, 2);
            right += std::pow(_block[static_cast<std::size_t>(i) * 2 + 1] / 32768.0, 2);
        }
        total += chunk;
        frames -= chunk;
    }
    if (total > 0) {
        _levelLeft = static_cast<float>(std::sqrt(left / total));
        _levelRight = static_cast<float>(std::sqrt(right / total));
    }
}

void AudioScene::writeCapture() {
    if (captureFile().empty())
        return;
    std::ofstream out(captureFile(), std::ios::binary);
    const auto data = static_cast<std::uint32_t>(_mix.size() * 2);
    const auto rate = static_cast<std::uint32_t>(VASoundEngine::mixerSampleRate());
    out.write("RIFF", 4);
    put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 2, 2);
    put(out, rate, 4);
    put(out, rate * 4, 4);
    put(out, 4, 2);
    put(out, 16, 2);
    out.write("data", 4);
    put(out, data, 4);
    for (std::int16_t sample : _mix)
        put(out, static_cast<std::uint16_t>(sample), 2);
    if (!out)
        Log::error("engine-demo: cannot write the mix to '%s'", captureFile().c_str());
    else
        Log::info("engine-demo: wrote %.2f s of mix to '%s'", static_cast<double>(_mix.size()) / 2 / rate,
                  captureFile().c_str());
}

void AudioScene::draw() {
    const CGSize size = contentSize();
    const float w = size.width, h = size.height;
    VAAudioManager* manager = VAAudioManager::existingManager();
    if (!manager)
        return;
    VASoundEngine* engine = manager->soundEngine();

    // Night water: a few dark bands.
    vlDrawSolidRect({0, 0}, {w, h}, DemoLook::rgb(16, 20, 44));
    vlDrawSolidRect({0, 0}, {w, h * 0.3f}, DemoLook::rgb(20, 40, 80));
    vlDrawSolidRect({0, h * 0.3f}, {w, h * 0.32f}, DemoLook::rgb(40, 70, 120));

    // The 32 sources, coloured by group and bright while they sound.
    const float cell = (w - 20) / VASoundEngine::MaxSources;
    for (int i = 0; i < VASoundEngine::MaxSources; ++i) {
        ALint state = 0;
        if (const std::uint32_t name = engine->sourceNameAtIndex(i))
            alGetSourcei(name, AL_SOURCE_STATE, &state);
        vlColor4F colour = i < 4    ? DemoLook::rgb(80, 220, 255)
                           : i == 4 ? DemoLook::rgb(255, 220, 80)
                           : i == 5 ? DemoLook::rgb(255, 140, 60)
                                    : DemoLook::rgb(140, 140, 160);
        if (state != AL_PLAYING)
            colour = {colour.r * 0.3f, colour.g * 0.3f, colour.b * 0.3f, 1};
        const float x = 10 + cell * static_cast<float>(i);
        vlDrawSolidRect({x + 1, h - 26}, {x + cell - 1, h - 10}, colour);
    }

    // The stereo field: left to right is pan, height is pitch, size is gain.
    const float fieldLow = h * 0.42f, fieldHigh = h - 48;
    vlDrawColor4B(90, 110, 160, 255);
    vlDrawLine({20, fieldLow}, {w * 0.62f, fieldLow});
    vlDrawLine({w * 0.32f, fieldLow}, {w * 0.32f, fieldHigh});
    vlDrawColor4B(200, 210, 255, 255);
    vlDrawLine({20, fieldLow - 6}, {20, fieldLow + 6});
    vlDrawLine({w * 0.62f, fieldLow - 6}, {w * 0.62f, fieldLow + 6});
    for (const Blip& blip : _blips) {
        if (blip.age > 1.5f)
            continue;
        const float fade = 1.0f - blip.age / 1.5f;
        const CGPoint at{20 + (blip.pan + 1) * 0.5f * (w * 0.62f - 20),
                         fieldLow + (blip.pitch - 0.8f) / 1.4f * (fieldHigh - fieldLow)};
        const float radius = 3 + 14 * blip.gain * (0.5f + 0.5f * fade);
        std::array<CGPoint, 16> disc;
        for (std::size_t k = 0; k < disc.size(); ++k) {
            const float a =
                2 * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(disc.size());
            disc[k] = {at.x + std::cos(a) * radius, at.y + std::sin(a) * radius};
        }
        vlDrawSolidPoly(disc.data(), static_cast<unsigned>(disc.size()), DemoLook::rgb(80, 220, 255, fade));
    }

    // The engine hum's pitch gauge: a half dial with a needle, 0.5 to 2.0.
    const CGPoint dial{w * 0.82f, h * 0.5f};
    const float dialRadius = h * 0.16f;
    vlDrawColor4B(255, 140, 60, 255);
    vlDrawCircle(dial, dialRadius, 0, 32, false);
    vlDrawSolidRect({dial.x - dialRadius - 2, dial.y - dialRadius - 2}, {dial.x + dialRadius + 2, dial.y - 1},
                    DemoLook::rgb(16, 20, 44));
    const float pitch = _hum ? _hum->pitch() : 1.0f;
    const float angle = std::numbers::pi_v<float> * (1.0f - (pitch - 0.5f) / 1.5f);
    vlDrawColor4B(255, 230, 200, 255);
    vlDrawLine(dial,
               {dial.x + std::cos(angle) * dialRadius * 0.9f, dial.y + std::sin(angle) * dialRadius * 0.9f});
    vlDrawSolidRect({dial.x - 3, dial.y - 3}, {dial.x + 3, dial.y + 3}, DemoLook::rgb(255, 140, 60));

    // Music: a volume bar, and a wave that moves while the tune plays.
    const float volume = manager->backgroundMusic()->volume();
    vlDrawSolidRect({20, 24}, {w - 20, 34}, DemoLook::rgb(30, 50, 60));
    vlDrawSolidRect({20, 24}, {20 + (w - 40) * volume, 34}, DemoLook::rgb(90, 230, 120));
    if (manager->isBackgroundMusicPlaying()) {
        vlDrawColor4B(90, 230, 120, 255);
        CGPoint previous{20, h * 0.18f};
        for (int x = 24; x < static_cast<int>(w) - 20; x += 4) {
            const float fx = static_cast<float>(x);
            const CGPoint next{fx, h * 0.18f + std::sin(fx * 0.08f + _time * 6) * 12 * volume};
            vlDrawLine(previous, next);
            previous = next;
        }
    }

    // While capturing: the mix's level per channel.
    if (!captureFile().empty()) {
        vlDrawSolidRect({w - 16, 44}, {w - 10, 44 + std::min(1.0f, _levelLeft * 4) * h * 0.3f},
                        DemoLook::rgb(255, 220, 80));
        vlDrawSolidRect({w - 8, 44}, {w - 2, 44 + std::min(1.0f, _levelRight * 4) * h * 0.3f},
                        DemoLook::rgb(255, 220, 80));
    }
}
