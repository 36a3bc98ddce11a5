/*
 * Keeps a tree in which parents own their children and children point back without owning.
 * Geometry setters only mark cached transforms as stale; the matrices are rebuilt when a visit or
 * a coordinate conversion asks for them. A visit multiplies each node's transform onto the shared
 * matrix stack and draws the subtree in z order, sorting a child list only after it has changed.
 * Entering and leaving the stage walks the same tree and resumes or pauses each node's timers and
 * actions, so work set up on a node off stage waits until it enters.
 */
#include "engine/core/scene/VLNode.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/base/VLPointMath.h"
#include "engine/core/input/VLTouch.h"
#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGridBase.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/scene/VLCamera.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLAction.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/core/time/VLScheduler.h"
#include "platform/core/Log.h"

#include <cmath>

// Stamps children as they are added or reordered, to break ties between equal z values. It is
// shared by all nodes, and only the order of the stamps within one parent matters.
std::uint32_t VLNode::globalOrderOfArrival = 0;

namespace {

constexpr std::size_t childrenInitialCapacity = 4;
constexpr float kNodeDegreesToRadians = 0.017453292f;

} // namespace

// Takes its services from the shared director, which is created here if it does not exist yet.
VLNode::VLNode() {
    VLDirector* director = VLDirector::sharedDirector();
    _scheduler = director->scheduler();
    _actionManager = director->actionManager();
}

// A child held by someone else outlives this node, so its back pointer is cleared before it can
// dangle. No exit or cleanup calls are made here.
VLNode::~VLNode() {
    for (const RefPtr<VLNode>& child : _children)
        child->_parent = nullptr;
}

VLNode* VLNode::node() {
    // The caller does not own the result: it must be added to a parent or otherwise retained to
    // outlive the autorelease.
    return newAutoreleased<VLNode>();
}

std::string VLNode::description() const {
    std::string head = vlDescribe(this);
    // Removes the closing bracket so that the tag goes inside it; the bracket is put back at the
    // end.
    head.pop_back();
    return head + " | Tag = " + std::to_string(_tag) + ">";
}

// Drops the actions and timers of the whole subtree, unlike onExit, which only pauses them.
void VLNode::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    for (std::size_t i = 0; i < _children.size(); ++i)
        _children[i]->cleanup();
}

// ---- Children

