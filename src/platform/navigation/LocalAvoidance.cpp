/*
 * Keeps the navigation service's set of avoidance components in step with this one's life:
 * enabling adds it, disabling and destruction both take it out, and loading copies its settings
 * from JSON by name.
 */
#include "engine_interfaces/LocalAvoidance.h"

#include "platform/navigation/ComponentFields.h"
#include "platform/navigation/NavigationService.h"

namespace engine {

// Also runs after OnDisable, so one object can be removed twice.
LocalAvoidance::~LocalAvoidance() { NavigationService::Instance().RemoveAvoidance(this); }

void LocalAvoidance::Load(const nlohmann::json& properties) {
    static constexpr const char* kName = "LocalAvoidance";
    ReadField(properties, kName, "radius", radius);
    ReadField(properties, kName, "height", height);
    ReadField(properties, kName, "quality", quality);
    ReadField(properties, kName, "separationWeight", separationWeight);
    ReadField(properties, kName, "layer", layer);
    ReadField(properties, kName, "collidesWith", collidesWith);
}

void LocalAvoidance::OnEnable() { NavigationService::Instance().AddAvoidance(this); }

void LocalAvoidance::OnDisable() { NavigationService::Instance().RemoveAvoidance(this); }

}  // namespace engine
