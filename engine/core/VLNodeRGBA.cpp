/*
 * Creates autoreleased nodes that start out white, opaque and without cascading.
 */
#include "engine/core/VLNodeRGBA.h"

VLNodeRGBA* VLNodeRGBA::node() {
    return newAutoreleased<VLNodeRGBA>();
}
