#include "engine/core/base/VLObjectWith2Params.h"

VLObjectWith2Params::VLObjectWith2Params(Block block, Ref* param) : _block(std::move(block)), _param(param) {}

// Out of line so that the block and the argument are released in one place, on whichever thread ran it.
VLObjectWith2Params::~VLObjectWith2Params() = default;
