/*
 * Drives two kinds of calls from one update(dt) per frame: per-frame updates, held in three lists
 * split by the sign of their priority, and interval timers, grouped in one element per target. A
 * hash beside the lists leads to a target's single update entry, so pausing or removing it needs
 * no walk. Since a call may change the very schedule it runs from, the removal methods check
 * whether a tick is under way and leave the final release to update(). Emptied timer lists and
 * selector timers are kept for reuse.
 */
#include "engine/core/time/VLScheduler.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/time/VLTimerBlock.h"
#include "engine/core/time/VLTimerTargetSelector.h"

#include <cstdio>
#include <unordered_set>

namespace {

constexpr std::size_t timersInitialCapacity = 10;

} // namespace

VLScheduler::~VLScheduler() {
    unscheduleAll();
}

// Callers add a timer right after this, since update() does not drop an element that was empty
// from the start.
VLScheduler::TimerElement& VLScheduler::timerElementFor(Ref* target, bool paused) {
    if (TimerElement* element = _hashForTimers.find(target))
        return *element; // an existing element keeps its own paused state
    TimerElement element;
    element.target = target;
    element.paused = paused;
    if (_spareTimerLists.empty()) {
        element.timers.reserve(timersInitialCapacity);
    } else {
        element.timers = std::move(_spareTimerLists.back());
        _spareTimerLists.pop_back();
    }
    return _hashForTimers.insert(target, std::move(element));
}

// Both callers have checked that no timers are left, so the list passed on brings only its room.
// The element is gone afterwards and the reference must not be used again.
void VLScheduler::eraseTimerElement(TimerElement& element) {
    if (element.timers.capacity() > 0)
        _spareTimerLists.push_back(std::move(element.timers));
    _hashForTimers.erase(element.target.get());
}

// A timer still running has a second hold, from its salvage, and so is not reused under its own
// call. Block timers fail the cast and are not kept.
void VLScheduler::keepSpareTimer(VLTimer* timer) {
    // The caller's hold is the last one.
    if (auto* selector = dynamic_cast<VLTimerTargetSelector*>(timer);
        selector && selector->retainCount() == 1)
        _spareSelectorTimers.emplace_back(selector);
}

// A target has at most one timer per selector. On a match the new repeat, delay and paused values
// are ignored.
void VLScheduler::scheduleSelector(VLSelector selector, Ref* target, float interval, VLRepeatCount repeat,
                                   VLDelay delay, bool paused) {
    if (!selector || !target)
        return;
    TimerElement& element = timerElementFor(target, paused);
    for (const RefPtr<VLTimer>& timer : element.timers) {
        auto* existing = dynamic_cast<VLTimerTargetSelector*>(timer.get());
        if (existing && existing->selector() == selector) {
            existing->setInterval(interval);
            return;
        }
    }
    RefPtr<VLTimerTargetSelector> timer;
    if (_spareSelectorTimers.empty()) {
        timer = RefPtr<VLTimerTargetSelector>::make(target, selector, interval, repeat, delay);
    } else {
        timer = std::move(_spareSelectorTimers.back());
        _spareSelectorTimers.pop_back();
        // A spare was set up for an earlier use, so all its settings are given again.
        timer->setupTimerWithTarget(target, selector, interval, repeat, delay);
    }
    timer->setScheduler(this);
    element.timers.emplace_back(std::move(timer));
}

void VLScheduler::scheduleSelector(VLSelector selector, Ref* target, float interval, bool paused) {
    scheduleSelector(selector, target, interval, VLTimer::RepeatForever, VLDelay(0), paused);
}

void VLScheduler::scheduleBlockForKey(const std::string& key, Ref* target, float interval,
                                      VLRepeatCount repeat, VLDelay delay, bool paused,
                                      std::function<void(float)> block) {
    if (!target || !block)
        return;
    TimerElement& element = timerElementFor(target, paused);
    for (const RefPtr<VLTimer>& timer : element.timers) {
        // Selector and block timers share the element's list, and the cast tells them apart. On a
        // match the new block is dropped and the old one stays.
        auto* existing = dynamic_cast<VLTimerBlock*>(timer.get());
        if (existing && existing->key() == key) {
            existing->setInterval(interval);
            return;
        }
    }
    auto timer = RefPtr<VLTimerBlock>::make(target, interval, repeat, delay, key, std::move(block));
    timer->setScheduler(this);
    element.timers.emplace_back(std::move(timer));
}

