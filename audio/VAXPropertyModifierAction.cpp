/*
 * Runs property modifiers as timed actions. The fade helpers build a modifier from the present
 * level to finalVolume, wrap it in an action and hand it to the director's action manager. Each
 * update first compares the property with the value read back after the previous step, which is
 * how a change made elsewhere is noticed.
 */
#include "audio/VAXPropertyModifierAction.h"

#include "audio/VAAudioManager.h"
#include "audio/VALongAudioSource.h"
#include "audio/VALongAudioSourceFader.h"
#include "audio/VASoundEngine.h"
#include "audio/VASoundEngineFader.h"
#include "audio/VASoundSource.h"
#include "audio/VASoundSourceFader.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLActionManager.h"

VAXPropertyModifierAction::VAXPropertyModifierAction(float duration, VAPropertyModifier* modifier)
    : VLActionInterval(duration), _modifier(modifier) {}

VAXPropertyModifierAction* VAXPropertyModifierAction::actionWithDuration(float duration,
                                                                         VAPropertyModifier* modifier) {
    return newAutoreleased<VAXPropertyModifierAction>(duration, modifier);
}

// The copy's _lastSetValue is 0 until startWithTarget takes a reading. Since the modifier is
// shared, changing its settings affects both actions.
RefPtr<VLAction> VAXPropertyModifierAction::copy() const {
    return RefPtr<VLAction>::adopt(new VAXPropertyModifierAction(duration(), _modifier.get()));
}

void VAXPropertyModifierAction::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    // Without this reading the first update would compare against 0 or a previous run's value, and
    // could remove the action at once.
    _lastSetValue = _modifier->_getTargetProperty();
}

void VAXPropertyModifierAction::update(float t) {
    // If a step left 0.7 and other code then set 0.4, the values differ: the action is removed,
    // modify is not called again, and 0.4 stays.
    if (_modifier->_getTargetProperty() != _lastSetValue) {
        VLDirector::sharedDirector()->actionManager()->removeAction(this);
        return;
    }
    _modifier->modify(t);
    // The value is read back, not computed from t, so a target that rounds or limits what it is
    // given does not look like an outside change. This also makes the exact float comparison
    // workable.
    _lastSetValue = _modifier->_getTargetProperty();
}

VAXPropertyModifierAction* VAXPropertyModifierAction::start(float duration, VAPropertyModifier* modifier,
                                                            Ref* target) {
    VAXPropertyModifierAction* action = actionWithDuration(duration, modifier);
    VLDirector::sharedDirector()->actionManager()->addAction(action, target, false);
    return action;
}

VAXPropertyModifierAction* VAXPropertyModifierAction::fadeSoundEffects(float duration, float finalVolume,
                                                                       int curveType, bool stopEffects) {
    VASoundEngine* engine = VAAudioManager::sharedManager()->soundEngine();
    // Starting from the present gain avoids a jump: at 0.6, a fade to 0 begins at 0.6. The
    // action's own reference keeps the fader alive after this local one goes.
    auto fader = RefPtr<VASoundEngineFader>::make(engine, curveType, engine->masterGain(), finalVolume);
    fader->setStopTargetWhenComplete(stopEffects);
    return start(duration, fader.get(), engine);
}

VAXPropertyModifierAction* VAXPropertyModifierAction::fadeSoundEffect(float duration, float finalVolume,
                                                                      int curveType, bool stopSoundEffect,
                                                                      VASoundSource* effect) {
    // Without an effect nothing is started, so callers must be ready for a null action.
    if (!effect)
        return nullptr;
    auto fader = RefPtr<VASoundSourceFader>::make(effect, curveType, effect->gain(), finalVolume);
    fader->setStopTargetWhenComplete(stopSoundEffect);
    return start(duration, fader.get(), effect);
}

VAXPropertyModifierAction* VAXPropertyModifierAction::fadeBackgroundMusic(float duration, float finalVolume,
                                                                          int curveType, bool stopMusic) {
    VALongAudioSource* music = VAAudioManager::sharedManager()->backgroundMusic();
    // Music is faded by its volume, read here as the starting point.
    auto fader = RefPtr<VALongAudioSourceFader>::make(music, curveType, music->volume(), finalVolume);
    fader->setStopTargetWhenComplete(stopMusic);
    return start(duration, fader.get(), music);
}
