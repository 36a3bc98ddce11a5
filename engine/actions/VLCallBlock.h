#pragma once

#include "engine/actions/VLActionInstant.h"
#include "platform/core/RefPtr.h"

#include <functional>

class VLNode;

// Call-backs as closures, made when the action is updated. The closure is the action's own; whatever it
// captures is the caller's business.
class VLCallBlock : public VLActionInstant {
public:
    using Block = std::function<void()>;

    explicit VLCallBlock(Block block) : _block(std::move(block)) {}
    [[nodiscard]] static VLCallBlock* actionWithBlock(Block block);

    RefPtr<VLAction> copy() const override;
    void update(float) override { execute(); }
    virtual void execute();

private:
    Block _block;
};

// Passes the node the action runs on.
class VLCallBlockN : public VLActionInstant {
public:
    using Block = std::function<void(VLNode* node)>;

    explicit VLCallBlockN(Block block) : _block(std::move(block)) {}
    [[nodiscard]] static VLCallBlockN* actionWithBlock(Block block);

    RefPtr<VLAction> copy() const override;
    void update(float) override { execute(); }
    virtual void execute();

private:
    Block _block;
};

// Passes an object that the action retains.
class VLCallBlockO : public VLActionInstant {
public:
    using Block = std::function<void(Ref* object)>;

    VLCallBlockO(Block block, Ref* object) : _block(std::move(block)), _object(object) {}
    [[nodiscard]] static VLCallBlockO* actionWithBlock(Block block, Ref* object);

    Ref* object() const { return _object.get(); }
    void setObject(Ref* object) { _object = object; }

    RefPtr<VLAction> copy() const override;
    void update(float) override { execute(); }
    virtual void execute();

private:
    Block _block;
    RefPtr<Ref> _object;
};
