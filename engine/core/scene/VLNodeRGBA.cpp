/*
 * Makes an autoreleased node, so a caller that keeps it must retain it.
 */
#include "engine/core/scene/VLNodeRGBA.h"

VLNodeRGBA* VLNodeRGBA::node() {
    return newAutoreleased<VLNodeRGBA>();
}