void VLNode::addChild(VLNode* child, int z, int tag) {
    if (!child) {
        platform::Log::warning("VLNode::addChild: no child given");
        return;
    }
    if (child == this || child->_parent) {
        // A node in two child lists would be released by one and still drawn by the other.
        platform::Log::warning("VLNode::addChild: the child already has a parent (or is the node itself)");
        return;
    }
    // Tests the capacity, not the count, so a list that was emptied but kept its room is not
    // reserved again.
    if (_children.capacity() == 0)
        _children.reserve(childrenInitialCapacity);
    insertChild(child, z);
    child->_tag = tag;
    child->_parent = this;
    child->_orderOfArrival = globalOrderOfArrival++;
    // Tag, parent and stamp are set by now, so the child's onEnter can use them. If this node is
    // not running, the child gets both calls later, when the node itself enters.
    if (_isRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Keeps the child's present tag. Null is passed on so that the full overload refuses it with its
// log line.
void VLNode::addChild(VLNode* child, int z) {
    if (child)
        addChild(child, z, child->_tag);
    else
        addChild(child, z, InvalidTag);
}

void VLNode::addChild(VLNode* child) {
    if (child)
        addChild(child, child->_zOrder, child->_tag);
    else
        addChild(child, 0, InvalidTag);
}

void VLNode::insertChild(VLNode* child, int z) {
    // Appending leaves the list unsorted until the next visit, so adding many children costs one
    // sort rather than one each.
    _isReorderChildDirty = true;
    _children.emplace_back(child);
    child->_setZOrder(z);
}

// Looks at direct children only. With duplicate tags the first in list order wins, and sorting can
// change which one that is.
VLNode* VLNode::getChildByTag(int tag) const {
    for (const RefPtr<VLNode>& child : _children)
        if (child->_tag == tag)
            return child.get();
    return nullptr;
}

// Null, or a child of another parent, is ignored without a log line.
void VLNode::removeChild(VLNode* child, bool cleanup) {
    if (!child || child->_parent != this)
        return;
    detachChild(child, cleanup);
}

void VLNode::detachChild(VLNode* child, bool cleanup) {
    // Kept alive through its exit calls and until it is out of the list.
    RefPtr<VLNode> keep(child);
    // The exit calls run while the child is still in the list and still knows its parent.
    if (_isRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the actions and timers stay registered, and those paused by onExit go on
    // when the child is added to a running parent again.
    if (cleanup)
        child->cleanup();
    child->_parent = nullptr;
    // Searched only now because the exit and cleanup calls may have changed the list, which would
    // make a position found earlier stale.
    for (auto it = _children.begin(); it != _children.end(); ++it) {
        if (it->get() == child) {
            _children.erase(it);
            break;
        }
    }
}

void VLNode::removeChildByTag(int tag, bool cleanup) {
    if (VLNode* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void VLNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Out of the list first, so that exit calls that touch the tree cannot disturb the walk.
    Children removed;
    removed.swap(_children);
    for (const RefPtr<VLNode>& child : removed) {
        if (_isRunning) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup)
            child->cleanup();
        child->_parent = nullptr;
    }
    // Children nobody else holds are destroyed here, with their parent pointers already cleared.
    // If an exit call added new children meanwhile, the list is not empty and is left alone below.
    removed.clear();
    // The emptied list keeps its room, as the array it replaces did.
    if (_children.empty())
        _children.swap(removed);
}

// The parent may hold the last reference, so this node can be gone when the call returns; nothing
// may touch it afterwards.
void VLNode::removeFromParentAndCleanup(bool cleanup) {
    if (_parent)
        _parent->removeChild(this, cleanup);
}

void VLNode::reorderChild(VLNode* child, int z) {
    if (!child || child->_parent != this)
        return;
    _isReorderChildDirty = true;
    // A fresh stamp puts the child last among its equals even when z is unchanged: with A and B
    // both at 0, reorderChild(A, 0) draws A over B.
    child->_orderOfArrival = globalOrderOfArrival++;
    child->_setZOrder(z);
}

// The parent must hear of the change, or its list would not be sorted again. Without a parent the
// value just waits for addChild to use it.
void VLNode::setZOrder(int z) {
    _setZOrder(z);
    if (_parent)
        _parent->reorderChild(this, z);
}

void VLNode::sortAllChildren() {
    if (!_isReorderChildDirty)
        return;
    // Insertion sort: stable, allocation-free, and linear for the usual almost-sorted list.
    for (std::size_t i = 1; i < _children.size(); ++i) {
        // Moving the pointer out leaves an empty slot that travels down with j, so the comparisons
        // use `moving` and never read that slot.
        RefPtr<VLNode> moving = std::move(_children[i]);
        std::size_t j = i;
        while (j > 0) {
            const VLNode* before = _children[j - 1].get();
            // True when the earlier child belongs after the moving one. For z values 0, 0, 2, -1
            // the last child passes all three and gives -1, 0, 0, 2; equal z and equal stamps stay
            // put.
            const bool after =
                before->_zOrder > moving->_zOrder ||
                (before->_zOrder == moving->_zOrder && before->_orderOfArrival > moving->_orderOfArrival);
            if (!after)
                break;
            _children[j] = std::move(_children[j - 1]);
            --j;
        }
        _children[j] = std::move(moving);
    }
    _isReorderChildDirty = false;
}

// ---- Life cycle

void VLNode::onEnter() {
    // The index and the size are read afresh each round, so a child appended by one of these calls
    // is reached too and cannot invalidate the walk as it would an iterator.
    for (std::size_t i = 0; i < _children.size(); ++i)
        _children[i]->onEnter();
    resumeSchedulerAndActions();
    // Set after the children have entered: a child added during the walk is then entered by the
    // walk alone, not by addChild as well.
    _isRunning = true;
}

// Only passes the call down, so an override that leaves out the base call cuts off its subtree.
void VLNode::onEnterTransitionDidFinish() {
    for (std::size_t i = 0; i < _children.size(); ++i)
        _children[i]->onEnterTransitionDidFinish();
}

void VLNode::onExitTransitionDidStart() {
    for (std::size_t i = 0; i < _children.size(); ++i)
        _children[i]->onExitTransitionDidStart();
}

// The reverse order of onEnter: this node stops first. An action started on it while its children
// leave is therefore added paused.
void VLNode::onExit() {
    pauseSchedulerAndActions();
    _isRunning = false;
    for (std::size_t i = 0; i < _children.size(); ++i)
        _children[i]->onExit();
}

// ---- Drawing

void VLNode::visit() {
    // Skips the whole subtree, including its sorting, which waits until the node is visible again.
    if (!_visible)
        return;
    vmGLPushMatrix();
    // Read once, so that beforeDraw and afterDraw stay paired even if drawing changes the grid's
    // state.
    const bool gridActive = _grid && _grid->isActive();
    if (gridActive)
        _grid->beforeDraw();
    transform();
    if (!_children.empty()) {
        sortAllChildren();
        std::size_t i = 0;
        // Children with negative z are drawn behind this node's own content. With z values -1, 0
        // and 3 the order is -1, the node itself, 0, 3.
        for (; i < _children.size() && _children[i]->_zOrder < 0; ++i)
            _children[i]->visit();
        draw();
        for (; i < _children.size(); ++i)
            _children[i]->visit();
    } else {
        draw();
    }
    // Only nodes added or reordered since their last visit carry a stamp, so the stable sort keeps the rest
    // in place and puts newcomers after their equals.
    _orderOfArrival = 0;
    if (gridActive)
        _grid->afterDraw(this);
    // Matches the push above, so siblings and the parent find the matrix they had before.
    vmGLPopMatrix();
}

void VLNode::transform() {
    vmMat4 matrix;
    vlAffineToGLMatrix(nodeToParentTransform(), matrix.mat);
    // Element 14 is the z translation of a column-major matrix; the affine transform has no z to
    // put there.
    matrix.mat[14] = _vertexZ;
    vmGLMultMatrix(&matrix);
    // The camera is left out while a grid is active. Otherwise it works about the anchor point:
    // the origin is moved there, the camera applied, and the origin moved back.
    if (_camera && !(_grid && _grid->isActive())) {
        const CGPoint anchor = _anchorPointInPoints;
        const bool translate = anchor.x != 0 || anchor.y != 0;
        if (translate)
            vmGLTranslatef(anchor.x, anchor.y, 0);
        _camera->locate();
        if (translate)
            vmGLTranslatef(-anchor.x, -anchor.y, 0);
    }
}

// Recurses to the root first, so the outermost transform is multiplied on first. This node's own
// transform is not included, and there is no push here: the caller must save and restore the
// matrix.
void VLNode::transformAncestors() {
    if (_parent) {
        _parent->transformAncestors();
        _parent->transform();
    }
}

// Created on first request; from then on transform() applies it.
VLCamera* VLNode::camera() {
    if (!_camera)
        _camera = RefPtr<VLCamera>::make();
    return _camera.get();
}

void VLNode::setGrid(VLGridBase* grid) {
    _grid = grid;
}

void VLNode::setShaderProgram(VLGLProgram* program) {
    _shaderProgram = program;
}

void VLNode::setUserObject(Ref* object) {
    _userObject = object;
}

// ---- Geometry

void VLNode::setAnchorPoint(CGPoint anchorPoint) {
    if (anchorPoint == _anchorPoint)
        return;
    _anchorPoint = anchorPoint;
    // The anchor is a fraction of the size, and this is the same spot in points: (0.5, 0.5) of 100
    // x 50 is (50, 25).
    _anchorPointInPoints = {_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y};
    // The forward and inverse matrices are cached separately, so a geometry change must mark both;
    // missing one would leave conversions in that direction on the old geometry.
    _isTransformDirty = _isInverseDirty = true;
}

void VLNode::setAnchorWithPosition(CGPoint point) {
    if (point == _anchorPointInPoints)
        return;
    // Both sides are divisors below, so a node with a zero side is refused and keeps its anchor.
    if (!(_contentSize.width != 0) || !(_contentSize.height != 0)) {
        platform::Log::warning(
            "VLNode::setAnchorWithPosition: a node of size %g x %g has no anchor at (%g, %g)",
            static_cast<double>(_contentSize.width), static_cast<double>(_contentSize.height),
            static_cast<double>(point.x), static_cast<double>(point.y));
        return;
    }
    _anchorPointInPoints = point;
    // The fraction is worked back from the points: (25, 25) in a 100 x 50 node is (0.25, 0.5).
    _anchorPoint = {point.x / _contentSize.width, point.y / _contentSize.height};
    _isTransformDirty = _isInverseDirty = true;
}

void VLNode::setContentSize(CGSize size) {
    if (size == _contentSize)
        return;
    _contentSize = size;
    // The fraction is kept and the points follow: widening from 100 to 200 with an anchor of 0.5
    // moves it from 50 to 100, so the node grows about its anchor.
    _anchorPointInPoints = {_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y};
    _isTransformDirty = _isInverseDirty = true;
}

void VLNode::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition)
        return;
    _ignoreAnchorPointForPosition = ignore;
    _isTransformDirty = _isInverseDirty = true;
}

void VLNode::setRotation(float degrees) {
    _rotationX = _rotationY = degrees;
    _isTransformDirty = _isInverseDirty = true;
}

// Turns only the node's vertical axis, as turnedTransform uses this angle for the second column;
// setRotationY turns the horizontal axis. Unequal angles shear the node.
void VLNode::setRotationX(float degrees) {
    _rotationX = degrees;
    _isTransformDirty = _isInverseDirty = true;
}

void VLNode::setRotationY(float degrees) {
    _rotationY = degrees;
    _isTransformDirty = _isInverseDirty = true;
}

void VLNode::setScale(float scale) {
    _scaleX = _scaleY = scale;
    _isTransformDirty = _isInverseDirty = true;
}

void VLNode::setScaleX(float scale) {
    _scaleX = scale;
    _isTransformDirty = _isInverseDirty = true;
}

void VLNode::setScaleY(float scale) {
    _scaleY = scale;
    _isTransformDirty = _isInverseDirty = true;
}

void VLNode::setSkewX(float degrees) {
    _skewX = degrees;
    _isTransformDirty = _isInverseDirty = true;
}

void VLNode::setSkewY(float degrees) {
    _skewY = degrees;
    _isTransformDirty = _isInverseDirty = true;
}

// Rebuilds the cached matrix only when a setter has marked it stale, which is why a const method
// writes to members.
CGAffineTransform VLNode::nodeToParentTransform() const {
    if (!_isTransformDirty)
        return _transform;
    if (_rotationX == 0 && _rotationY == 0 && _skewX == 0 && _skewY == 0) {
        // Most nodes neither turn nor lean: the general formula with its cosines at 1 and its sines at 0, to
        // the same bits, without its calls and branches.
        float x = _position.x, y = _position.y;
        // The position then means the node's lower left corner at scale 1: for position 10 and
        // anchor 50, 10 + 50 - 50 = 10. At scale 2 it gives 10 + 50 - 100 = -40, so scaling still
        // works about the anchor.
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }
        const CGPoint anchor = _anchorPointInPoints;
        if (anchor.x != 0 || anchor.y != 0) {
            // Moves the origin so that the scaled anchor lands on the position: position 100,
            // anchor 50 and scale 2 give 0.
            x += -anchor.x * _scaleX + anchor.y * 0.0f * _scaleY;
            y += -anchor.x * 0.0f * _scaleX - anchor.y * _scaleY;
        }
        // The products with zero keep the signs of zero that the general formula yields;
        // simplifying them would change the bits.
        _transform = {_scaleX, 0.0f * _scaleX, -0.0f * _scaleY, _scaleY, x, y};
    } else {
        _transform = turnedTransform();
    }
    _isTransformDirty = false;
    return _transform;
}

