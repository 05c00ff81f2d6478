#pragma once
// Scene marker of the former support panel; no behaviour (supports live in the troop list).

#include "engine_interfaces/Component.h"

class SupportUIController : public engine::Component {};
