#pragma once
// Timed touch input for headless runs and tests: taps, drags and pinches that are played into
// the gesture recogniser (Gestures::PlayScript) exactly as a player's fingers would be, so they
// reach the same handlers and the same buttons.
//
// Clock: an input's time is real (unscaled) seconds since the script started playing. Real
// time runs on while the game is paused (a story panel open), so a script can press the panel's
// button; whoever starts the script decides what time 0 is (a battle runner starts it when the
// battle starts). In headless runs real time is the virtual clock, so a script replays the same
// way every time.
//
// JSON form: a list of inputs, each an object with a time "t" (seconds, >= 0) and one of
//   {"t": 12.5, "tap": [540, 900]}
//       one finger down and up at a screen point (pixels, origin bottom-left, y up)
//   {"t": 20, "drag": [[540, 900], [300, 900]], "seconds": 0.5, "fingers": 1}
//       a finger down at the first point, moved along the points at an even speed over
//       "seconds" (default 0.25; 0 moves in one frame), lifted at the last one; "fingers": 2
//       moves a second finger 100 pixels to the right of the first (a two-finger swipe)
//   {"t": 30, "pinch": [540, 960], "scale": 1.2, "seconds": 0.3, "spread": 200}
//       two fingers level with the centre, "spread" pixels apart (default 200), drawn apart to
//       spread × scale (scale > 1 spreads, < 1 closes) over "seconds" (default 0.25), lifted
// Inputs may come in any order and overlap (each has its own fingers). Unknown keys are errors,
// so a misspelt key is caught.

#include "engine_interfaces/Math.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One timed input of a script.
struct ScriptedInput {
    enum class Kind { Tap, Drag, Pinch };
    Kind kind = Kind::Tap;
    double time = 0;              ///< [s] real seconds after the script's start
    std::vector<Vector2> points;  ///< [pixels] tap: 1; drag: 2 or more; pinch: the centre
    float seconds = 0.25f;        ///< [s] how long a drag or pinch takes
    int fingers = 1;              ///< drag: 1 or 2
    float scale = 1;              ///< pinch: end spread / start spread, > 0
    float spread = 200;           ///< [pixels] pinch: start distance between the fingers, > 0
};

class InputScript {
public:
    /// Reads the JSON form. On failure returns false, leaves `script` empty and puts into
    /// `error` what was wrong and where ("input 3: \"seconds\" must be a number >= 0").
    static bool Parse(std::string_view json, InputScript& script, std::string& error);
    /// Reads a script file; `error` also names the file when it cannot be read.
    static bool LoadFile(const std::filesystem::path& path, InputScript& script, std::string& error);

    /// Builders for code; bad values are refused (logged) and add nothing.
    InputScript& AddTap(double time, const Vector2& screen);
    InputScript& AddDrag(double time, std::vector<Vector2> points, float seconds, int fingers = 1);
    InputScript& AddPinch(double time, const Vector2& centre, float scale, float seconds, float spread = 200);

    /// The inputs, sorted by time (stable: inputs at one time keep their order).
    const std::vector<ScriptedInput>& Inputs() const { return _inputs; }
    bool Empty() const { return _inputs.empty(); }

private:
    /// Checks `input`; an empty result means it is good, otherwise what is wrong.
    static std::string _problem(const ScriptedInput& input);
    bool _add(ScriptedInput input);

    std::vector<ScriptedInput> _inputs;
};

}  // namespace engine