void VLScheduler::removeTimerAtIndex(TimerElement& element, std::size_t index) {
    VLTimer* timer = element.timers[index].get();
    // The flag keeps this to one retain, matching the single release in update().
    if (timer == element.currentTimer && !element.currentTimerSalvaged) {
        // It is running right now: kept alive until its call returns.
        timer->retain();
        element.currentTimerSalvaged = true;
    }
    // Held until the method ends, so that the last release comes after the lists are in order
    // again.
    RefPtr<VLTimer> removed = std::move(element.timers[index]);
    element.timers.erase(element.timers.begin() + static_cast<std::ptrdiff_t>(index));
    keepSpareTimer(removed.get());
    // The walk in update() goes on from the next timer, which has just moved into this slot. (An index of 0
    // wraps and comes back to 0 with the walk's increment.)
    if (element.timerIndex >= index)
        --element.timerIndex;
    removeTimerElementIfEmpty(element);
}

void VLScheduler::removeTimerElementIfEmpty(TimerElement& element) {
    if (!element.timers.empty())
        return;
    if (&element == _currentTarget)
        _currentTargetSalvaged = true; // removed once its turn in update() is over
    else
        eraseTimerElement(element);
}

void VLScheduler::unscheduleSelector(VLSelector selector, Ref* target) {
    if (!selector || !target)
        return;
    TimerElement* element = _hashForTimers.find(target);
    if (!element)
        return;
    for (std::size_t i = 0; i < element->timers.size(); ++i) {
        auto* timer = dynamic_cast<VLTimerTargetSelector*>(element->timers[i].get());
        if (timer && timer->selector() == selector) {
            // The walk must end here: the element may have been erased along with its last timer.
            removeTimerAtIndex(*element, i);
            return;
        }
    }
}

void VLScheduler::unscheduleBlockForKey(const std::string& key, Ref* target) {
    if (!target)
        return;
    TimerElement* element = _hashForTimers.find(target);
    if (!element)
        return;
    for (std::size_t i = 0; i < element->timers.size(); ++i) {
        auto* timer = dynamic_cast<VLTimerBlock*>(element->timers[i].get());
        if (timer && timer->key() == key) {
            removeTimerAtIndex(*element, i);
            return;
        }
    }
}

// A target has at most one update entry. Scheduling it again before a marked entry is swept just
// clears the mark, so the entry keeps its old place, selector and paused state.
void VLScheduler::scheduleUpdate(Ref* target, VLSelector update, int priority, bool paused) {
    if (!target || !update)
        return;
    if (auto found = _hashForUpdates.find(target); found != _hashForUpdates.end()) {
        found->second.entry->markedForDeletion = false;
        return;
    }
    UpdateEntry entry{target, update, priority, paused, false};
    UpdateList* list = &_updates0;
    UpdateList::iterator position;
    if (priority == 0) {
        position = _updates0.end();
    } else {
        list = priority < 0 ? &_updatesNeg : &_updatesPos;
        // Before the first entry of greater priority: equal priorities run in the order they came.
        position = list->begin();
        // With 1, 3, 5 in the list, a new 3 passes the 1 and the old 3 and lands before the 5.
        while (position != list->end() && position->priority <= priority)
            ++position;
    }
    // List iterators stay valid while other entries come and go, so the hash can keep this one
    // until its own entry is erased.
    const UpdateList::iterator inserted = list->insert(position, std::move(entry));
    _hashForUpdates.emplace(target, UpdateLocation{list, inserted});
}

