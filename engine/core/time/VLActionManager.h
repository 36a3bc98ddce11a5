#pragma once

#include "engine/core/base/VLOrderedTable.h"
#include "engine/core/time/VLAction.h"
#include "platform/core/RefPtr.h"

#include <string>
#include <vector>

// Runs the actions of all targets, once per frame, target by target in the order the targets first got an
// action. An action may remove itself, or any action of any target, during its own step: it stays alive
// until the step returns, and the walk goes on correctly. Targets are retained while they have actions.
class VLActionManager : public Ref {
public:
    using TargetSet = std::vector<RefPtr<Ref>>;

    VLActionManager() = default;
    ~VLActionManager() override;

    // Starts the action on the target. A target new to the manager takes the paused state given; one that
    // already has actions keeps its own.
    void addAction(VLAction* action, Ref* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(Ref* target);
    void removeAction(VLAction* action);
    // The first action of the target with the tag.
    void removeActionByTag(int tag, Ref* target);

    VLAction* getActionByTag(int tag, Ref* target) const;
    std::size_t numberOfRunningActionsInTarget(Ref* target) const;

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    // Pauses every target not already paused and returns them.
    TargetSet pauseAllRunningActions();
    void resumeTargets(const TargetSet& targets);

    void update(float dt);

    // Makes room now for `count` targets beyond those that run actions, so that that many more can start
    // without allocating (a game that sends many sprites off at once, on a frame that must not allocate).
    void reserveTargets(std::size_t count);
    std::size_t targetCount() const { return _targets.size(); }

    std::string description() const override;

    // ---- Older names, kept as forwarders
    // The director's action manager.
    [[deprecated("use VLDirector::sharedDirector()->actionManager()")]] static VLActionManager*
    sharedManager();

private:
    struct Element {
        RefPtr<Ref> target;
        std::vector<RefPtr<VLAction>> actions;
        std::size_t actionIndex = 0;
        VLAction* currentAction = nullptr;
        bool currentActionSalvaged = false;
        bool paused = false;
    };

    void removeActionAtIndex(std::size_t index, Element& element);
    void deleteElementIfEmpty(Element& element);
    void eraseElement(Element& element);
    void salvageCurrentAction(Element& element);

    VLOrderedTable<Ref*, Element> _targets;
    std::vector<std::vector<RefPtr<VLAction>>> _spareActionLists;
    Element* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};
