#pragma once

#include "race/actors/GameObject.h"

// A race object with no behaviour of its own: never hit, updated and removed without effect.
class Reward : public GameObject {};
