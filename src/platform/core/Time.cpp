#include "engine_interfaces/Time.h"

#include "platform/core/World.h"

namespace engine {

double Time::ScaledTime() {
    const Clock& clock = World::Current().GetClock();
    // Inside a fixed step the clock reads the step's own time, so fixed-step rules see evenly
    // spaced times whatever the frame rate.
    return clock.inFixedStep ? clock.fixedTime : clock.scaledTime;
}
double Time::RealTime() { return World::Current().GetClock().realTime; }
float Time::DeltaTime() {
    const Clock& clock = World::Current().GetClock();
    return clock.inFixedStep ? Clock::kFixedDelta : clock.deltaTime;
}
float Time::UnscaledDeltaTime() { return World::Current().GetClock().unscaledDelta; }
float Time::FixedDeltaTime() { return Clock::kFixedDelta; }
float Time::TimeScale() { return World::Current().GetClock().timeScale; }
void Time::SetTimeScale(float scale) { World::Current().GetClock().timeScale = scale < 0 ? 0 : scale; }
long long Time::FrameCount() { return World::Current().GetClock().frameCount; }

}  // namespace engine
