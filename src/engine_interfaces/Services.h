#pragma once
// Where game code finds the platform services of the run: settings store, HTTP client and
// usage-statistics client. The application installs them at start-up (tests install their
// own); the installer keeps ownership and uninstalls before destroying them.

#include "engine_interfaces/HttpClient.h"
#include "engine_interfaces/Settings.h"
#include "engine_interfaces/Statistics.h"

namespace engine {

class Services {
public:
    /// Installs the services; null leaves a slot as it was.
    static void Install(Settings* settings, HttpClient* http, StatisticsClient* statistics);
    /// Empties every slot.
    static void Uninstall();

    /// The installed services. Calling one that is not installed is a programming error: it
    /// is logged and an inert in-memory stand-in answers, so the game goes on.
    static Settings& GetSettings();
    static HttpClient& Http();
    static StatisticsClient& Statistics();
};

}  // namespace engine
