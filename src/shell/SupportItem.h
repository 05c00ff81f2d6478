#pragma once
// Scene marker of a support entry in older panels; no behaviour.

#include "engine_interfaces/Component.h"

class SupportItem : public engine::Component {};
