#pragma once

#include "engine/core/base/VLGeometry.h"

// The size the share screens lay themselves out in: the director's window, or the phone's landscape
// screen in points while no window exists yet (a screen built before start-up ends, or in a test).
CGSize shareScreenSize();

// The room a page of a navigation controller has under the bar.
CGSize sharePageSize();
