#pragma once

#include "engine/core/base/VLOrderedTable.h"
#include "engine/core/time/VLSelector.h"
#include "engine/core/time/VLTimer.h"
#include "engine/core/time/VLTimerTargetSelector.h"
#include "platform/core/RefPtr.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class VLTimerBlock;

// Calls, once per frame, the per-frame updates of targets by priority (negative, then 0, then positive;
// equal priorities in the order they were scheduled) and then the interval timers of targets, target by
// target in the order the targets first got a timer.
//
// Targets may unschedule themselves or others from inside their own calls: update entries are then only
// marked and removed at the end of the tick, and a timer removed while it runs stays alive until its call
// returns. Targets are retained while they have timers or an update.
class VLScheduler : public Ref {
public:
    using TargetSet = std::vector<RefPtr<Ref>>;

    VLScheduler() = default;
    ~VLScheduler() override;

    float timeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // Scheduling a selector that the target already has only changes its interval.
    void scheduleSelector(VLSelector selector, Ref* target, float interval, VLRepeatCount repeat,
                          VLDelay delay, bool paused);
    void scheduleSelector(VLSelector selector, Ref* target, float interval, bool paused);
    template <class T>
    void scheduleSelector(void (T::*selector)(float), T* target, float interval, VLRepeatCount repeat,
                          VLDelay delay, bool paused) {
        scheduleSelector(vlSelector(selector), target, interval, repeat, delay, paused);
    }
    template <class T>
    void scheduleSelector(void (T::*selector)(float), T* target, float interval, bool paused) {
        scheduleSelector(vlSelector(selector), target, interval, paused);
    }
    // A block found again by its key: scheduling a key the target already has only changes its interval.
    void scheduleBlockForKey(const std::string& key, Ref* target, float interval, VLRepeatCount repeat,
                             VLDelay delay, bool paused, std::function<void(float)> block);

    void unscheduleSelector(VLSelector selector, Ref* target);
    template <class T>
    void unscheduleSelector(void (T::*selector)(float), T* target) {
        unscheduleSelector(vlSelector(selector), target);
    }
    void unscheduleBlockForKey(const std::string& key, Ref* target);

    // The target's update(float) each frame. A target already scheduled keeps its priority.
    template <class T>
    void scheduleUpdateForTarget(T* target, int priority, bool paused) {
        scheduleUpdate(target, vlSelector(&T::update), priority, paused);
    }
    void scheduleUpdate(Ref* target, VLSelector update, int priority, bool paused);
    void unscheduleUpdateForTarget(Ref* target);

    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int minPriority);

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;
    TargetSet pauseAllTargets();
    TargetSet pauseAllTargetsWithMinPriority(int minPriority);
    void resumeTargets(const TargetSet& targets);

    // No operation pauses the scheduler as a whole.
    bool isPaused() const { return false; }

    void update(float dt);

    std::string description() const override;

    // ---- Older names, kept as forwarders
    // The director's scheduler.
    [[deprecated("use VLDirector::sharedDirector()->scheduler()")]] static VLScheduler* sharedScheduler();
    [[deprecated("use the form with paused last")]] void scheduleSelector(VLSelector selector, Ref* target,
                                                                          float interval, bool paused,
                                                                          VLRepeatCount repeat,
                                                                          VLDelay delay) {
        scheduleSelector(selector, target, interval, repeat, delay, paused);
    }
    [[deprecated("use unscheduleAllForTarget")]] void unscheduleAllSelectorsForTarget(Ref* target) {
        unscheduleAllForTarget(target);
    }
    [[deprecated("use unscheduleAllWithMinPriority")]] void
    unscheduleAllSelectorsWithMinPriority(int minPriority) {
        unscheduleAllWithMinPriority(minPriority);
    }
    [[deprecated("use unscheduleAll")]] void unscheduleAllSelectors() { unscheduleAll(); }

private:
    struct UpdateEntry {
        RefPtr<Ref> target;
        VLSelector update;
        int priority;
        bool paused;
        bool markedForDeletion;
    };
    using UpdateList = std::list<UpdateEntry>;
    struct UpdateLocation {
        UpdateList* list;
        UpdateList::iterator entry;
    };

    struct TimerElement {
        RefPtr<Ref> target;
        std::vector<RefPtr<VLTimer>> timers;
        std::size_t timerIndex = 0;
        VLTimer* currentTimer = nullptr;
        bool currentTimerSalvaged = false;
        bool paused = false;
    };

    TimerElement& timerElementFor(Ref* target, bool paused);
    void removeTimerAtIndex(TimerElement& element, std::size_t index);
    void removeTimerElementIfEmpty(TimerElement& element);
    void eraseTimerElement(TimerElement& element);
    // A selector timer let go by everyone is kept for the next one scheduled.
    void keepSpareTimer(VLTimer* timer);
    void removeUpdateEntry(Ref* target);
    template <class Visit>
    void forEachUpdateWithMinPriority(int minPriority, const Visit& visit);

    float _timeScale = 1.0f;
    UpdateList _updatesNeg, _updates0, _updatesPos;
    std::unordered_map<Ref*, UpdateLocation> _hashForUpdates;
    VLOrderedTable<Ref*, TimerElement> _hashForTimers;
    // Room kept from timers and targets that left, so that a timer scheduled again and again (a one-shot
    // timer of a pooled effect) allocates nothing once the game has settled.
    std::vector<std::vector<RefPtr<VLTimer>>> _spareTimerLists;
    std::vector<RefPtr<VLTimerTargetSelector>> _spareSelectorTimers;
    TimerElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;
};