void VLScheduler::removeUpdateEntry(Ref* target) {
    auto found = _hashForUpdates.find(target);
    if (found == _hashForUpdates.end())
        return;
    // Dropped last, once the tables no longer list it.
    RefPtr<Ref> released = std::move(found->second.entry->target);
    // The list entry goes first, as `found` is still needed to reach it.
    found->second.list->erase(found->second.entry);
    _hashForUpdates.erase(found);
}

void VLScheduler::unscheduleUpdateForTarget(Ref* target) {
    if (!target)
        return;
    auto found = _hashForUpdates.find(target);
    if (found == _hashForUpdates.end())
        return;
    // During a tick the erased entry could be the one the walk stands on or goes to next, so the
    // sweep at the end of update() removes it instead.
    if (_updateHashLocked)
        found->second.entry->markedForDeletion = true;
    else
        removeUpdateEntry(target);
}

void VLScheduler::unscheduleAllForTarget(Ref* target) {
    if (!target)
        return;
    if (TimerElement* element = _hashForTimers.find(target)) {
        for (const RefPtr<VLTimer>& timer : element->timers) {
            if (timer.get() == element->currentTimer && !element->currentTimerSalvaged) {
                timer->retain();
                element->currentTimerSalvaged = true;
            }
        }
        // Clearing keeps the capacity, which the spare lists can then take over. A walk under way
        // ends by itself: from index 2 of 4 timers it steps to 3, past the end of the empty list.
        element->timers.clear();
        removeTimerElementIfEmpty(*element);
    }
    // The element may have held the last reference, so from here on the pointer serves as a lookup
    // key and is not dereferenced.
    unscheduleUpdateForTarget(target);
}

// With a minimum of -5, an entry at -7 is passed over and one at -5 visited; with 1, the negative
// and zero lists are left out. The visitor must not erase entries, since the loops run over the
// live lists.
template <class Visit>
void VLScheduler::forEachUpdateWithMinPriority(int minPriority, const Visit& visit) {
    if (minPriority < 0)
        for (UpdateEntry& entry : _updatesNeg)
            if (entry.priority >= minPriority)
                visit(entry);
    if (minPriority <= 0)
        for (UpdateEntry& entry : _updates0)
            visit(entry);
    for (UpdateEntry& entry : _updatesPos)
        if (entry.priority >= minPriority)
            visit(entry);
}

void VLScheduler::unscheduleAll() {
    unscheduleAllWithMinPriority(INT_MIN);
}

// Timers carry no priority, so the minimum narrows only the second pass, over the updates.
void VLScheduler::unscheduleAllWithMinPriority(int minPriority) {
    // Targets are gathered first (and kept alive) so that releasing one cannot disturb the walk.
    TargetSet targets;
    for (TimerElement& element : _hashForTimers)
        targets.push_back(element.target);
    for (const RefPtr<Ref>& target : targets)
        unscheduleAllForTarget(target.get());
    targets.clear();
    forEachUpdateWithMinPriority(minPriority, [&](UpdateEntry& entry) { targets.push_back(entry.target); });
    for (const RefPtr<Ref>& target : targets)
        unscheduleUpdateForTarget(target.get());
}

// Timers and the update have separate paused flags, so both are set. A target with neither is not
// remembered as paused.
void VLScheduler::pauseTarget(Ref* target) {
    if (!target)
        return;
    if (TimerElement* element = _hashForTimers.find(target))
        element->paused = true;
    if (auto found = _hashForUpdates.find(target); found != _hashForUpdates.end())
        found->second.entry->paused = true;
}

void VLScheduler::resumeTarget(Ref* target) {
    if (!target)
        return;
    if (TimerElement* element = _hashForTimers.find(target))
        element->paused = false;
    if (auto found = _hashForUpdates.find(target); found != _hashForUpdates.end())
        found->second.entry->paused = false;
}

// The timers' flag answers first, and the update's counts only for a target without timers. An
// unknown target is not paused.
bool VLScheduler::isTargetPaused(Ref* target) const {
    if (const TimerElement* element = _hashForTimers.find(target))
        return element->paused;
    if (auto found = _hashForUpdates.find(target); found != _hashForUpdates.end())
        return found->second.entry->paused;
    return false;
}

