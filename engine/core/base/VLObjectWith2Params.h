#pragma once

#include "platform/core/RefPtr.h"

#include <functional>

// A block and its one argument carried to another thread as one object: the argument is retained, so it
// lives until the block has run even when the sender let go of it.
class VLObjectWith2Params : public Ref {
public:
    using Block = std::function<void(Ref*)>;

    VLObjectWith2Params() = default;
    VLObjectWith2Params(Block block, Ref* param);
    ~VLObjectWith2Params() override;

    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }
    Ref* param() const { return _param.get(); }
    void setParam(Ref* param) { _param = param; }

private:
    Block _block;
    RefPtr<Ref> _param;
};
