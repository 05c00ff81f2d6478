/*
 * Hands out grids from a small array of slots, each tagged with the address and length of its list
 * and with the frame and epoch of its build. GridOf finds a slot by address, compares the other
 * tags and builds anew on a mismatch. Invalidate and FixedUpdate merely raise the shared epoch, so
 * the work of rebuilding falls on the next query.
 */
#include "units/TroopIndex.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/Time.h"

TroopIndex::TroopIndex() : engine::Component(engine::kFixedUpdate) {}

TroopIndex::~TroopIndex() {
    if (_current == this) {
        _current = nullptr;
    }
}

TroopIndex& TroopIndex::Get() {
    if (_current == nullptr) {
        engine::GameObject* host = engine::GameObject::Create(kHostName);
        engine::SceneManager::DontDestroyOnLoad(host);
        _current = host->AddComponent<TroopIndex>();
    }
    return *_current;
}

void TroopIndex::Invalidate() {
    if (_current != nullptr) {
        ++_current->_epoch;
    }
}

bool TroopIndex::_isFresh(const Snapshot& snapshot, const std::vector<TroopEntity*>& troops) const {
    return snapshot.list == &troops && snapshot.size == troops.size() &&
           snapshot.frame == engine::Time::FrameCount() && snapshot.epoch == _epoch;
}

const TroopGrid& TroopIndex::GridOf(const std::vector<TroopEntity*>& troops) {
    for (Snapshot& snapshot : _snapshots) {
        if (snapshot.list == &troops) {
            if (!_isFresh(snapshot, troops)) {
                _rebuild(snapshot, troops);
            }
            return snapshot.grid;
        }
    }
    // Slots are taken in turn, 0, 1, 2, 0; a rebuild in place does not advance the turn. A fourth
    // list overwrites slot 0, so a grid reference still held from there then shows the new list.
    Snapshot& slot = _snapshots[_nextSlot];
    _nextSlot = (_nextSlot + 1) % kSlots;
    _rebuild(slot, troops);
    return slot.grid;
}

void TroopIndex::_rebuild(Snapshot& snapshot, const std::vector<TroopEntity*>& troops) {
    snapshot.list = &troops;
    snapshot.size = troops.size();
    snapshot.frame = engine::Time::FrameCount();
    snapshot.epoch = _epoch;
    snapshot.grid.Build(troops);
}

void TroopIndex::FixedUpdate(float /*fixedDeltaTime*/) {
    ++_epoch;
}

void TroopIndex::OnDestroy() {
    if (_current == this) {
        _current = nullptr;
    }
}
