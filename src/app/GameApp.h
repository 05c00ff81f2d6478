#pragma once
// One run of the game: the engine world, the platform services, the main scene with the
// controllers, and the frame loop that drives them.

#include "platform/core/World.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/settings/JsonSettings.h"
#include "platform/statistics/FileStatisticsSink.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct GameOptions {
    std::filesystem::path dataDirectory;  ///< empty: $XDG_DATA_HOME/armorfront
    std::filesystem::path assetRoot;      ///< empty: the game's own assets
    std::string tableServer;              ///< empty: tables from the game's resources
    std::filesystem::path tableSource;    ///< a folder of <table>.txt read in place of Infos/
    std::optional<uint64_t> seed;         ///< empty: a random seed
    /// Time-outs and body cap of the HTTP client; empty: the settings store's values
    /// ("HttpConnectTimeoutMs", "HttpTotalTimeoutMs", "HttpMaxBodyBytes") or their defaults.
    std::optional<engine::HttpSettings> http;
    bool log = false;
};

/// Sees each frame of a GameApp just before and just after it runs (a replay recorder).
class FrameWatcher {
public:
    virtual ~FrameWatcher() = default;
    /// [s] the frame's real length.
    virtual void BeforeFrame(double seconds) = 0;
    virtual void AfterFrame() = 0;
};

class GameApp {
public:
    explicit GameApp(const GameOptions& options);
    ~GameApp();

    /// Builds the main scene from "Scenes/Main" (all controllers). False when it is missing.
    bool BuildMainScene();
    /// Builds only what table loading needs (loader, registry, audio), for the table tools.
    void BuildTableLoaders();

    /// Runs headless frames until `done` holds; false when `maxSeconds` of real time passed.
    bool RunHeadlessUntil(const std::function<bool()>& done, double maxSeconds);
    /// One frame of `seconds` (real time in a window, the target frame time headless): the
    /// HTTP client's answers first, then the World's frame step.
    void StepFrame(double seconds);
    /// Shows every later frame to `watcher` (not owned; null: none). One at a time.
    void WatchFrames(FrameWatcher* watcher) { _frameWatcher = watcher; }

    engine::World& World() { return _world; }
    /// Where settings and statistics are kept (the options' folder, or the default one).
    const std::filesystem::path& DataDirectory() const { return _dataDirectory; }
    /// Why the data directory keeps nothing (said once on standard error when first found), or
    /// empty while it can be written.
    std::string DataDirectoryFailure() const { return _settings->WriteFailure(); }

private:
    void _applyTableSource(const GameOptions& options);
    engine::HttpSettings _httpSettings(const GameOptions& options) const;

    engine::World _world;
    std::filesystem::path _dataDirectory;
    std::unique_ptr<engine::JsonSettings> _settings;
    std::unique_ptr<engine::CurlHttpClient> _http;
    std::unique_ptr<engine::FileStatisticsSink> _statistics;
    FrameWatcher* _frameWatcher = nullptr;
    bool _log;
};
