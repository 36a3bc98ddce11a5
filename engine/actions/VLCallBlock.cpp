/*
 * Calls a stored closure with nothing, the running node or a retained object. The three classes
 * are siblings, each with its own execute that update calls. An empty closure is skipped, because
 * calling an empty std::function throws.
 */
#include "engine/actions/VLCallBlock.h"

VLCallBlock* VLCallBlock::actionWithBlock(Block block) {
    return newAutoreleased<VLCallBlock>(std::move(block));
}

// The closure is copied too, so values it captured by value are duplicated, while captured
// pointers still lead to the same objects.
RefPtr<VLAction> VLCallBlock::copy() const {
    return RefPtr<VLCallBlock>::make(_block);
}

void VLCallBlock::execute() {
    if (_block)
        _block();
}

VLCallBlockN* VLCallBlockN::actionWithBlock(Block block) {
    return newAutoreleased<VLCallBlockN>(std::move(block));
}

RefPtr<VLAction> VLCallBlockN::copy() const {
    return RefPtr<VLCallBlockN>::make(_block);
}

void VLCallBlockN::execute() {
    if (_block)
        _block(targetNode());
}

VLCallBlockO* VLCallBlockO::actionWithBlock(Block block, Ref* object) {
    return newAutoreleased<VLCallBlockO>(std::move(block), object);
}

RefPtr<VLAction> VLCallBlockO::copy() const {
    return RefPtr<VLCallBlockO>::make(_block, _object.get());
}

void VLCallBlockO::execute() {
    if (_block)
        _block(_object.get());
}
