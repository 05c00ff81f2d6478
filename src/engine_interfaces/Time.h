#pragma once
// The clocks of the running game.
//
// Scaled game time advances by the frame time times the time scale; fixed steps of
// FixedDeltaTime() consume it. Real time is unscaled seconds since the application started.
// In the headless backend both are virtual: a frame advances them by a fixed frame time
// without sleeping, so runs are fast and repeatable.

namespace engine {

class Time {
public:
    /// [s] scaled game time since start.
    static double ScaledTime();
    /// [s] unscaled real time since start.
    static double RealTime();
    /// [s] scaled length of the current frame (0 while the time scale is 0).
    static float DeltaTime();
    /// [s] unscaled length of the current frame.
    static float UnscaledDeltaTime();
    /// [s] length of a fixed step: 0.02.
    static float FixedDeltaTime();
    /// Factor of scaled time; 0 stops fixed steps and scaled waits.
    static float TimeScale();
    static void SetTimeScale(float scale);
    /// Frames begun since start.
    static long long FrameCount();
};

}  // namespace engine
