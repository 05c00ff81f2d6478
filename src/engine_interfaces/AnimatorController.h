#pragma once
// An animator controller: the named states an animator can play, each showing the clip held in
// one of the controller's clip slots, and the clips those slots hold by default.
//
// Asset: "AnimatorController/<name>" (kind Animator, ".controller.json"):
//
//   { "slots": { "Blank": "Prefabs/Running/Clips/Turret_Idle", "Attack": "", "Hit": "",
//                "Dead": "", "UpWeapon": "", "DownWeapon": "" },
//     "default": "Blank",
//     "states": [ { "name": "Blank", "slot": "Blank" },
//                 { "name": "Attack", "slot": "Attack", "next": "Blank" },
//                 { "name": "Dead", "slot": "Dead" } ] }
//
// - "slots": the clip slots an override may fill, each with its default clip (a resource path
//   of kind Clip, "" for none). A default that fails to load leaves the slot empty.
// - "states": "name" is what Animator::Play asks for; "slot" the clip slot it shows; "next"
//   (optional) the state entered when a clip that does not loop has played to its end (without
//   one the state holds the clip's last pose); "speed" (optional, default 1) scales its time.
// - "default": the state an animator enters when it gets the controller.
//
// The transitions are only these end-of-clip moves: there are no parameters or blends, which is
// all the units need (a shot, a hit or a death plays once, then the part rests).

#include "engine_interfaces/AnimationClip.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct AnimatorState {
    std::string name;
    std::string slot;
    std::string next;  ///< "" for none
    float speed = 1;
};

class AnimatorController {
public:
    /// The controller at resource path `path` ("AnimatorController/TroopTankAC01"), read on
    /// first use and cached per asset root. Null when missing or malformed (a state naming an
    /// unknown slot or next state, no states, a default that is not a state); logged once with
    /// the path and the reason, and the miss is cached too.
    static std::shared_ptr<const AnimatorController> Load(std::string_view path);
    /// Drops the cache (tests, asset reloads).
    static void ClearCache();

    using Slot = std::pair<std::string, std::shared_ptr<const AnimationClip>>;

    AnimatorController(std::string path, std::vector<Slot> slots, std::vector<AnimatorState> states,
                       std::string defaultState)
        : _path(std::move(path)),
          _slots(std::move(slots)),
          _states(std::move(states)),
          _defaultState(std::move(defaultState)) {}

    const std::string& Path() const { return _path; }
    /// The slots in file order, with their default clips (null: empty).
    const std::vector<Slot>& Slots() const { return _slots; }
    bool HasSlot(std::string_view slot) const;
    /// The default clip of `slot`; null when the slot is empty or unknown.
    std::shared_ptr<const AnimationClip> DefaultClip(std::string_view slot) const;

    const std::vector<AnimatorState>& States() const { return _states; }
    /// The state named `name`, or null.
    const AnimatorState* FindState(std::string_view name) const;
    /// The state an animator starts in (never null for a loaded controller).
    const AnimatorState* DefaultState() const { return FindState(_defaultState); }

private:
    std::string _path;
    std::vector<Slot> _slots;
    std::vector<AnimatorState> _states;
    std::string _defaultState;
};

}  // namespace engine
