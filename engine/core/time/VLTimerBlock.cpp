/*
 * Runs a stored function with the elapsed time whenever the base timer fires, and ends by asking
 * the scheduler to drop the entry with this timer's key and target.
 */
#include "engine/core/time/VLTimerBlock.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/time/VLScheduler.h"

VLTimerBlock::VLTimerBlock(Ref* target, float interval, VLRepeatCount repeat, VLDelay delay, std::string key,
                           Block block)
    : _target(target), _key(std::move(key)), _block(std::move(block)) {
    setupTimerWithInterval(interval, repeat, delay);
}

VLTimerBlock* VLTimerBlock::timerWithTarget(Ref* target, float interval, std::string key, Block block) {
    return newAutoreleased<VLTimerBlock>(target, interval, RepeatForever, VLDelay(0), std::move(key),
                                         std::move(block));
}

std::string VLTimerBlock::description() const {
    std::string head = vlDescribe(this);
    // The last character comes off so that the block part precedes the final bracket; head must
    // not be empty.
    head.pop_back();
    return head + " | block>";
}

void VLTimerBlock::trigger() {
    if (_block)
        _block(elapsed());
}

void VLTimerBlock::cancel() {
    if (VLScheduler* owner = scheduler())
        owner->unscheduleBlockForKey(_key, _target.get());
}
