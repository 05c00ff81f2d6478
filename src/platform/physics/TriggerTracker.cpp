/*
 * Compares this step's sorted pair keys with the last step's to find the new pairs, then notifies
 * both sides of each. Listener calls start only after the key lists are swapped, and work from
 * stored handles and serials instead of the pairs passed in. Both colliders are looked up afresh
 * before each call.
 */
#include "platform/physics/TriggerTracker.h"

#include "engine_interfaces/GameObject.h"

namespace engine {

void TriggerTracker::Update(const std::vector<TouchingPair>& touching) {
    // Member buffers, kept between steps: a step allocates nothing once they have grown.
    _entered.clear();
    _current.clear();
    auto previous = _previous.begin();
    for (const TouchingPair& pair : touching) {
        _current.push_back(pair.key);
        // Both lists ascend, so one forward walk is enough: with 3 and 7 before and 3, 5 and 7
        // now, only 5 is new.
        while (previous != _previous.end() && *previous < pair.key) {
            ++previous;
        }
        if (previous == _previous.end() || *previous != pair.key) {
            _entered.push_back(
                {{pair.first->collider, pair.first->serial}, {pair.second->collider, pair.second->serial}});
        }
    }
    _previous.swap(_current);
    for (const Entry& entry : _entered) {
        _tell(entry.first, entry.second);
        _tell(entry.second, entry.first);
    }
}

Collider* TriggerTracker::_stillThere(const Party& party) {
    Collider* collider = party.collider.Get();
    if (!collider || collider->Owner().IsDestroying()) {
        return nullptr;
    }
    const ColliderBody* body = CollisionWorld::BodyOf(*collider);
    return body && body->serial == party.serial ? collider : nullptr;
}

void TriggerTracker::_tell(const Party& trigger, const Party& other) {
    // Every call may destroy or disable either side, so both are looked up again each time.
    for (size_t i = 0;; ++i) {
        Collider* triggerCollider = _stillThere(trigger);
        Collider* otherCollider = _stillThere(other);
        // Update tells each pair in both directions; a side that is not a trigger stops here.
        if (!triggerCollider || !otherCollider || !triggerCollider->IsTrigger()) {
            return;
        }
        // Fetched again and indexed on each pass, since a listener may add or remove components
        // and so move the storage.
        const auto& components = triggerCollider->Owner().Components();
        if (i >= components.size()) {
            return;
        }
        Component* component = components[i].get();
        auto* listener = dynamic_cast<TriggerListener*>(component);
        if (listener && component->IsActiveAndEnabled()) {
            listener->OnTriggerEnter(*otherCollider);
        }
    }
}

}  // namespace engine
