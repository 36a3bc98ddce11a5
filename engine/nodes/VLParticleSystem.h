#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class VLParticleBatchNode;
class VLTexture2D;

// Per-particle motion of the gravity emitter mode.
struct sVLParticleGravity {
    CGPoint dir; // velocity, points per second
    float radialAccel = 0;
    float tangentialAccel = 0;
};

// Per-particle motion of the radius emitter mode.
struct sVLParticleRadius {
    float angle = 0;            // radians
    float degreesPerSecond = 0; // holds radians per second
    float radius = 0;
    float deltaRadius = 0; // per second
};

union sVLParticleMode {
    sVLParticleGravity gravity;
    sVLParticleRadius radius;
    sVLParticleMode() : gravity() {}
};

// One particle of a system's pool.
struct sVLParticle {
    CGPoint pos;      // relative to the emitter's reference point at birth
    CGPoint startPos; // the emitter's reference point at birth
    vlColor4F color;
    vlColor4F deltaColor; // per second
    float size = 0;       // side of the particle's square, points
    float deltaSize = 0;
    float rotation = 0; // degrees
    float deltaRotation = 0;
    float timeToLive = 0;
    unsigned atlasIndex = 0; // this record's quad within the system's block of a batch atlas
    sVLParticleMode mode;
};

// The particle emitter: a fixed pool of particles, emitted at a rate, moved each frame in one of two
// emitter modes, their colour, size and spin interpolated over their life. It draws nothing itself: each
// live particle is handed with its draw position to `updateQuadWithParticle`, which renderers override.
//
// Emitter settings come in value and variance pairs; every value-plus-variance draws a fresh number in
// [-1, 1) from the shared random source, so a seeded source gives the same particles every run. The pool is
// allocated once; emission and death never allocate, and a dead particle is replaced by the last live one.
class VLParticleSystem : public VLNode {
public:
    enum : int { kVLParticleModeGravity = 0, kVLParticleModeRadius = 1 };
    enum : int {
        kVLPositionTypeFree = 0,
        kVLPositionTypeRelative = 1,
        kVLPositionTypeGrouped = 2,
    };
    // The -1 of `duration`, `endSize` and `endRadius`.
    static constexpr float kVLParticleDurationInfinity = -1;
    static constexpr float kVLParticleStartSizeEqualToEndSize = -1;
    static constexpr float kVLParticleStartRadiusEqualToEndRadius = -1;
    // Quads are drawn with 16-bit indices, four vertices a particle; larger pools are refused.
    static constexpr unsigned kMaxParticles = 16384;
    // Particles an update moves before it draws them.
    static constexpr unsigned kParticleRun = 64;

    [[nodiscard]] static VLParticleSystem* particleWithFile(const std::string& file);
    [[nodiscard]] static VLParticleSystem* particleWithTotalParticles(unsigned count);

    VLParticleSystem();
    ~VLParticleSystem() override;

    // `initWithTotalParticles` with 150.
    [[nodiscard]] virtual bool init();
    // False (with a log line) for more than kMaxParticles or when the pool cannot be allocated.
    [[nodiscard]] virtual bool initWithTotalParticles(unsigned count);
    // Definition files: a property list of emitter settings and the texture; an absent key reads 0. False,
    // with one log line naming the file, when it cannot be read or its pool size is negative or too large.
    [[nodiscard]] bool initWithFile(const std::string& file);
    [[nodiscard]] bool initWithDictionary(const platform::PropertyValue& dictionary);
    [[nodiscard]] bool initWithDictionary(const platform::PropertyValue& dictionary, const std::string& path);

