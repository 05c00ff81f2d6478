#pragma once
// Marks a map object whose colliders, its own and those of every object below it, are cut out
// of the navigation mesh although the object is not a wall: rocks, trees, hedges, water. Units
// drive round it but see and shoot across it, as it is not on the "Wall" layer. The mesh baker
// reads the marker from the scene file (platform/navigation/SceneGeometry.h); in the game it
// carries no data and does nothing.
//
// Template entry: {"type": "NavObstacle"} (no settings).

#include "engine_interfaces/Component.h"

namespace engine {

class NavObstacle : public Component {};

}  // namespace engine
