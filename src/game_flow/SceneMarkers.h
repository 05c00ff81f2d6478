#pragma once
// Marker components placed in scenes. They carry no data; only DontDestroy is acted on (by
// GameController at start-up) and SelectBox marks a unit's tap-selection box.

#include "engine_interfaces/Component.h"

/// The object survives every later scene load and unload.
class DontDestroy : public engine::Component {};
/// The child of a unit that serves as its tap-selection box.
class SelectBox : public engine::Component {};
/// Placed by map authors; positions come from the map-attachment table instead.
class MapBase : public engine::Component {};
class MapBarrack : public engine::Component {};
class MapPrepare : public engine::Component {};
class SceneLoader : public engine::Component {};
class NavMeshSuface : public engine::Component {};
