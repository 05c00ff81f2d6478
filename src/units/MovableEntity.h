#pragma once
// A unit that moves: it turns toward a destination, asks the navigation mesh for a path, lets
// its path follower drive it there, works through a queue of waypoints, chases a target the
// player ordered, halts and resumes around fights, draws its move line while selected, and
// plays its move effect and sound. It also owns the unit's behaviour tree.
//
// The wrapper object carries the PathFollower, PathRequester, LocalAvoidance and BehaviorTree
// components this class drives; they live as long as the unit object (at death they are
// switched off, which takes them out of navigation, avoidance and ticking).
//
// Units: world units, seconds, degrees. `_moveTarget` at InfinityVector() means "no
// destination".

#include "engine_interfaces/Math.h"
#include "engine_interfaces/Object.h"
#include "engine_interfaces/Path.h"
#include "engine_interfaces/Routine.h"
#include "engine_interfaces/Tween.h"
#include "units/TroopEntity.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class BehaviorTree;
class GameObject;
class PathFollower;
class PathRequester;
}  // namespace engine

class MovableEntity : public TroopEntity {
public:
    /// Legs longer than this [world units] start their path request at once, without turning.
    static constexpr float kTurnFirstDistance = 30;

    // --- set-up and per-step work (TroopEntity hooks) ---
    void InitAfter() override;
    void Heart(float deltaTime) override;
    void SelectedAfter() override;
    void CancelSelectAfter() override;
    void Dead() override;
    void StopAll() override;
    /// The unit's fields, then the leg, the waypoints, the turn, the path, the follower and the
    /// behaviour tree's run.
    void Walk(engine::StateVisitor& state) const override;

    // --- combat overrides: how fights halt and resume the unit ---
    void SetFireTarget(TroopEntity* target) override;
    void SetManualFireTarget(TroopEntity* target) override;
    void MoveManual2FireTarget() override;
    /// Ends a chase: the follower plans toward nothing. An order whose target has died (or gone)
    /// also stops the unit where it stands.
    void ClearManualFireTarget() override;
    void RemoveFireTargetAfter() override;

    // --- movement ---
    /// Starts a leg to `target` (its height is set to 0): ends a chase, kills a turn in
    /// progress, then either requests the path at once (far) or halts, turns and requests.
    virtual void MoveTo(engine::Vector3 target);
    /// The waypoint queue becomes this one point.
    void SetNextTarget(const engine::Vector3& point);
    /// Appends a waypoint.
    void Add2Path(const engine::Vector3& point);
    /// Starts the leg to the first queued waypoint; an empty queue does nothing.
    void MoveInPath();
    /// Sends "Move" to the unit's tree (its move leaf then calls MoveInPath).
    void FireMoveEvent();
    /// Ends the current leg: halts, drops the path, stops the move effect and sound, clears the
    /// drawn line of a selected unit; starts the next queued leg or goes idle.
    void MoveArrived();
    /// The player's stop: the queue is emptied, a turn is killed and the unit arrives where it
    /// stands.
    void MoveingStop();
    /// After a lost target: a halted unit short of its destination drives on, with its effect.
    void ContinueMove();
    /// The follower has reached the end of the current leg's path (false once the leg has
    /// ended, and while no path has come for it).
    bool IsMoveArrived() const;
    /// A path is held and the follower may drive.
    bool IsMoving() const;
    bool IsRotationing() const { return _rotationing; }
    /// [world] destination of the current leg; InfinityVector() when none.
    const engine::Vector3& GetMoveTarget() const { return _moveTarget; }
    /// The waypoints still to visit, next first.
    const std::vector<engine::Vector3>& GetTargetPath() const { return _targetPath; }

    /// Turns the whole unit toward `end` at the record's UpRoration [degrees/s], then runs
    /// `action`; a turn under UnitTurn::kMinTurnSeconds runs `action` at once.
    virtual void RotationWithAction(const engine::Vector3& end, std::function<void()> action);
    /// Hooks for move and idle looks; no unit kind built so far has any.
    virtual void PlayMoveAnimation() {}
    virtual void PlayIdleAnimation() {}

protected:
    /// Ends the unit object's turn (the only tween on it): a turn in progress stops where it is
    /// and no longer counts as turning.
    void _killTurn();
    /// A turn of the unit object was killed; kinds that turn it to aim forget their aim here.
    virtual void _turnKilled() {}
    /// The follower's can-move switch; nothing when the unit has none.
    void _setCanMove(bool canMove);
    bool _canMove() const;
    /// The unit's own tree (null for a unit built without one).
    engine::BehaviorTree* _tree() const { return _behaviorTree; }

private:
    void _seekAPathPrepare(const engine::Vector3& target);
    void _seekAPath(const std::shared_ptr<const engine::Path>& path);
    void _playMoveEffect();
    void _stopMoveEffect(bool destroy);
    void _stopMoveAudio();
    /// Halts for a fight: can-move off, move effect paused, move sound stopped.
    void _haltForFight();
    /// Ends the current leg where the unit stands: can-move off, no path, move effect retired,
    /// move sound stopped.
    void _stopTravelling();
    /// While chasing: the follower plans toward the ordered target; an ordered target that has
    /// died (or is gone) is dropped.
    void _chaseStep();
    bool _hasManualFireTarget() const;
    engine::Routine _coStopAll();

    engine::PathFollower* _moveAi = nullptr;
    engine::PathRequester* _seeker = nullptr;
    std::shared_ptr<const engine::Path> _currentPath;
    engine::BehaviorTree* _behaviorTree = nullptr;
    engine::Vector3 _moveTarget = engine::InfinityVector();
    engine::Handle<engine::GameObject> _moveEffect;
    bool _rotationing = false;
    engine::Tween _bodyTurn;           ///< the unit object's running turn, if any
    std::function<void()> _afterTurn;  ///< run when _bodyTurn has played to its end
    std::vector<engine::Vector3> _targetPath;
    engine::Handle<engine::AudioSource> _moveAudioSource;
    int _pathHandlerToken = 0;
};