    bool addParticle();
    void initParticle(sVLParticle* particle);
    void stopSystem();
    void resetSystem();
    bool isFull() const { return _particleCount == _totalParticles; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void updateWithNoTime() { update(0); }

    // Renderers write the particle's picture here; `position` is where to draw it in the node's space.
    virtual void updateQuadWithParticle(sVLParticle* particle, CGPoint position);
    // The pictures of live particles [begin, end), in order, once they moved in this update (a run at a time,
    // at most kParticleRun): each goes to updateQuadWithParticle, particleIdx naming it. `reference` is the
    // emitter's reference point of this update. Renderers that draw many particles override this to write a
    // run in one pass.
    virtual void updateQuadsWithParticles(CGPoint reference, unsigned begin, unsigned end);
    // After each update of a system that is not in a batch.
    virtual void postStep() {}

    VLTexture2D* texture() const { return _texture.get(); }
    virtual void setTexture(VLTexture2D* texture);
    vlBlendFunc blendFunc() const { return _blendFunc; }
    void setBlendFunc(vlBlendFunc blendFunc);
    void updateBlendFunc();
    bool blendAdditive() const;
    void setBlendAdditive(bool additive);
    bool doesOpacityModifyRGB() const { return _opacityModifyRGB; }
    void setOpacityModifyRGB(bool modify) { _opacityModifyRGB = modify; }

    unsigned totalParticles() const { return _totalParticles; }
    // Here the count cannot go beyond the pool: a larger one is clamped to it, with a log line.
    virtual void setTotalParticles(unsigned count);
    unsigned allocatedParticles() const { return _allocatedParticles; }
    unsigned particleCount() const { return _particleCount; }
    unsigned particleIdx() const { return _particleIdx; }
    // The pool (allocatedParticles records; the first particleCount are alive).
    const sVLParticle* particles() const { return _particles.data(); }
    sVLParticle* particles() { return _particles.data(); }

    VLParticleBatchNode* batchNode() const { return _batchNode; }
    virtual void setBatchNode(VLParticleBatchNode* batchNode);
    unsigned atlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(unsigned index) { _atlasIndex = index; }

    void setScale(float scale) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;
    void setRotation(float degrees) override;
    bool transformSystemDirty() const { return _transformSystemDirty; }

    // ---- Settings

    bool active() const { return _active; }
    float duration() const { return _duration; }
    void setDuration(float v) { _duration = v; }
    float elapsed() const { return _elapsed; }
    CGPoint sourcePosition() const { return _sourcePosition; }
    void setSourcePosition(CGPoint v) { _sourcePosition = v; }
    CGPoint posVar() const { return _posVar; }
    void setPosVar(CGPoint v) { _posVar = v; }
    float life() const { return _life; }
    void setLife(float v) { _life = v; }
    float lifeVar() const { return _lifeVar; }
    void setLifeVar(float v) { _lifeVar = v; }
    float angle() const { return _angle; }
    void setAngle(float v) { _angle = v; }
    float angleVar() const { return _angleVar; }
    void setAngleVar(float v) { _angleVar = v; }
    vlColor4F startColor() const { return _startColor; }
    void setStartColor(vlColor4F v) { _startColor = v; }
    vlColor4F startColorVar() const { return _startColorVar; }
    void setStartColorVar(vlColor4F v) { _startColorVar = v; }
    vlColor4F endColor() const { return _endColor; }
    void setEndColor(vlColor4F v) { _endColor = v; }
    vlColor4F endColorVar() const { return _endColorVar; }
    void setEndColorVar(vlColor4F v) { _endColorVar = v; }
    float startSpin() const { return _startSpin; }
    void setStartSpin(float v) { _startSpin = v; }
    float startSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float v) { _startSpinVar = v; }
    float endSpin() const { return _endSpin; }
    void setEndSpin(float v) { _endSpin = v; }
    float endSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float v) { _endSpinVar = v; }
    float emissionRate() const { return _emissionRate; }
    void setEmissionRate(float v) { _emissionRate = v; }
    float emitCounter() const { return _emitCounter; }
    float startSize() const { return _startSize; }
    void setStartSize(float v) { _startSize = v; }
    float startSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    float endSize() const { return _endSize; }
    void setEndSize(float v) { _endSize = v; }
    float endSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    int positionType() const { return _positionType; }
    void setPositionType(int v) { _positionType = v; }
    bool autoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    void setAutoRemoveOnFinish(bool v) { _autoRemoveOnFinish = v; }
    int emitterMode() const { return _emitterMode; }
    void setEmitterMode(int v) { _emitterMode = v; }

    // The two modes' settings share storage: each gravity setting has a radius partner in the same slot
    // (see the slot list in the source), and either accessor works in either mode.
    CGPoint gravity() const { return {_mode[kGravityX], _mode[kGravityY]}; }
    void setGravity(CGPoint v) { _mode[kGravityX] = v.x, _mode[kGravityY] = v.y; }
    float speed() const { return _mode[kSpeed]; }
    void setSpeed(float v) { _mode[kSpeed] = v; }
    float speedVar() const { return _mode[kSpeedVar]; }
    void setSpeedVar(float v) { _mode[kSpeedVar] = v; }
    float tangentialAccel() const { return _mode[kTangentialAccel]; }
    void setTangentialAccel(float v) { _mode[kTangentialAccel] = v; }
    float tangentialAccelVar() const { return _mode[kTangentialAccelVar]; }
    void setTangentialAccelVar(float v) { _mode[kTangentialAccelVar] = v; }
    float radialAccel() const { return _mode[kRadialAccel]; }
    void setRadialAccel(float v) { _mode[kRadialAccel] = v; }
    float radialAccelVar() const { return _mode[kRadialAccelVar]; }
    void setRadialAccelVar(float v) { _mode[kRadialAccelVar] = v; }
    float startRadius() const { return _mode[kGravityX]; }
    void setStartRadius(float v) { _mode[kGravityX] = v; }
    float startRadiusVar() const { return _mode[kGravityY]; }
    void setStartRadiusVar(float v) { _mode[kGravityY] = v; }
    float endRadius() const { return _mode[kSpeed]; }
    void setEndRadius(float v) { _mode[kSpeed] = v; }
    float endRadiusVar() const { return _mode[kSpeedVar]; }
    void setEndRadiusVar(float v) { _mode[kSpeedVar] = v; }
    float rotatePerSecond() const { return _mode[kTangentialAccel]; }
    void setRotatePerSecond(float v) { _mode[kTangentialAccel] = v; }
    float rotatePerSecondVar() const { return _mode[kTangentialAccelVar]; }
    void setRotatePerSecondVar(float v) { _mode[kTangentialAccelVar] = v; }

