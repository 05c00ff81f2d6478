#include "units/MovableEntity.h"

#include "battle_ui/BattleDrawPlane.h"
#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Particles.h"
#include "engine_interfaces/PathFollower.h"
#include "engine_interfaces/PathRequester.h"
#include "engine_interfaces/StateVisitor.h"
#include "engine_interfaces/Tween.h"
#include "game_flow/AssetPaths.h"
#include "tables/TroopEffectInfo.h"
#include "tables/TroopInfo.h"
#include "units/UnitContext.h"
#include "units/UnitDrive.h"
#include "units/UnitTurn.h"

namespace {

// Path follower settings every movable unit shares; speed, turning and radius come from the
// record.
constexpr float kMaxAcceleration = 90;
constexpr float kWallForce = 10;
constexpr float kWallDistance = 1;

const std::string kMoveEvent = "Move";

BattleDrawPlane* DrawPlane() {
    return BattleDrawPlane::One;
}

}  // namespace

void MovableEntity::InitAfter() {
    _moveAi = Owner().GetComponent<engine::PathFollower>();
    if (_moveAi) {
        _moveAi->maxSpeed = _info->Move;
        _moveAi->rotationSpeed = _info->Roration;
        _moveAi->maxAcceleration = kMaxAcceleration;
        _moveAi->wallForce = kWallForce;
        _moveAi->wallDistance = kWallDistance;
        _moveAi->radius = _info->Radius;
    }
    _seeker = Owner().GetComponent<engine::PathRequester>();
    if (_seeker) {
        // The requester sits on this unit's object, so it never outlives this handler's target.
        _pathHandlerToken = _seeker->AddPathHandler(
            [this](const std::shared_ptr<const engine::Path>& path) { _seekAPath(path); });
    }
    _behaviorTree = Owner().GetComponent<engine::BehaviorTree>();
    if (_behaviorTree) {
        _behaviorTree->startWhenEnabled = true;
        _behaviorTree->restartWhenComplete = true;
        _behaviorTree->SetExternalBehavior(IsMy() ? AssetPaths::MyMovableTree : AssetPaths::EnemyMovableTree);
        _behaviorTree->EnableBehavior();
    }
    units::WithHud([](BattleUIController& hud) { hud.AddEntityTips(); });
}

void MovableEntity::Heart(float deltaTime) {
    TroopEntity::Heart(deltaTime);
    if (IsSelect() && IsMoving() && !engine::IsInfinity(_moveTarget) && DrawPlane()) {
        DrawPlane()->ClearLine();
        DrawPlane()->DrawNewLine(GetPosition(), _moveTarget);
    }
    if (_hasManualFireTarget()) {
        _chaseStep();
    }
}

void MovableEntity::_chaseStep() {
    TroopEntity* target = GetManualFireTarget();
    if (target && !target->IsDead()) {
        if (_moveAi) {
            _moveAi->destination = target->GetPosition();
        }
        return;
    }
    ClearManualFireTarget();
}

bool MovableEntity::_hasManualFireTarget() const {
    return _manualFireTarget.Id() != engine::ObjectId{};
}

void MovableEntity::SelectedAfter() {
    if (IsMoving() && DrawPlane()) {
        DrawPlane()->DrawTargetPoint(_moveTarget);
    }
}

void MovableEntity::CancelSelectAfter() {
    if (DrawPlane()) {
        DrawPlane()->DestroyDraw();
    }
}

void MovableEntity::Dead() {
    TroopEntity::Dead();
    _stopTravelling();
    if (_seeker) {
        _seeker->RemovePathHandler(_pathHandlerToken);
    }
    DetachUnitDrive(Owner());
}

void MovableEntity::StopAll() {
    if (_behaviorTree) {
        _behaviorTree->DisableBehavior();
    }
    StartRoutine(_coStopAll(), "_coStopAll");
}

engine::Routine MovableEntity::_coStopAll() {
    co_await engine::NextFrame{};
    _stopTravelling();
    PlayIdleAnimation();
}

