#pragma once
// Plays an InputScript into the gesture recogniser as finger touches, frame by frame, on the
// real-time clock.

#include "engine_interfaces/InputScript.h"

#include <vector>

namespace engine {

class InputScriptPlayer {
public:
    /// Starts `script` at the current real time, dropping the one being played.
    void Play(const InputScript& script);
    /// Drops the script; the caller lifts the fingers.
    void Stop();
    /// Inputs still to come or under way.
    bool IsPlaying() const { return _next < _inputs.size() || !_running.empty(); }
    /// Feeds the touches due by now: starts the inputs whose time has come, moves and lifts the
    /// fingers of those under way.
    void Update();

    /// Finger ids of scripted touches start here, away from the ids of a real touch screen.
    static constexpr int kFirstFinger = 1 << 20;

private:
    struct Running {
        ScriptedInput input;
        int finger = 0;  ///< its first finger; a second one is finger + 1
    };

    void _begin(const ScriptedInput& input);
    /// Moves the fingers of `running` to where they are at `elapsed` seconds into it; lifts
    /// them and returns true at its end.
    static bool _advance(const Running& running, double elapsed);

    std::vector<ScriptedInput> _inputs;
    size_t _next = 0;
    std::vector<Running> _running;
    double _startTime = 0;  ///< [s] real time at Play
    int _nextFinger = kFirstFinger;
};

}  // namespace engine