protected:
    // Where a particle is drawn in the node's space (a batch adds the system's position): where it moved
    // since its birth, carried along with the emitter unless the particles are free or relative.
    CGPoint drawPosition(const sVLParticle& p, CGPoint reference) const {
        return _positionType != kVLPositionTypeGrouped ? p.pos - (reference - p.startPos) : p.pos;
    }

    // Slots of the shared mode storage, gravity names first, radius partners in the comments.
    enum ModeSlot : int {
        kGravityX = 0,           // startRadius
        kGravityY = 1,           // startRadiusVar
        kSpeed = 2,              // endRadius
        kSpeedVar = 3,           // endRadiusVar
        kTangentialAccel = 4,    // rotatePerSecond
        kTangentialAccelVar = 5, // rotatePerSecondVar
        kRadialAccel = 6,
        kRadialAccelVar = 7,
        kModeSlots = 8,
    };

    // Grows the pool to `count` zeroed records; false (pool unchanged) when that cannot be allocated.
    bool reallocParticles(unsigned count);
    void setAllocatedTotal(unsigned count) { _allocatedParticles = _totalParticles = count; }
    void storeTotalParticles(unsigned count) { _totalParticles = count; }
    // Empties the system: no particle, no room for any.
    void makeEmpty();

    std::vector<sVLParticle> _particles;
    unsigned _totalParticles = 0;
    unsigned _allocatedParticles = 0;
    unsigned _particleCount = 0;
    unsigned _particleIdx = 0;
    VLParticleBatchNode* _batchNode = nullptr; // not retained: the batch is this node's parent
    unsigned _atlasIndex = 0;
    RefPtr<VLTexture2D> _texture;
    vlBlendFunc _blendFunc{1, 771};
    bool _opacityModifyRGB = false;

private:
    bool loadDictionary(const platform::PropertyValue& dictionary, const std::string& path,
                        const std::string& source);
    // Leaves the system without a texture (and says why) when neither the file nor the embedded image loads.
    void loadTexture(const platform::PropertyValue& dictionary, const std::string& path,
                     const std::string& source);

    bool _active = false;
    float _duration = 0;
    float _elapsed = 0;
    CGPoint _sourcePosition;
    CGPoint _posVar;
    float _angle = 0, _angleVar = 0;
    int _emitterMode = kVLParticleModeGravity;
    float _mode[kModeSlots] = {};
    float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
    float _life = 0, _lifeVar = 0;
    vlColor4F _startColor, _startColorVar, _endColor, _endColorVar;
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    float _emissionRate = 0;
    float _emitCounter = 0;
    int _positionType = kVLPositionTypeFree;
    bool _autoRemoveOnFinish = false;
    bool _transformSystemDirty = false;
};