void MovableEntity::Walk(engine::StateVisitor& state) const {
    TroopEntity::Walk(state);
    state.Field(_moveTarget);
    state.Field(_targetPath);
    state.Field(_rotationing);
    state.Field(_bodyTurn.IsActive());
    state.Field(_currentPath != nullptr);
    if (_currentPath) {
        state.Field(_currentPath->corners);
    }
    state.Field(_seeker != nullptr && !_seeker->IsDone());
    if (_moveAi) {
        _moveAi->Walk(state);
    }
    WalkTree(state, _behaviorTree);
}

void MovableEntity::SetFireTarget(TroopEntity* target) {
    TroopEntity::SetFireTarget(target);
    if (!IsMy()) {
        _haltForFight();
    }
}

void MovableEntity::SetManualFireTarget(TroopEntity* target) {
    TroopEntity::SetManualFireTarget(target);
    if (DrawPlane()) {
        DrawPlane()->ClearTargetPoint();
    }
    _moveTarget = engine::InfinityVector();
}

void MovableEntity::MoveManual2FireTarget() {
    TroopEntity::MoveManual2FireTarget();
    ClearManualFireTarget();
    _setCanMove(false);
    _stopMoveAudio();
}

void MovableEntity::ClearManualFireTarget() {
    if (!_hasManualFireTarget()) {
        return;
    }
    const TroopEntity* target = GetManualFireTarget();
    const bool chasingAWreck = !target || target->IsDead();
    TroopEntity::ClearManualFireTarget();
    if (_moveAi) {
        _moveAi->destination = engine::InfinityVector();
    }
    // An order whose target died before it was reached ends where the unit stands: driving on
    // to the wreck would only keep it from the fights around it.
    if (chasingAWreck) {
        _stopTravelling();
        PlayIdleAnimation();
    }
}

void MovableEntity::RemoveFireTargetAfter() {
    // Only a unit halted on its way drives on. One turning toward a new leg has no path yet:
    // switched on, its follower would drive it along the leg it has just given up.
    if (_currentPath && !IsMoveArrived() && !_canMove() && !engine::IsInfinity(_moveTarget)) {
        _setCanMove(true);
    }
}

void MovableEntity::MoveTo(engine::Vector3 target) {
    ClearManualFireTarget();
    _killTurn();
    target.y = 0;
    if (glm::distance(GetPosition(), target) > kTurnFirstDistance) {
        _seekAPathPrepare(target);
        return;
    }
    if (_canMove()) {
        _setCanMove(false);
        _stopMoveAudio();
    }
    // The new leg is the current one from now on, also while the unit turns toward it: its
    // destination is the one the moving leaf keeps free (checking the old one would replace
    // this order with a spot beside it), and the old path is not to be resumed by a fight
    // that ends during the turn.
    _moveTarget = target;
    _currentPath = nullptr;
    RotationWithAction(target, [this, target] { _seekAPathPrepare(target); });
}

void MovableEntity::RotationWithAction(const engine::Vector3& end, std::function<void()> action) {
    _rotationing = true;
    // The tween lives on this unit's object, so its callback never outlives this unit. The
    // action waits in the unit rather than in the callback: a callback holding only `this`
    // needs no memory of its own.
    const bool turns = UnitTurn::TurnToward(Owner(), end, _info->UpRoration, _bodyTurn, [this] {
        _rotationing = false;
        std::function<void()> done = std::move(_afterTurn);  // the action may start a new turn
        done();
    });
    // Aiming asks for a turn every frame and mostly needs none: the action then runs at once.
    if (!turns) {
        _rotationing = false;
        action();
        return;
    }
    // The turn this one replaced was killed, so the action overwritten here was never going
    // to run.
    _afterTurn = std::move(action);
    PlayMoveAnimation();
}

void MovableEntity::SetNextTarget(const engine::Vector3& point) {
    _targetPath.clear();
    _targetPath.push_back(point);
}

void MovableEntity::Add2Path(const engine::Vector3& point) {
    _targetPath.push_back(point);
}

void MovableEntity::MoveInPath() {
    if (_targetPath.empty()) {
        return;
    }
    const engine::Vector3 point = _targetPath.front();
    _targetPath.erase(_targetPath.begin());
    MoveTo(point);
}

void MovableEntity::FireMoveEvent() {
    if (_behaviorTree) {
        _behaviorTree->SendEvent(kMoveEvent);
    }
}

