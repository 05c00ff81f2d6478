#include "engine_interfaces/Services.h"

#include "engine_interfaces/Log.h"

#include <map>
#include <string>

namespace engine {
namespace {

// Answers when a service is missing, so a wiring mistake shows in the log instead of crashing.
class MemorySettings : public Settings {
public:
    bool HasKey(const std::string& key) const override { return _ints.count(key) || _strings.count(key); }
    int32_t GetInt(const std::string& key, int32_t fallback) const override {
        auto it = _ints.find(key);
        return it == _ints.end() ? fallback : it->second;
    }
    std::string GetString(const std::string& key, const std::string& fallback) const override {
        auto it = _strings.find(key);
        return it == _strings.end() ? fallback : it->second;
    }
    bool SetInt(const std::string& key, int32_t value) override {
        // A key has one type at a time: writing an int drops a string of the same name, so
        // GetString then returns its fallback.
        _strings.erase(key);
        _ints[key] = value;
        return true;
    }
    bool SetString(const std::string& key, const std::string& value) override {
        _ints.erase(key);
        _strings[key] = value;
        return true;
    }
    bool DeleteKey(const std::string& key) override {
        _ints.erase(key);
        _strings.erase(key);
        return true;
    }
    std::string WriteFailure() const override { return ""; }

private:
    std::map<std::string, int32_t> _ints;
    std::map<std::string, std::string> _strings;
};

class FailedRequest : public HttpRequest {
public:
    // Finished from the start, so a caller that polls until done stops at once and finds the
    // failure.
    bool IsDone() const override { return true; }
    bool Succeeded() const override { return false; }
    long Status() const override { return 0; }
    const std::string& Body() const override { return _empty; }
    const std::string& ErrorText() const override { return _error; }
    long ElapsedMs() const override { return 0; }

private:
    std::string _empty;
    std::string _error = "no HTTP client installed";
};

class OfflineHttp : public HttpClient {
public:
    std::shared_ptr<HttpRequest> GetWithin(const std::string&, long) override {
        return std::make_shared<FailedRequest>();
    }
    void Poll() override {}
    int PendingCount() const override { return 0; }
};

class SilentStatistics : public StatisticsClient {
public:
    void Start(const std::string&, const std::string&, const std::string&) override {}
    void SetUser(const std::string&) override {}
    void SetLevel(int) override {}
    void Stop() override {}
    void Resume() override {}
};

// The pointers are not owned: an installed service must stay alive until it is replaced or
// Uninstall clears it.
struct Slots {
    Settings* settings = nullptr;
    HttpClient* http = nullptr;
    StatisticsClient* statistics = nullptr;
};

Slots& Installed() {
    static Slots slots;
    return slots;
}

template <class Service, class StandIn>
Service& Resolve(Service* installed, const char* name) {
    if (installed) {
        return *installed;
    }
    static StandIn standIn;
    static bool reported = false;
    if (!reported) {
        reported = true;
        Log::Error(std::string("no ") + name + " service installed; using an in-memory stand-in");
    }
    return standIn;
}

}  // namespace

void Services::Install(Settings* settings, HttpClient* http, StatisticsClient* statistics) {
    Slots& slots = Installed();
    // A null argument keeps what is installed, so services can be installed one at a time;
    // emptying the slots takes Uninstall.
    if (settings) {
        slots.settings = settings;
    }
    if (http) {
        slots.http = http;
    }
    if (statistics) {
        slots.statistics = statistics;
    }
}

void Services::Uninstall() { Installed() = {}; }

Settings& Services::GetSettings() { return Resolve<Settings, MemorySettings>(Installed().settings, "settings"); }
HttpClient& Services::Http() { return Resolve<HttpClient, OfflineHttp>(Installed().http, "HTTP"); }
StatisticsClient& Services::Statistics() {
    return Resolve<StatisticsClient, SilentStatistics>(Installed().statistics, "statistics");
}

}  // namespace engine
