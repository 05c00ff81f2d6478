#pragma once
// Marks a point of a unit's template: the unit finds it among its children and anchors its
// head bar there.

#include "engine_interfaces/Component.h"

class Tips : public engine::Component {};