void MovableEntity::MoveArrived() {
    _stopTravelling();
    if (IsSelect() && DrawPlane()) {
        DrawPlane()->ClearLine();
        DrawPlane()->ClearTargetPoint();
    }
    _moveTarget = engine::InfinityVector();
    if (!_targetPath.empty()) {
        MoveInPath();
    } else {
        PlayIdleAnimation();
    }
}

void MovableEntity::MoveingStop() {
    _targetPath.clear();
    _killTurn();
    MoveArrived();
}

void MovableEntity::ContinueMove() {
    // Only a halted unit drives on. One stopped by the player keeps standing: its follower
    // still holds the path of the leg it was stopped on, and would take it up again.
    if (_currentPath && !IsMoveArrived() && !_canMove() && !IsDead()) {
        _setCanMove(true);
        _playMoveEffect();
    }
}

bool MovableEntity::IsMoveArrived() const {
    // Only the leg in progress can be arrived at. The follower keeps reporting the end of an
    // ended leg until the next path is requested, which a short leg does only after its turn:
    // reported again meanwhile, the old arrival would end that leg before it began and start
    // the one queued after it.
    return _currentPath && _moveAi && _moveAi->ReachedEndOfPath();
}

bool MovableEntity::IsMoving() const {
    return _currentPath && _canMove();
}

void MovableEntity::_killTurn() {
    _bodyTurn.Kill();
    _afterTurn = nullptr;
    _rotationing = false;
    _turnKilled();
}

void MovableEntity::_setCanMove(bool canMove) {
    if (_moveAi) {
        _moveAi->canMove = canMove;
    }
}

bool MovableEntity::_canMove() const {
    return _moveAi && _moveAi->canMove;
}

void MovableEntity::_seekAPathPrepare(const engine::Vector3& target) {
    if (_seeker) {
        _seeker->CancelCurrentPath();
        _seeker->StartPath(GetPosition(), target);
    }
    _moveTarget = target;
    _currentPath = nullptr;
}

void MovableEntity::_seekAPath(const std::shared_ptr<const engine::Path>& path) {
    // A failed search leaves the unit waiting for a path, as if none had come.
    if (!path || path->error) {
        return;
    }
    _currentPath = path;
    _setCanMove(true);
    if (DrawPlane()) {
        DrawPlane()->ClearLine();
    }
    _playMoveEffect();
    PlayMoveAnimation();
    // Re-planning delivers a path every few steps while chasing; the loop already playing goes
    // on rather than a new loop being started on another source each time.
    if (!_moveAudioSource) {
        units::WithSounds(*this, [this](AudioController& audio, const TroopSoundInfo& sounds,
                                        AudioController::SourceList sources) {
            _moveAudioSource = audio.PlayMove(sounds, sources);
        });
    }
}

void MovableEntity::_stopTravelling() {
    _setCanMove(false);
    _currentPath = nullptr;
    _stopMoveEffect(true);
    _stopMoveAudio();
}

void MovableEntity::_haltForFight() {
    _setCanMove(false);
    _stopMoveEffect(false);
    _stopMoveAudio();
}

void MovableEntity::_playMoveEffect() {
    if (engine::GameObject* effect = _moveEffect.Get()) {
        for (engine::ParticleSystem* emitter :
             effect->GetComponentsInChildren<engine::ParticleSystem>(true)) {
            if (emitter->IsStopped()) {
                emitter->Play();
            }
        }
        return;
    }
    const TroopEffectInfo* effects = GetEffectInfo();
    if (!effects || !_hasEffect(effects->Move)) {
        return;
    }
    _moveEffect = _spawnEffect(effects->MoveName, effects->MovePos);
}

void MovableEntity::_stopMoveEffect(bool destroy) {
    engine::GameObject* effect = _moveEffect.Get();
    if (!effect) {
        return;
    }
    for (engine::ParticleSystem* emitter : effect->GetComponentsInChildren<engine::ParticleSystem>(true)) {
        emitter->Stop();
    }
    if (destroy) {
        DestroyEffectObject(effect, _effectDuration(GetEffectInfo()->Move));
        _moveEffect.Reset();
    }
}

void MovableEntity::_stopMoveAudio() {
    if (_moveAudioSource && AudioController::One) {
        AudioController::One->StopMove(_moveAudioSource);
    }
    _moveAudioSource.Reset();
}