CGAffineTransform VLNode::turnedTransform() const {
    float x = _position.x, y = _position.y;
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    // A positive rotation turns clockwise on screen, so the angles enter negated.
    float cx = 1, sx = 0, cy = 1, sy = 0;
    if (_rotationX != 0 || _rotationY != 0) {
        // For 90 degrees the cosine is 0 and the sine -1, so the node's x axis points to (0, -1),
        // which is down.
        const float radiansX = -_rotationX * kNodeDegreesToRadians;
        const float radiansY = -_rotationY * kNodeDegreesToRadians;
        cx = std::cos(radiansX);
        sx = std::sin(radiansX);
        cy = std::cos(radiansY);
        sy = std::sin(radiansY);
    }
    const bool needsSkew = _skewX != 0 || _skewY != 0;
    const CGPoint anchor = _anchorPointInPoints;
    const bool hasAnchor = anchor.x != 0 || anchor.y != 0;
    // Without skew the anchor offset folds into the translation; with skew it is applied as a translation.
    if (!needsSkew && hasAnchor) {
        // Subtracts the turned and scaled anchor, so the anchor itself ends up on the position.
        x += -anchor.x * cy * _scaleX + anchor.y * sx * _scaleY;
        y += -anchor.x * sy * _scaleX - anchor.y * cx * _scaleY;
    }
    CGAffineTransform t{cy * _scaleX, sy * _scaleX, -sx * _scaleY, cx * _scaleY, x, y};
    if (needsSkew) {
        const CGAffineTransform skew{
            1, std::tan(_skewY * kNodeDegreesToRadians), std::tan(_skewX * kNodeDegreesToRadians), 1, 0, 0};
        // The skew acts on points before rotation and scale. A skewX of 45 degrees has a tangent
        // of 1 and moves (0, 10) to (10, 10).
        t = skew.concat(t);
        // Applied before the skew, so the anchor becomes the fixed point of the lean as well.
        if (hasAnchor)
            t = t.translated(-anchor.x, -anchor.y);
    }
    return t;
}

