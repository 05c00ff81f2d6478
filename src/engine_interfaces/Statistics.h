#pragma once
// Usage-statistics client: the notices the game reports about a run.

#include <string>

namespace engine {

class StatisticsClient {
public:
    virtual ~StatisticsClient() = default;
    virtual void Start(const std::string& appId, const std::string& channel, const std::string& version) = 0;
    virtual void SetUser(const std::string& user) = 0;
    virtual void SetLevel(int level) = 0;
    /// The application stopped (paused or quitting).
    virtual void Stop() = 0;
    /// The application resumed after a pause.
    virtual void Resume() = 0;
};

}  // namespace engine
