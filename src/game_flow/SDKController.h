#pragma once
// Reports the run to the usage-statistics client: start, user, stage, endless waves, pause,
// resume and quit.

#include "engine_interfaces/Component.h"

#include <string>

class SDKController : public engine::Component {
public:
    /// The statistics service's application identifier (16 lowercase letters and digits); a
    /// setting, "StatisticsAppId" in the settings store, with this default.
    static inline const std::string DefaultAppId = "armorfront2026v1";
    static inline const std::string AppIdKey = "StatisticsAppId";
    static inline const std::string Channel = "android";
    static inline const std::string Version = "v1.0";

    /// A normal stage begins loading.
    static void LogStage(int stage);
    /// An endless wave has been sent: the wave number goes to the client's set-user call.
    static void LogEndlessWave(int wave);

    void Start() override;
    void OnDestroy() override;

    /// The application was paused (true) or resumed (false).
    void OnApplicationPause(bool pauseStatus);
    void OnApplicationQuit();

private:
    int _pauseListener = 0;
    int _quitListener = 0;
};
