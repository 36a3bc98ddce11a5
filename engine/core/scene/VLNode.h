#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/time/VLSelector.h"
#include "engine/core/time/VLTimer.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class VLAction;
class VLActionManager;
class VLCamera;
class VLGLProgram;
class VLGridBase;
class VLScheduler;
class VLTouch;

// The base of everything that is drawn or scheduled. A node owns its children, keeps them in (z order,
// order of arrival) order, draws itself and them in visit(), and passes the enter and exit life cycle down
// the tree. It places itself in its parent's space by position, anchor point, rotation, scale and skew,
// with the node-to-parent transform and its inverse cached behind dirty flags. It is also the short way to
// the director's scheduler and action manager: while a node is not running, its timers, update and actions
// are paused.
class VLNode : public Ref {
public:
    using Children = std::vector<RefPtr<VLNode>>;
    static constexpr int InvalidTag = -1;
    // A node without a slot in its parent's per-frame array.
    static constexpr std::uint32_t kNoParentSlot = 0xFFFFFFFF;

    VLNode();
    ~VLNode() override;
    [[nodiscard]] static VLNode* node();

    std::string description() const override;

    // Stops all actions and timers of this node and its subtree.
    virtual void cleanup();

    // ---- Children

    // A null child, the node itself or a child that already has a parent is refused with a log line.
    virtual void addChild(VLNode* child, int z, int tag);
    void addChild(VLNode* child, int z);
    void addChild(VLNode* child);
    VLNode* getChildByTag(int tag) const;
    // Nothing happens for a node that is not a child of this one.
    virtual void removeChild(VLNode* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    // Moves the child after the others of the same z order.
    virtual void reorderChild(VLNode* child, int z);
    virtual void sortAllChildren();
    // Whether the children wait for the next sort; batch nodes keep their atlas order by it.
    bool isReorderChildDirty() const { return _isReorderChildDirty; }
    void setReorderChildDirty(bool dirty) { _isReorderChildDirty = dirty; }

    const Children& children() const { return _children; }
    VLNode* parent() const { return _parent; }
    void setParent(VLNode* parent) { _parent = parent; }

    int zOrder() const { return _zOrder; }
    // Stores the z order and has the parent reorder this node.
    virtual void setZOrder(int z);
    // Only stores it.
    void _setZOrder(int z) { _zOrder = z; }
    std::uint32_t orderOfArrival() const { return _orderOfArrival; }
    void setOrderOfArrival(std::uint32_t order) { _orderOfArrival = order; }
    int tag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    bool visible() const { return _visible; }
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isRunning() const { return _isRunning; }

    // ---- Life cycle

    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();

    // ---- Drawing

    // Draws this node alone; the base draws nothing.
    virtual void draw() {}
    // Draws the subtree: children of negative z, this node, then the others. Allocates nothing.
    virtual void visit();
    // Multiplies the current model-view matrix by this node's transform (and its camera).
    void transform();
    // The transforms of the ancestors, root first.
    void transformAncestors();

    VLCamera* camera();
    bool hasCamera() const { return static_cast<bool>(_camera); }
    VLGridBase* grid() const { return _grid.get(); }
    void setGrid(VLGridBase* grid);
    // The shader program of drawing nodes.
    VLGLProgram* shaderProgram() const { return _shaderProgram.get(); }
    void setShaderProgram(VLGLProgram* program);
    int glServerState() const { return _glServerState; }
    void setGlServerState(int state) { _glServerState = state; }
    void* userData() const { return _userData; }
    void setUserData(void* data) { _userData = data; }
    Ref* userObject() const { return _userObject.get(); }
    void setUserObject(Ref* object);

    // ---- Geometry

    CGPoint position() const { return _position; }
    // Inline: subclasses chain to it for every move, thousands of times a frame.
    virtual void setPosition(CGPoint position) {
        _position = position;
        _isTransformDirty = _isInverseDirty = true;
    }
    CGPoint anchorPoint() const { return _anchorPoint; }
    virtual void setAnchorPoint(CGPoint anchorPoint);
    CGPoint anchorPointInPoints() const { return _anchorPointInPoints; }
    // Pivots the node about `point` of its own space, in points (a gun about its mount): the anchor becomes
    // point / content size, and the position is left as it is. A node without width or height has no such
    // anchor and keeps its own, with a log line.
    void setAnchorWithPosition(CGPoint point);
    CGSize contentSize() const { return _contentSize; }
    virtual void setContentSize(CGSize size);
    bool ignoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    float rotation() const { return _rotationX; }
    virtual void setRotation(float degrees);
    float rotationX() const { return _rotationX; }
    virtual void setRotationX(float degrees);
    float rotationY() const { return _rotationY; }
    virtual void setRotationY(float degrees);
    float scale() const { return _scaleX; }
    virtual void setScale(float scale);
    float scaleX() const { return _scaleX; }
    virtual void setScaleX(float scale);
    float scaleY() const { return _scaleY; }
    virtual void setScaleY(float scale);
    float skewX() const { return _skewX; }
    virtual void setSkewX(float degrees);
    float skewY() const { return _skewY; }
    virtual void setSkewY(float degrees);
    float vertexZ() const { return _vertexZ; }
    virtual void setVertexZ(float z) { _vertexZ = z; }
    bool isTransformDirty() const { return _isTransformDirty; }
    bool isInverseDirty() const { return _isInverseDirty; }

    virtual CGAffineTransform nodeToParentTransform() const;
    CGAffineTransform parentToNodeTransform() const;
    CGAffineTransform nodeToWorldTransform() const;
    CGAffineTransform worldToNodeTransform() const;
    CGRect boundingBox() const;
    CGPoint convertToNodeSpace(CGPoint worldPoint) const;
    CGPoint convertToWorldSpace(CGPoint nodePoint) const;
    CGPoint convertToNodeSpaceAR(CGPoint worldPoint) const;
    CGPoint convertToWorldSpaceAR(CGPoint nodePoint) const;
    CGPoint convertToWindowSpace(CGPoint nodePoint) const;
    CGPoint convertTouchToNodeSpace(const VLTouch* touch) const;
    CGPoint convertTouchToNodeSpaceAR(const VLTouch* touch) const;

    // ---- Actions and scheduling, on this node's own scheduler and action manager

    // Returns the action; null for a null action.
    VLAction* runAction(VLAction* action);
    void stopAllActions();
    void stopAction(VLAction* action);
    void stopActionByTag(int tag);
    VLAction* getActionByTag(int tag) const;
    std::size_t numberOfRunningActions() const;

    // The per-frame update(); the base does nothing.
    virtual void update(float dt);
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();

    void schedule(VLSelector selector) { schedule(selector, 0.0f); }
    void schedule(VLSelector selector, float interval) {
        schedule(selector, interval, VLTimer::RepeatForever, VLDelay(0));
    }
    void schedule(VLSelector selector, float interval, VLRepeatCount repeat, VLDelay delay);
    void scheduleOnce(VLSelector selector, float delay) {
        schedule(selector, 0.0f, VLRepeatCount(0), VLDelay(delay));
    }
    void unschedule(VLSelector selector);
    template <class T>
    void schedule(void (T::*selector)(float)) {
        schedule(vlSelector(selector));
    }
    template <class T>
    void schedule(void (T::*selector)(float), float interval) {
        schedule(vlSelector(selector), interval);
    }
    template <class T>
    void schedule(void (T::*selector)(float), float interval, VLRepeatCount repeat, VLDelay delay) {
        schedule(vlSelector(selector), interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        scheduleOnce(vlSelector(selector), delay);
    }
    template <class T>
    void unschedule(void (T::*selector)(float)) {
        unschedule(vlSelector(selector));
    }
    // Every timer and the update of this node.
    void unscheduleAllSelectors();
    void resumeSchedulerAndActions();
    void pauseSchedulerAndActions();

    VLScheduler* scheduler() const { return _scheduler.get(); }
    void setScheduler(VLScheduler* scheduler);
    VLActionManager* actionManager() const { return _actionManager.get(); }
    void setActionManager(VLActionManager* actionManager);

    // ---- Older names, kept as forwarders
    [[deprecated("use setIgnoreAnchorPointForPosition(!relative)")]] void
    setIsRelativeAnchorPoint(bool relative) {
        setIgnoreAnchorPointForPosition(!relative);
    }
    [[deprecated("use !ignoreAnchorPointForPosition()")]] bool isRelativeAnchorPoint() const {
        return !ignoreAnchorPointForPosition();
    }

protected:
    // The slot that the parent keeps for this node in a dense array of its own, walked each frame in place of
    // the children (a sprite batch keeps its plain sprites' moves there); kNoParentSlot when none. The
    // parent and its subclass agree on what the slot holds.
    std::uint32_t parentSlot() const { return _parentSlot; }
    void setParentSlot(std::uint32_t slot) { _parentSlot = slot; }
    // Appends the child (last among its equals until the next sort) and stores its z order.
    void insertChild(VLNode* child, int z);
    void detachChild(VLNode* child, bool cleanup);

private:
    // nodeToParentTransform's general case: with rotation or skew.
    [[gnu::noinline]] CGAffineTransform turnedTransform() const;

    // Shared by all nodes: stamps children in the order they arrive.
    static std::uint32_t globalOrderOfArrival;

    // What a frame reads and writes of thousands of moving nodes comes first, in as few cache lines as it
    // fits: a moved node touches the first, its transform update the second.
    CGPoint _position;
    mutable bool _isTransformDirty = true;
    mutable bool _isInverseDirty = true;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    float _vertexZ = 0;
    // In the line a move writes anyway, so that the move reaches the parent's slot without another one.
    std::uint32_t _parentSlot = kNoParentSlot;
    // Not owned: a parent outlives its children's membership and clears this pointer when it lets go.
    VLNode* _parent = nullptr;
    float _rotationX = 0, _rotationY = 0;
    float _scaleX = 1, _scaleY = 1;
    float _skewX = 0, _skewY = 0;
    CGPoint _anchorPointInPoints;
    mutable CGAffineTransform _transform;

    CGPoint _anchorPoint;
    CGSize _contentSize;
    mutable CGAffineTransform _inverse;
    int _zOrder = 0;
    std::uint32_t _orderOfArrival = 0;
    int _tag = InvalidTag;
    bool _isRunning = false;
    bool _isReorderChildDirty = false;
    Children _children;

    RefPtr<VLGridBase> _grid;
    RefPtr<VLCamera> _camera;
    RefPtr<VLGLProgram> _shaderProgram;
    int _glServerState = 0;
    void* _userData = nullptr;
    RefPtr<Ref> _userObject;

    RefPtr<VLScheduler> _scheduler;
    RefPtr<VLActionManager> _actionManager;
};
