#include "engine/core/time/VLActionManager.h"

#include "engine/core/base/VLDescription.h"
#include "platform/core/Log.h"

namespace {

constexpr std::size_t actionsInitialCapacity = 4;

} // namespace

VLActionManager::~VLActionManager() {
    removeAllActions();
}

void VLActionManager::addAction(VLAction* action, Ref* target, bool paused) {
    if (!action || !target) {
        platform::Log::warning("VLActionManager: an action needs an action and a target");
        return;
    }
    Element* element = _targets.find(target);
    if (!element) {
        Element fresh;
        fresh.target = target;
        fresh.paused = paused;
        if (_spareActionLists.empty()) {
            fresh.actions.reserve(actionsInitialCapacity);
        } else {
            fresh.actions = std::move(_spareActionLists.back());
            _spareActionLists.pop_back();
        }
        element = &_targets.insert(target, std::move(fresh));
    }
    element->actions.emplace_back(action);
    action->startWithTarget(target);
}

void VLActionManager::reserveTargets(std::size_t count) {
    const std::size_t total = _targets.size() + count;
    _targets.reserve(total);
    // Each target's list of actions: the live ones hold theirs, the spare ones wait here.
    _spareActionLists.reserve(total);
    while (_targets.size() + _spareActionLists.size() < total) {
        std::vector<RefPtr<VLAction>> list;
        list.reserve(actionsInitialCapacity);
        _spareActionLists.push_back(std::move(list));
    }
}

void VLActionManager::removeAllActions() {
    // Gathered first (and kept alive), since each removal may drop an element and release its target.
    TargetSet targets;
    for (Element& element : _targets)
        targets.push_back(element.target);
    for (const RefPtr<Ref>& target : targets)
        removeAllActionsFromTarget(target.get());
}

void VLActionManager::salvageCurrentAction(Element& element) {
    if (element.currentAction && !element.currentActionSalvaged) {
        // It is stepping right now: kept alive until its step returns.
        element.currentAction->retain();
        element.currentActionSalvaged = true;
    }
}

void VLActionManager::deleteElementIfEmpty(Element& element) {
    if (!element.actions.empty())
        return;
    if (&element == _currentTarget)
        _currentTargetSalvaged = true; // deleted once its turn in update() is over
    else
        eraseElement(element);
}

void VLActionManager::eraseElement(Element& element) {
    // Its emptied list goes to the next target, whose actions then find room without allocating (a list
    // whose actions were moved out has no room to give).
    if (element.actions.capacity() > 0)
        _spareActionLists.push_back(std::move(element.actions));
    _targets.erase(element.target.get());
}

void VLActionManager::removeAllActionsFromTarget(Ref* target) {
    if (!target)
        return;
    Element* element = _targets.find(target);
    if (!element)
        return;
    for (const RefPtr<VLAction>& action : element->actions)
        if (action.get() == element->currentAction)
            salvageCurrentAction(*element);
    // Moved out before the release: a dying action must not find itself still listed.
    std::vector<RefPtr<VLAction>> removed = std::move(element->actions);
    element->actions.clear();
    deleteElementIfEmpty(*element);
    // The released actions' list keeps its room for the next target; the element's own, moved out, has none.
    removed.clear();
    _spareActionLists.push_back(std::move(removed));
}

void VLActionManager::removeActionAtIndex(std::size_t index, Element& element) {
    if (element.actions[index].get() == element.currentAction)
        salvageCurrentAction(element);
    RefPtr<VLAction> removed = std::move(element.actions[index]);
    element.actions.erase(element.actions.begin() + static_cast<std::ptrdiff_t>(index));
    // The walk in update() goes on from the action that moved into this slot (an index of 0 wraps and
    // comes back to 0 with the walk's increment).
    if (element.actionIndex >= index)
        --element.actionIndex;
    deleteElementIfEmpty(element);
}

void VLActionManager::removeAction(VLAction* action) {
    if (!action)
        return;
    Element* element = _targets.find(action->originalTarget());
    if (!element)
        return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i].get() == action) {
            removeActionAtIndex(i, *element);
            return;
        }
    }
}

void VLActionManager::removeActionByTag(int tag, Ref* target) {
    Element* element = target ? _targets.find(target) : nullptr;
    if (!element)
        return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        VLAction* action = element->actions[i].get();
        if (action->tag() == tag && action->originalTarget() == target) {
            removeActionAtIndex(i, *element);
            return;
        }
    }
}

VLAction* VLActionManager::getActionByTag(int tag, Ref* target) const {
    const Element* element = target ? _targets.find(target) : nullptr;
    if (!element)
        return nullptr;
    for (const RefPtr<VLAction>& action : element->actions)
        if (action->tag() == tag)
            return action.get();
    return nullptr;
}

std::size_t VLActionManager::numberOfRunningActionsInTarget(Ref* target) const {
    const Element* element = target ? _targets.find(target) : nullptr;
    return element ? element->actions.size() : 0;
}

void VLActionManager::pauseTarget(Ref* target) {
    if (Element* element = target ? _targets.find(target) : nullptr)
        element->paused = true;
}

void VLActionManager::resumeTarget(Ref* target) {
    if (Element* element = target ? _targets.find(target) : nullptr)
        element->paused = false;
}

VLActionManager::TargetSet VLActionManager::pauseAllRunningActions() {
    TargetSet paused;
    paused.reserve(50);
    for (Element& element : _targets) {
        if (!element.paused) {
            element.paused = true;
            paused.push_back(element.target);
        }
    }
    return paused;
}

void VLActionManager::resumeTargets(const TargetSet& targets) {
    for (const RefPtr<Ref>& target : targets)
        resumeTarget(target.get());
}

void VLActionManager::update(float dt) {
    for (auto it = _targets.begin(); it != _targets.end();) {
        Element& element = *it;
        _currentTarget = &element;
        _currentTargetSalvaged = false;
        if (!element.paused) {
            for (element.actionIndex = 0; element.actionIndex < element.actions.size();
                 ++element.actionIndex) {
                VLAction* action = element.actions[element.actionIndex].get();
                element.currentAction = action;
                element.currentActionSalvaged = false;
                action->step(dt);
                if (!element.currentActionSalvaged && action->isDone()) {
                    action->stop();
                    // stop() may itself have removed the action (a finishing call that clears its node's
                    // actions); then it was salvaged and only needs its release below.
                    if (!element.currentActionSalvaged) {
                        element.currentAction = nullptr;
                        removeAction(action);
                    }
                }
                if (element.currentActionSalvaged)
                    action->release();
                element.currentAction = nullptr;
                element.currentActionSalvaged = false;
            }
        }
        const auto next = std::next(it);
        _currentTarget = nullptr;
        // Also for an element paused during its own turn: left in place it would hold its target forever.
        if (_currentTargetSalvaged && element.actions.empty())
            eraseElement(element);
        it = next;
    }
    _currentTarget = nullptr;
}

std::string VLActionManager::description() const {
    return vlDescribe(this);
}