CGAffineTransform VLNode::parentToNodeTransform() const {
    if (_isInverseDirty) {
        // Asking for the forward matrix refreshes it first if needed, so the inverse is never
        // taken from a stale one.
        _inverse = nodeToParentTransform().inverted();
        _isInverseDirty = false;
    }
    return _inverse;
}

// Applies this node's transform first and then each ancestor's up to the root. The product is
// rebuilt on every call, and vertexZ, cameras and grids play no part in it.
CGAffineTransform VLNode::nodeToWorldTransform() const {
    CGAffineTransform t = nodeToParentTransform();
    for (const VLNode* p = _parent; p; p = p->_parent)
        t = t.concat(p->nodeToParentTransform());
    return t;
}

CGAffineTransform VLNode::worldToNodeTransform() const {
    return nodeToWorldTransform().inverted();
}

// The box is in the parent's coordinates and covers this node's content size only, not its
// children. A 100 x 50 node turned by 90 degrees gives 50 x 100.
CGRect VLNode::boundingBox() const {
    return nodeToParentTransform().apply(CGRect{{0, 0}, _contentSize});
}

CGPoint VLNode::convertToNodeSpace(CGPoint worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

CGPoint VLNode::convertToWorldSpace(CGPoint nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

// Measures from the anchor instead of the lower left corner: with the anchor at (50, 25), the node
// point (60, 25) becomes (10, 0).
CGPoint VLNode::convertToNodeSpaceAR(CGPoint worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

CGPoint VLNode::convertToWorldSpaceAR(CGPoint nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

// Goes through world points to the view's, whose origin is at the top left; a director without a
// display gives zero.
CGPoint VLNode::convertToWindowSpace(CGPoint nodePoint) const {
    return VLDirector::sharedDirector()->convertToUI(convertToWorldSpace(nodePoint));
}

// The touch is in view points, so the director turns it into GL points first. A null touch gives
// the origin, which cannot be told from a real touch there.
CGPoint VLNode::convertTouchToNodeSpace(const VLTouch* touch) const {
    if (!touch)
        return {};
    return convertToNodeSpace(VLDirector::sharedDirector()->convertToGL(touch->locationInView()));
}

CGPoint VLNode::convertTouchToNodeSpaceAR(const VLTouch* touch) const {
    if (!touch)
        return {};
    return convertToNodeSpaceAR(VLDirector::sharedDirector()->convertToGL(touch->locationInView()));
}

// ---- Actions and scheduling

VLAction* VLNode::runAction(VLAction* action) {
    if (!action) {
        platform::Log::warning("VLNode::runAction: no action given");
        return nullptr;
    }
    // Added paused when the node is off stage; onEnter resumes it, so actions can be set up before
    // the node is in a running tree.
    _actionManager->addAction(action, this, !_isRunning);
    return action;
}

void VLNode::stopAllActions() {
    _actionManager->removeAllActionsFromTarget(this);
}

void VLNode::stopAction(VLAction* action) {
    _actionManager->removeAction(action);
}

void VLNode::stopActionByTag(int tag) {
    _actionManager->removeActionByTag(tag, this);
}

VLAction* VLNode::getActionByTag(int tag) const {
    // The manager looks targets up by a non-const pointer, hence the cast; nothing is changed
    // through it here.
    return _actionManager->getActionByTag(tag, const_cast<VLNode*>(this));
}

std::size_t VLNode::numberOfRunningActions() const {
    return _actionManager->numberOfRunningActionsInTarget(const_cast<VLNode*>(this));
}

// Does nothing by itself; a subclass overrides it and calls scheduleUpdateWithPriority to receive
// it.
void VLNode::update(float) {}

void VLNode::scheduleUpdateWithPriority(int priority) {
    _scheduler->scheduleUpdateForTarget(this, priority, !_isRunning);
}

void VLNode::unscheduleUpdate() {
    _scheduler->unscheduleUpdateForTarget(this);
}

void VLNode::schedule(VLSelector selector, float interval, VLRepeatCount repeat, VLDelay delay) {
    // The last argument follows the same rule as for actions: a timer set on a node off stage
    // starts paused.
    _scheduler->scheduleSelector(selector, this, interval, repeat, delay, !_isRunning);
}

void VLNode::unschedule(VLSelector selector) {
    if (selector)
        _scheduler->unscheduleSelector(selector, this);
}

void VLNode::unscheduleAllSelectors() {
    _scheduler->unscheduleAllForTarget(this);
}

void VLNode::resumeSchedulerAndActions() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
}

void VLNode::pauseSchedulerAndActions() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
}

void VLNode::setScheduler(VLScheduler* scheduler) {
    if (scheduler == _scheduler.get())
        return;
    // Must come before the switch, while _scheduler is still the old one. Timers are dropped, not
    // carried over, so the caller has to schedule them again.
    unscheduleAllSelectors();
    _scheduler = scheduler;
}

void VLNode::setActionManager(VLActionManager* actionManager) {
    if (actionManager == _actionManager.get())
        return;
    // As with the scheduler, the old manager forgets this node first, and running actions do not
    // move to the new one.
    stopAllActions();
    _actionManager = actionManager;
}
