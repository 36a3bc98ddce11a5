#include "engine/actions/VLRepeat.h"

#include "engine/actions/VLActionCopy.h"
#include "engine/actions/VLActionInstant.h"
#include "platform/core/Log.h"

#include <cmath>

VLRepeat::VLRepeat(VLFiniteTimeAction* action, std::uint32_t times)
    : VLActionInterval(action->duration() * static_cast<float>(times)), _innerAction(action),
      _requestedTimes(times), _times(times),
      _isActionInstant(dynamic_cast<VLActionInstant*>(action) != nullptr) {
    // The start already runs an instant action once. A count of 0 stays 0 (done at once) rather than
    // wrapping round to four billion cycles.
    if (_isActionInstant && _times > 0)
        --_times;
}

VLRepeat* VLRepeat::actionWithAction(VLFiniteTimeAction* action, std::uint32_t times) {
    if (!action) {
        platform::Log::warning("VLRepeat: no action to repeat");
        return nullptr;
    }
    return newAutoreleased<VLRepeat>(action, times);
}

RefPtr<VLAction> VLRepeat::copy() const {
    return RefPtr<VLRepeat>::make(vlCopyFiniteTimeAction(_innerAction.get()).get(), _requestedTimes);
}

void VLRepeat::startWithTarget(Ref* target) {
    _total = 0;
    _nextDt = cycleShare();
    VLActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void VLRepeat::stop() {
    _innerAction->stop();
    VLActionInterval::stop();
}

void VLRepeat::update(float t) {
    if (t < _nextDt) {
        _innerAction->update(std::fmod(t * static_cast<float>(_times), 1.0f));
        return;
    }
    while (t > _nextDt && _total < _times) {
        _innerAction->update(1);
        ++_total;
        _innerAction->stop();
        _innerAction->startWithTarget(target());
        _nextDt += cycleShare();
    }
    if (t >= 1 && _total < _times)
        ++_total;
    if (_isActionInstant)
        return;
    if (_total == _times) {
        _innerAction->update(1);
        _innerAction->stop();
    } else {
        // Measured on the repeat's own scale, as the game has always seen it for the one frame after a
        // cycle ends; the next frame is back on the cycle's scale.
        _innerAction->update(t - (_nextDt - cycleShare()));
    }
}

VLRepeat* VLRepeat::reverse() const {
    VLFiniteTimeAction* innerReverse = _innerAction->reverse();
    return innerReverse ? newAutoreleased<VLRepeat>(innerReverse, _requestedTimes) : nullptr;
}