VLScheduler::TargetSet VLScheduler::pauseAllTargets() {
    return pauseAllTargetsWithMinPriority(INT_MIN);
}

VLScheduler::TargetSet VLScheduler::pauseAllTargetsWithMinPriority(int minPriority) {
    TargetSet paused;
    paused.reserve(50);
    // Keeps a target that has both timers and an update from being listed twice.
    std::unordered_set<Ref*> seen;
    for (TimerElement& element : _hashForTimers) {
        element.paused = true;
        if (seen.insert(element.target.get()).second)
            paused.push_back(element.target);
    }
    forEachUpdateWithMinPriority(minPriority, [&](UpdateEntry& entry) {
        entry.paused = true;
        if (seen.insert(entry.target.get()).second)
            paused.push_back(entry.target);
    });
    return paused;
}

void VLScheduler::resumeTargets(const TargetSet& targets) {
    for (const RefPtr<Ref>& target : targets)
        resumeTarget(target.get());
}

void VLScheduler::update(float dt) {
    // Stays set through the timers too, so an update unscheduled from a timer's call is also only
    // marked.
    _updateHashLocked = true;
    // A scale of 0.5 turns a dt of 0.02 s into 0.01 s, for updates and timers alike.
    if (_timeScale != 1.0f)
        dt *= _timeScale;

    for (UpdateList* list : {&_updatesNeg, &_updates0, &_updatesPos}) {
        for (auto entry = list->begin(); entry != list->end();) {
            // Nothing is erased while the lock is on, so `next` outlives the call. An entry that
            // the call inserts directly behind this one is not reached until the following tick.
            const auto next = std::next(entry);
            if (!entry->paused && !entry->markedForDeletion)
                (entry->target.get()->*entry->update)(dt);
            entry = next;
        }
    }

    for (auto it = _hashForTimers.begin(); it != _hashForTimers.end();) {
        TimerElement& element = *it;
        _currentTarget = &element;
        _currentTargetSalvaged = false;
        if (!element.paused) {
            for (element.timerIndex = 0; element.timerIndex < element.timers.size(); ++element.timerIndex) {
                element.currentTimer = element.timers[element.timerIndex].get();
                element.currentTimerSalvaged = false;
                element.currentTimer->update(dt);
                if (element.currentTimerSalvaged) {
                    // This hold makes the count 2 beside the salvage's, and the release brings it
                    // back to 1, which is what keepSpareTimer() asks for. Releasing without it
                    // could destroy the timer first.
                    const RefPtr<VLTimer> removed(element.currentTimer);
                    element.currentTimer->release();
                    keepSpareTimer(removed.get());
                }
                element.currentTimer = nullptr;
            }
        }
        // Taken after the calls, which may have changed what follows this element.
        const auto next = std::next(it);
        _currentTarget = nullptr;
        // The flag alone is not enough: a call may have removed the last timer and then scheduled
        // a new one, and the element must stay.
        if (_currentTargetSalvaged && element.timers.empty())
            eraseTimerElement(element);
        it = next;
    }

    for (UpdateList* list : {&_updatesNeg, &_updates0, &_updatesPos}) {
        for (auto entry = list->begin(); entry != list->end();) {
            // Taken before the erase, which invalidates `entry`. With the lock still on, a target
            // dying here can only mark other entries, so `next` holds.
            const auto next = std::next(entry);
            if (entry->markedForDeletion)
                removeUpdateEntry(entry->target.get());
            entry = next;
        }
    }

    _updateHashLocked = false;
    _currentTarget = nullptr;
}

std::string VLScheduler::description() const {
    char text[64];
    std::snprintf(text, sizeof text, " | timeScale = %0.2f >", _timeScale);
    std::string head = vlDescribe(this);
    // The last character makes way for the suffix, which brings its own closing bracket: a scale
    // of 0.5 ends the text in " | timeScale = 0.50 >".
    head.pop_back();
    return head + text;
}
