/*
 * Runs a particle pool from its settings to draw positions. An init call sizes the pool and resets
 * the state, either bare or through a property list that also fills the settings and finds a
 * texture. Each update then emits from a time counter, moves the live particles in runs, replaces
 * dead ones with the last live record and hands finished runs to the draw hooks. Live records fill
 * the front of the pool, and _particleCount marks where they end. The blend pair and the opacity
 * flag depend on the texture, so the order of their setters matters.
 */
#include "engine/nodes/VLParticleSystem.h"

#include "engine/core/base/VLPointMath.h"
#include "engine/core/files/VLBase64.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/files/VLZipUtils.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"
#include "platform/core/PngImage.h"
#include "platform/core/Random.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

using platform::Log;
using platform::PropertyValue;

namespace {

constexpr unsigned kDefaultTotalParticles = 150;
// Pi / 180: an angle of 90 becomes about 1.5708.
constexpr float kDegreesToRadians = 0.01745329252f;

// A fresh draw in [-1, 1) from the shared random source.
float randomMinus1To1() {
    return static_cast<float>(platform::Random::random()) / 1073741824.0f - 1.0f;
}

vlColor4F clampedColor(vlColor4F value, vlColor4F variance) {
    vlColor4F c;
    c.r = vlClampf(value.r + variance.r * randomMinus1To1(), 0, 1);
    c.g = vlClampf(value.g + variance.g * randomMinus1To1(), 0, 1);
    c.b = vlClampf(value.b + variance.b * randomMinus1To1(), 0, 1);
    c.a = vlClampf(value.a + variance.a * randomMinus1To1(), 0, 1);
    return c;
}

// max(0, v) that also reads NaN as 0, so that a broken setting cannot leave a particle alive for ever.
float nonNegative(float v) {
    return v > 0 ? v : 0;
}

// What moving particles needs of their system, in locals: the particle writes could otherwise alias the
// system's settings and force reloads.
struct Motion {
    float dt;
    CGPoint gravity;
    bool gravityMode;
};

// Ages and moves particles [i, end) in order until one dies: returns its index (its time to live already
// spent), or end when all of them live on.
[[gnu::noinline]] unsigned moveParticles(sVLParticle* particles, unsigned i, unsigned end,
                                         const Motion& motion) {
    const float dt = motion.dt;
    const CGPoint g = motion.gravity;
    const bool gravityMode = motion.gravityMode;
    for (; i < end; ++i) {
        sVLParticle& p = particles[i];
        // Time is spent before the move, so a particle that dies in this step is neither moved nor
        // recoloured. The negated test also ends one whose time is NaN.
        p.timeToLive -= dt;
        if (!(p.timeToLive > 0))
            return i;
        if (gravityMode) {
            sVLParticleGravity& m = p.mode.gravity;
            CGPoint accel = g;
            // Without radial or tangential acceleration both terms are zero and the direction to the emitter
            // (a square root and a division) is not needed. Both are tested at once on their bits: a value
            // other than plus or minus zero (a NaN too) has some bit set besides the sign.
            static_assert(offsetof(sVLParticleGravity, tangentialAccel) ==
                          offsetof(sVLParticleGravity, radialAccel) + sizeof(float));
            std::uint64_t accelBits;
            std::memcpy(&accelBits, &m.radialAccel, sizeof accelBits);
            if (accelBits & 0x7FFFFFFF7FFFFFFFu) {
                CGPoint radial;
                // A particle exactly on the emitter has no direction; dividing by its zero length
                // would turn its velocity and position into NaN.
                if (p.pos.x != 0 || p.pos.y != 0) {
                    const float inverseLength = 1.0f / std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
                    radial = {p.pos.x * inverseLength, p.pos.y * inverseLength};
                }
                // The radial direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
                // A positive radialAccel pushes away from the emitter, a negative one pulls
                // towards it.
                const CGPoint tangential{-radial.y, radial.x};
                accel = radial * m.radialAccel + tangential * m.tangentialAccel + g;
            }
            // The velocity changes first, and the new velocity moves the particle. With dir.y 50,
            // gravity -100 and dt 0.1, dir.y becomes 40 and the particle rises by 4.
            m.dir = m.dir + accel * dt;
            p.pos = p.pos + m.dir * dt;
        } else {
            sVLParticleRadius& r = p.mode.radius;
            // The position is rebuilt from angle and radius in each step, so the birth offset from
            // initParticle does not carry over. Angle 0 and radius 10 give (-10, 0).
            r.angle += r.degreesPerSecond * dt;
            r.radius += r.deltaRadius * dt;
            p.pos = {-std::cos(r.angle) * r.radius, -std::sin(r.angle) * r.radius};
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = nonNegative(p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
    }
    return end;
}

// "fx/sun.plist" gives "fx". A name without a slash gives an empty string, which joinPath takes as
// no folder.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder + "/" + name;
}

} // namespace

VLParticleSystem* VLParticleSystem::particleWithFile(const std::string& file) {
    auto* system = newAutoreleased<VLParticleSystem>();
    return system->initWithFile(file) ? system : nullptr;
}

VLParticleSystem* VLParticleSystem::particleWithTotalParticles(unsigned count) {
    auto* system = newAutoreleased<VLParticleSystem>();
    return system->initWithTotalParticles(count) ? system : nullptr;
}

VLParticleSystem::VLParticleSystem() = default;
VLParticleSystem::~VLParticleSystem() = default;

bool VLParticleSystem::init() {
    return initWithTotalParticles(kDefaultTotalParticles);
}

bool VLParticleSystem::initWithTotalParticles(unsigned count) {
    // At the limit, 16384 particles of four vertices use the indices 0 to 65535, the full 16-bit
    // range.
    if (count > kMaxParticles) {
        Log::warning("VLParticleSystem: a pool of %u particles is more than the %u one system can draw",
                     count, kMaxParticles);
        return false;
    }
    try {
        _particles.assign(count, sVLParticle{});
    } catch (const std::bad_alloc&) {
        Log::error("VLParticleSystem: cannot allocate a pool of %u particles", count);
        _particles = {};
        return false;
    }
    // Both counts start equal. setTotalParticles may later lower the first, while the second keeps
    // the size the pool was given.
    _totalParticles = _allocatedParticles = count;
    _particleCount = 0;
    _active = true;
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    _positionType = kVLPositionTypeFree;
    _emitterMode = kVLParticleModeGravity;
    _autoRemoveOnFinish = false;
    _transformSystemDirty = false;
    return true;
}

// The update is scheduled only while the system is in a running tree: the scheduler retains its targets,
// so an entry made at initialisation would keep a system that never entered a scene alive for ever. A
// system outside a running tree would not be updated anyway (its entry would be paused).
void VLParticleSystem::onEnter() {
    VLNode::onEnter();
    scheduleUpdateWithPriority(1);
}

void VLParticleSystem::onExit() {
    unscheduleUpdate();
    VLNode::onExit();
}

bool VLParticleSystem::reallocParticles(unsigned count) {
    try {
        // The new pool is built aside and swapped in, so a failed allocation leaves the old
        // records untouched.
        std::vector<sVLParticle> grown(count, sVLParticle{});
        _particles.swap(grown);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void VLParticleSystem::makeEmpty() {
    // With both counts at 0 isFull() holds, so nothing can be born. The memory and
    // _allocatedParticles stay as they are.
    _particleCount = 0;
    _particleIdx = 0;
    _totalParticles = 0;
}

// ---- Definition files

bool VLParticleSystem::initWithFile(const std::string& file) {
    std::optional<PropertyValue> dictionary = VLSpriteFrameCache::readPropertyList(file, "particle file");
    if (!dictionary)
        return false;
    // The definition's own folder goes along so that a bare texture name is looked up beside it.
    return loadDictionary(*dictionary, folderOf(file), file);
}

bool VLParticleSystem::initWithDictionary(const PropertyValue& dictionary) {
    return loadDictionary(dictionary, std::string(), "(dictionary)");
}

bool VLParticleSystem::initWithDictionary(const PropertyValue& dictionary, const std::string& path) {
    // The path serves twice: as the folder of the texture and, unless it is empty, as the name in
    // log lines.
    return loadDictionary(dictionary, path, path.empty() ? std::string("(dictionary)") : path);
}

bool VLParticleSystem::loadDictionary(const PropertyValue& dict, const std::string& path,
                                      const std::string& source) {
    if (!dict.dictionary()) {
        Log::warning("particle file %s: the root is not a dictionary", source.c_str());
        return false;
    }
    // Like every key, an absent pool size reads 0: a system that never emits.
    const PropertyValue& maxParticles = dict["maxParticles"];
    // Kept in 64 bits until the range is checked: 4294967297 would otherwise narrow to 1 and pass.
    const std::int64_t count = maxParticles.toInteger();
    if (count < 0 || count > std::int64_t(kMaxParticles)) {
        Log::warning("particle file %s: maxParticles must be a count from 0 to %u, not '%s'", source.c_str(),
                     kMaxParticles, maxParticles.toString().c_str());
        return false;
    }
    // Has to run before the keys are read, since it puts back the default blend pair and emitter
    // mode and would overwrite the ones from the dictionary.
    if (!initWithTotalParticles(static_cast<unsigned>(count)))
        return false;

    auto f = [&dict](const char* key) { return static_cast<float>(dict[key].toDouble()); };
    auto i = [&dict](const char* key) { return dict[key].toInteger(); };

    _angle = f("angle");
    _angleVar = f("angleVariance");
    _duration = f("duration");
    // Raw OpenGL values, such as 770 for GL_SRC_ALPHA. They are stored without a call to
    // updateBlendFunc, which follows when loadTexture sets a new texture.
    _blendFunc.src = static_cast<unsigned>(i("blendFuncSource"));
    _blendFunc.dst = static_cast<unsigned>(i("blendFuncDestination"));
    _startColor = {f("startColorRed"), f("startColorGreen"), f("startColorBlue"), f("startColorAlpha")};
    _startColorVar = {f("startColorVarianceRed"), f("startColorVarianceGreen"), f("startColorVarianceBlue"),
                      f("startColorVarianceAlpha")};
    _endColor = {f("finishColorRed"), f("finishColorGreen"), f("finishColorBlue"), f("finishColorAlpha")};
    _endColorVar = {f("finishColorVarianceRed"), f("finishColorVarianceGreen"), f("finishColorVarianceBlue"),
                    f("finishColorVarianceAlpha")};
    _startSize = f("startParticleSize");
    _startSizeVar = f("startParticleSizeVariance");
    _endSize = f("finishParticleSize");
    _endSizeVar = f("finishParticleSizeVariance");
    // Moves the node itself. _sourcePosition, the offset from which births start inside the node,
    // is not read from the dictionary.
    setPosition({f("sourcePositionx"), f("sourcePositiony")});
    _posVar = {f("sourcePositionVariancex"), f("sourcePositionVariancey")};
    _startSpin = f("rotationStart");
    _startSpinVar = f("rotationStartVariance");
    _endSpin = f("rotationEnd");
    _endSpinVar = f("rotationEndVariance");
    // Clamped before narrowing: 4294967296 would wrap to 0 and pass for gravity mode.
    _emitterMode = static_cast<int>(std::clamp<std::int64_t>(
        i("emitterType"), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (_emitterMode == kVLParticleModeGravity) {
        setGravity({f("gravityx"), f("gravityy")});
        setSpeed(f("speed"));
        setSpeedVar(f("speedVariance"));
        setRadialAccel(f("radialAcceleration"));
        setRadialAccelVar(f("radialAccelVariance"));
        setTangentialAccel(f("tangentialAcceleration"));
        setTangentialAccelVar(f("tangentialAccelVariance"));
    } else if (_emitterMode == kVLParticleModeRadius) {
        // Particles start at the maximum radius and travel to the minimum one. No variance is read
        // for the end radius, so its slot is set to 0.
        setStartRadius(f("maxRadius"));
        setStartRadiusVar(f("maxRadiusVariance"));
        setEndRadius(f("minRadius"));
        setEndRadiusVar(0);
        setRotatePerSecond(f("rotatePerSecond"));
        setRotatePerSecondVar(f("rotatePerSecondVariance"));
    }
    _life = f("particleLifespan");
    _lifeVar = f("particleLifespanVariance");
    // A life of 0 (an absent key) gives an endless rate, or none for an empty pool (0 / 0): the step
    // emits at most the pool either way, and particles of no life die at their first step.
    _emissionRate = static_cast<float>(_totalParticles) / _life;

    // In a batch the system keeps the texture and the opacity flag it already has.
    if (_batchNode)
        return true;
    _opacityModifyRGB = false;
    loadTexture(dict, path, source);
    return true;
}

void VLParticleSystem::loadTexture(const PropertyValue& dict, const std::string& path,
                                   const std::string& source) {
    std::string name = dict["textureFileName"].toString();
    // With the folder "fx", "sun.png" becomes "fx/sun.png", while "fx/sun.png" is already complete
    // and stays.
    if (folderOf(name) != path)
        name = joinPath(path, name);
    const std::string* embedded = dict["textureImageData"].string();
    VLTextureCache* cache = VLTextureCache::sharedTextureCache();

    // A name already cached (also one an embedded image was stored under) needs no file, and a file that is
    // not there is not asked for: its absence is reported once, below, if nothing else serves.
    VLTexture2D* texture = name.empty() ? nullptr : cache->textureForKey(name);
    if (!texture && !name.empty() && !VLFileUtils::sharedFileUtils()->fullPathForFilename(name).empty())
        texture = cache->addImage(name);
    if (texture) {
        setTexture(texture);
        return;
    }
    if (!embedded || embedded->empty()) {
        Log::warning("particle file %s: no texture: '%s' cannot be loaded and no image is embedded",
                     source.c_str(), name.c_str());
        return;
    }
    // The embedded image is unwrapped in three steps: Base64 text, then gzip or zlib data, then a
    // PNG. A failed step logs its own line and returns before setTexture.
    std::vector<std::uint8_t> compressed;
    if (vlBase64Decode(embedded->data(), embedded->size(), compressed) == 0) {
        Log::warning("particle file %s: the embedded image is not Base64 text", source.c_str());
        return;
    }
    std::vector<std::uint8_t> bytes;
    if (vlInflateMemory(compressed.data(), compressed.size(), bytes) == 0) {
        Log::warning("particle file %s: the embedded image is not gzip or zlib data", source.c_str());
        return;
    }
    // Swapping with an empty vector gives the memory back before the image is decoded; clear()
    // would keep the capacity.
    std::vector<std::uint8_t>().swap(compressed);
    std::string error;
    const std::optional<platform::PngImage> image =
        platform::PngImage::decode(bytes.data(), bytes.size(), &error);
    if (!image) {
        Log::warning("particle file %s: the embedded image cannot be decoded: %s", source.c_str(),
                     error.c_str());
        return;
    }
    texture = cache->addCGImage(&*image, name);
    if (!texture) {
        Log::warning("particle file %s: the embedded image (%dx%d) cannot become a texture", source.c_str(),
                     image->width, image->height);
        return;
    }
    setTexture(texture);
}

// ---- Emission

bool VLParticleSystem::addParticle() {
    // Live records fill [0, _particleCount), so the next free one sits at that index. The size
    // test holds births inside the vector even if storeTotalParticles has set a count beyond it.
    if (isFull() || _particleCount >= _particles.size())
        return false;
    initParticle(&_particles[_particleCount]);
    ++_particleCount;
    return true;
}

// Turns the value and variance pairs into one particle's own numbers. The order of the draws
// matters: moving one changes what a seeded source gives to the settings after it. atlasIndex is
// left alone, since the record's quad slot outlives the particle in it.
void VLParticleSystem::initParticle(sVLParticle* p) {
    p->timeToLive = nonNegative(_life + _lifeVar * randomMinus1To1());
    p->pos.x = _sourcePosition.x + _posVar.x * randomMinus1To1();
    p->pos.y = _sourcePosition.y + _posVar.y * randomMinus1To1();

    const vlColor4F start = clampedColor(_startColor, _startColorVar);
    const vlColor4F end = clampedColor(_endColor, _endColorVar);
    // Changes are spread over this particle's own life: red going from 0.76 to 0 in 2 seconds is
    // -0.38 a second. With a life of 0 the divisions give infinity or NaN, but moveParticles ends
    // such a particle before using them.
    const float ttl = p->timeToLive;
    p->color = start;
    p->deltaColor = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                     (end.a - start.a) / ttl};

    const float startSize = nonNegative(_startSize + _startSizeVar * randomMinus1To1());
    p->size = startSize;
    // The -1 is compared exactly and keeps the size constant; no number is drawn for the end size
    // then.
    if (_endSize == kVLParticleStartSizeEqualToEndSize) {
        p->deltaSize = 0;
    } else {
        const float endSize = nonNegative(_endSize + _endSizeVar * randomMinus1To1());
        p->deltaSize = (endSize - startSize) / ttl;
    }

    const float startSpin = _startSpin + _startSpinVar * randomMinus1To1();
    const float endSpin = _endSpin + _endSpinVar * randomMinus1To1();
    p->rotation = startSpin;
    p->deltaRotation = (endSpin - startSpin) / ttl;

    // startPos must be in the same space as the reference that update() takes for this position
    // type. Grouped particles leave it unset because drawPosition does not use it for them.
    if (_positionType == kVLPositionTypeFree)
        p->startPos = convertToWorldSpace({0, 0});
    else if (_positionType == kVLPositionTypeRelative)
        p->startPos = position();

    const float a = (_angle + _angleVar * randomMinus1To1()) * kDegreesToRadians;
    if (_emitterMode == kVLParticleModeGravity) {
        const float s = speed() + speedVar() * randomMinus1To1();
        // An angle of 90 and a speed of 150 give a velocity of about (0, 150).
        p->mode.gravity.dir = {std::cos(a) * s, std::sin(a) * s};
        p->mode.gravity.radialAccel = radialAccel() + radialAccelVar() * randomMinus1To1();
        p->mode.gravity.tangentialAccel = tangentialAccel() + tangentialAccelVar() * randomMinus1To1();
    } else {
        const float startRadius = this->startRadius() + startRadiusVar() * randomMinus1To1();
        // Drawn even when the end radius equals the start and needs no variance, so that this
        // setting does not shift the later draws.
        const float endRadiusR = randomMinus1To1();
        p->mode.radius.radius = startRadius;
        p->mode.radius.deltaRadius = endRadius() == kVLParticleStartRadiusEqualToEndRadius
                                         ? 0
                                         : (endRadius() + endRadiusVar() * endRadiusR - startRadius) / ttl;
        p->mode.radius.angle = a;
        p->mode.radius.degreesPerSecond =
            (rotatePerSecond() + rotatePerSecondVar() * randomMinus1To1()) * kDegreesToRadians;
    }
}

void VLParticleSystem::stopSystem() {
    // Only births end here; live particles play out their lives in later updates. Clearing the
    // counter drops the part of an interval already saved up.
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

void VLParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    // The records are only marked as spent. The next update of a visible system removes them on
    // its normal path, which also disables their batch quads. Births come first in that update, so
    // a full pool starts to refill one update later.
    for (_particleIdx = 0; _particleIdx < _particleCount; ++_particleIdx)
        _particles[_particleIdx].timeToLive = 0;
}

// ---- The step

void VLParticleSystem::update(float dt) {
    // The system may remove itself from its parent below, which can drop the last reference to it.
    const RefPtr<VLParticleSystem> keepAlive(this);

    if (_active && _emissionRate != 0) {
        // This is the time between two births. At 41.7 a second it is about 0.024: with a dt of
        // 0.0167 the first update saves 0.0167 and emits nothing, the second reaches 0.0334, emits
        // one and keeps 0.0094.
        const float rate = 1.0f / _emissionRate;
        // A full pool stops the counter, so a long wait does not end in a burst of births once
        // slots come free.
        if (_particleCount < _totalParticles)
            _emitCounter += dt;
        while (_particleCount < _totalParticles && _emitCounter > rate) {
            // With an endless rate the interval is 0 and the counter never falls, so only a full
            // pool or this break ends the loop.
            if (!addParticle())
                break;
            _emitCounter -= rate;
        }
        _elapsed += dt;
        // The -1 needs its own test: it is less than the elapsed time and would stop the system at
        // once.
        if (_duration != kVLParticleDurationInfinity && _duration < _elapsed)
            stopSystem();
    }

    _particleIdx = 0;
    // drawPosition subtracts how far the emitter has moved since the birth. If a particle was born
    // with the emitter at x 100 and has pos.x 5, it is drawn at 5 - 30 = -25 once the emitter
    // stands at 130, which is still 105 outside.
    CGPoint reference;
    if (_positionType == kVLPositionTypeFree)
        reference = convertToWorldSpace({0, 0});
    else if (_positionType == kVLPositionTypeRelative)
        reference = position();

    // A hidden system still emits and counts its time, but its particles neither age nor move
    // until it is shown.
    if (visible()) {
        sVLParticle* particles = _particles.data();
        const Motion motion{dt, gravity(), _emitterMode == kVLParticleModeGravity};
        unsigned count = _particleCount;
        unsigned i = 0;
        // A run of particles at a time moves, ages or dies; then, in a pass of its own while the run is still
        // in the cache, it is drawn. A particle that dies takes the last one in its place, which has not
        // moved yet, so every run ends final.
        unsigned runStart = 0;
        while (i < count) {
            // Worked out anew in each round because deaths lower count. With 100 live particles
            // and no deaths the runs are [0, 64) and [64, 100).
            const unsigned runEnd = std::min(count, runStart + kParticleRun);
            i = moveParticles(particles, i, runEnd, motion);
            if (i == runEnd) {
                updateQuadsWithParticles(reference, runStart, i);
                runStart = i;
                continue;
            }
            // The index stays put, so the record moved in from the end is aged next. The slot is
            // read before the copy overwrites it. In a batch with three live particles, if record
            // 0 dies, record 2 moves there with its slot 2, and the free record 2 takes slot 0 for
            // the next birth.
            sVLParticle& p = particles[i];
            const unsigned freedSlot = p.atlasIndex;
            const unsigned last = count - 1;
            if (i != last)
                p = particles[last];
            if (_batchNode) {
                _batchNode->disableParticle(_atlasIndex + freedSlot);
                // The freed quad slot stays with the free record.
                particles[last].atlasIndex = freedSlot;
            }
            _particleCount = --count;
            if (count == 0 && _autoRemoveOnFinish) {
                unscheduleUpdate();
                if (VLNode* owner = parent())
                    owner->removeChild(this, true);
                return;
            }
        }
        // A death at the end of the live records can finish the loop with a run not yet handed on:
        // if the last of 10 particles dies, 0 to 8 are drawn here.
        if (runStart < count)
            updateQuadsWithParticles(reference, runStart, count);
        _particleIdx = count;
        // Cleared after the draw hooks, so they can still read it. A change made while the system
        // is hidden stays marked until it is shown.
        _transformSystemDirty = false;
    }

    if (!_batchNode)
        postStep();
}

void VLParticleSystem::updateQuadsWithParticles(CGPoint reference, unsigned begin, unsigned end) {
    // A batched particle is placed in the batch's space and not in the system's own, so the
    // system's position is added.
    const CGPoint batchOffset = _batchNode ? position() : CGPoint{};
    for (_particleIdx = begin; _particleIdx < end; ++_particleIdx) {
        sVLParticle& p = _particles[_particleIdx];
        updateQuadWithParticle(&p, drawPosition(p, reference) + batchOffset);
    }
}

void VLParticleSystem::updateQuadWithParticle(sVLParticle*, CGPoint) {}

// ---- Texture and blending

void VLParticleSystem::setTexture(VLTexture2D* texture) {
    if (_texture.get() == texture)
        return;
    _texture = texture;
    // Reached only when the texture changes; setting the same one again leaves the blend pair and
    // the flag as they are.
    updateBlendFunc();
}

void VLParticleSystem::setBlendFunc(vlBlendFunc blendFunc) {
    if (_blendFunc == blendFunc)
        return;
    _blendFunc = blendFunc;
    // May replace the pair just stored: for a texture without premultiplied alpha, a source factor
    // of GL_ONE with GL_ONE_MINUS_SRC_ALPHA becomes GL_SRC_ALPHA.
    updateBlendFunc();
}

// Fits only the premultiplied pair to the texture. Another pair, such as the additive one, is kept
// and leaves the flag false.
void VLParticleSystem::updateBlendFunc() {
    _opacityModifyRGB = false;
    if (_texture && _blendFunc.src == GL_ONE && _blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

bool VLParticleSystem::blendAdditive() const {
    return _blendFunc.src == GL_SRC_ALPHA && _blendFunc.dst == GL_ONE;
}

// Does not recompute the opacity flag, so call order counts: additive set before a premultiplied
// texture leaves the flag false, set after it the flag stays true. Without a texture the
// premultiplied pair is chosen, and a later setTexture corrects it if needed.
void VLParticleSystem::setBlendAdditive(bool additive) {
    if (additive)
        _blendFunc = {GL_SRC_ALPHA, GL_ONE};
    else if (_texture && !_texture->hasPremultipliedAlpha())
        _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    else
        _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
}

// ---- Pool size and batch

void VLParticleSystem::setTotalParticles(unsigned count) {
    if (count > _allocatedParticles) {
        // Only renderers can grow the pool; a larger count here would let emission write past it.
        Log::warning("VLParticleSystem: %u particles asked for, but the pool holds %u; keeping %u", count,
                     _allocatedParticles, _allocatedParticles);
        count = _allocatedParticles;
    }
    // Lowering the count keeps the memory and the live particles; update() emits again once deaths
    // have brought the live count below the new total.
    _totalParticles = count;
}

void VLParticleSystem::setBatchNode(VLParticleBatchNode* batchNode) {
    if (_batchNode == batchNode)
        return;
    _batchNode = batchNode;
    // Each record starts with the quad of its own index. The deaths in update() then only exchange
    // these slots, so no two of these records share one.
    if (batchNode)
        for (unsigned i = 0; i < _totalParticles && i < _particles.size(); ++i)
            _particles[i].atlasIndex = i;
}

// ---- Transform

void VLParticleSystem::setScale(float scale) {
    // Marks the change for renderers, which can read it through transformSystemDirty() until a
    // visible update clears it.
    _transformSystemDirty = true;
    VLNode::setScale(scale);
}

void VLParticleSystem::setScaleX(float scale) {
    _transformSystemDirty = true;
    VLNode::setScaleX(scale);
}

void VLParticleSystem::setScaleY(float scale) {
    _transformSystemDirty = true;
    VLNode::setScaleY(scale);
}

// Scale and rotation raise the flag here, but position has no such override: update() reads the
// emitter's place afresh each time.
void VLParticleSystem::setRotation(float degrees) {
    _transformSystemDirty = true;
    VLNode::setRotation(degrees);
}
