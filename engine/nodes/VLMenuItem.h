#pragma once

#include "engine/core/scene/VLNodeRGBA.h"

#include <functional>
#include <type_traits>

// A button of a menu: the action it runs when activated, its enabled and selected states, and the area the
// menu hit-tests (its own coordinates). The target-and-selector forms hold the target without owning it:
// once the target is gone, activating the item does nothing.
//
// The game's cards and slots subclass it and override selected(), unselected(), activate() and
// setIsEnabled().
class VLMenuItem : public VLNodeRGBA {
public:
    using Block = std::function<void(VLMenuItem* sender)>;

    [[nodiscard]] static VLMenuItem* itemWithBlock(Block block);
    template <class T, class S>
    [[nodiscard]] static VLMenuItem* itemWithTarget(T* target, void (T::*selector)(S*)) {
        return itemWithBlock(blockFor(target, selector));
    }

    [[nodiscard]] bool init() { return initWithBlock(nullptr); }
    // The block may be empty.
    [[nodiscard]] virtual bool initWithBlock(Block block);
    template <class T, class S>
    [[nodiscard]] bool initWithTarget(T* target, void (T::*selector)(S*)) {
        return initWithBlock(blockFor(target, selector));
    }

    void setBlock(Block block) { _block = std::move(block); }
    template <class T, class S>
    void setTarget(T* target, void (T::*selector)(S*)) {
        setBlock(blockFor(target, selector));
    }

    // The size also becomes the active area, from the origin.
    void setContentSize(CGSize size) override;
    void cleanup() override;

    virtual void selected();
    virtual void unselected();
    // Runs the block with this item, when enabled.
    virtual void activate();

    bool isEnabled() const { return _isEnabled; }
    virtual void setIsEnabled(bool enabled);
    bool isSelected() const { return _isSelected; }
    CGRect activeArea() const { return _activeArea; }
    void setActiveArea(CGRect area) { _activeArea = area; }
    bool releaseBlockAtCleanup() const { return _releaseBlockAtCleanup; }
    void setReleaseBlockAtCleanup(bool release) { _releaseBlockAtCleanup = release; }
    // A free slot for a caller's object; not retained, and null once that object is gone.
    Ref* QVobjLinked() const { return _objLinked.get(); }
    void setQVobjLinked(Ref* object) { _objLinked = object; }

    // ---- Older names, kept as forwarders
    // The zero rectangle; setting one does nothing.
    [[deprecated("a menu item has no rectangle; this is always the zero one")]] CGRect rect() const {
        return {};
    }
    [[deprecated("a menu item has no rectangle; this does nothing")]] void setRect(CGRect) {}

protected:
    // The block of a target and selector: the selector gets the item; a dead target is skipped.
    template <class T, class S>
    static Block blockFor(T* target, void (T::*selector)(S*)) {
        static_assert(std::is_base_of_v<Ref, T>, "targets are reference-counted objects");
        static_assert(std::is_base_of_v<S, VLMenuItem>, "the selector takes the item");
        if (!target || !selector)
            return nullptr;
        return [weak = WeakRef<T>(target), selector](VLMenuItem* sender) {
            if (T* t = weak.get())
                (t->*selector)(sender);
        };
    }

private:
    Block _block;
    bool _isEnabled = true;
    bool _isSelected = false;
    bool _releaseBlockAtCleanup = true;
    CGRect _activeArea;
    WeakRef<Ref> _objLinked;
};
