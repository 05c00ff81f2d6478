#pragma once
// Local avoidance between units: a LocalAvoidance beside a PathFollower makes that follower a
// crowd agent that steers around the other agents, is pushed apart from them when they touch,
// and is seen by them. An agent standing still (can-move off, no path, or arrived) holds its
// place: moving agents go around it or stop against it, they never shove it.
//
// Without a PathFollower on the same object the component does nothing.
//
// Template entry: {"type": "LocalAvoidance", "radius": 0, "height": 2, "quality": 1,
//   "separationWeight": 1, "layer": 1, "collidesWith": 4294967295}
// (every key optional; the values shown are the defaults).

#include "engine_interfaces/Component.h"

#include <cstdint>

namespace engine {

class NavigationService;

class LocalAvoidance : public Component {
public:
    /// [world units] avoidance radius; 0 or less: the follower's radius.
    float radius = 0;
    /// [world units] agents whose heights do not overlap ignore each other.
    float height = 2;
    /// How hard an agent looks for a way around the others: 0 only pushes apart on contact,
    /// 1 to 3 also sample velocities ahead of contact, more of them at higher levels (costlier).
    int quality = 1;
    /// How strongly a moving agent keeps its distance from agents near it (0: not at all).
    float separationWeight = 1;
    /// Avoidance layers as bits: an agent avoids the agents whose `layer` bits meet its
    /// `collidesWith` mask.
    uint32_t layer = 1;
    uint32_t collidesWith = 0xffffffffu;

    ~LocalAvoidance() override;

    void Load(const nlohmann::json& properties) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationService;
    bool _registered = false;  ///< in the service's list
};

}  // namespace engine
