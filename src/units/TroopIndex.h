#pragma once
// Keeps one TroopGrid per troop list and rebuilds it whenever it may be stale, so that
// acquisition through the grid always answers as a walk over the list would.
//
// A snapshot is stale once any of these happened since it was built: a new frame began, a
// fixed step ran (units move in fixed steps), a unit was made, died or took a new record
// (Invalidate; the snapshot keeps whether each unit lives and its radius), or the list is
// another list or has another length. Within one frame's behaviour-tree ticks nothing moves,
// so every unit asking there shares one snapshot per list.
//
// One index per world, on a hidden object made on first use; it goes with the world.

#include "engine_interfaces/Component.h"
#include "units/TroopGrid.h"

#include <vector>

class TroopEntity;

class TroopIndex : public engine::Component {
public:
    static constexpr const char* kHostName = "TroopIndex";

    TroopIndex();
    ~TroopIndex() override;

    /// The index of the current world, made on first use.
    static TroopIndex& Get();
    /// Marks every snapshot stale (a unit was made, died or was placed outside the fixed step).
    static void Invalidate();

    /// The snapshot of `troops`, rebuilt first when stale.
    const TroopGrid& GridOf(const std::vector<TroopEntity*>& troops);

    void FixedUpdate(float fixedDeltaTime) override;
    void OnDestroy() override;

private:
    struct Snapshot {
        const std::vector<TroopEntity*>* list = nullptr;
        size_t size = 0;
        long long frame = -1;
        unsigned long long epoch = 0;
        TroopGrid grid;
    };
    bool _isFresh(const Snapshot& snapshot, const std::vector<TroopEntity*>& troops) const;
    void _rebuild(Snapshot& snapshot, const std::vector<TroopEntity*>& troops);

    static inline TroopIndex* _current = nullptr;
    /// Bumped by every fixed step and every Invalidate.
    unsigned long long _epoch = 1;
    /// The two sides' lists of a battle and the battle's list of all units; more lists take the
    /// least recently built slot.
    static constexpr int kSlots = 3;
    Snapshot _snapshots[kSlots];
    int _nextSlot = 0;
};
