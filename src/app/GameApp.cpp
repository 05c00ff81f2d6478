/*
 * Sets up one run and drives its frames. The constructor prepares log, assets, random seed,
 * services and component types; then either BuildMainScene or BuildTableLoaders fills the world,
 * and both hand the HTTP client to the loader. From there StepFrame advances everything, called
 * directly or through RunHeadlessUntil. The table settings live in NetLoader's statics, so they
 * are shared by the whole process and not held per GameApp.
 */
#include "app/GameApp.h"

#include "app/ComponentSetup.h"
#include "engine_interfaces/Application.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Random.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Services.h"
#include "engine_interfaces/Templates.h"
#include "game_flow/AssetPaths.h"
#include "game_flow/GameController.h"
#include "tables/NetLoader.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string_view>
#include <thread>

namespace {

constexpr int32_t kDefaultTableLoadTimeoutMs = 30000;

bool LogRequested(const GameOptions& options) {
    // getenv gives null for an unset variable, and a string_view must not be built from null,
    // hence the test first. Only the exact value "debug" switches the log on.
    const char* environment = std::getenv("ARMORFRONT_LOG");
    return options.log || (environment && std::string_view(environment) == "debug");
}

}  // namespace

// The order matters: the settings store must exist before _httpSettings and _applyTableSource read
// from it, and it needs the resolved data directory.
GameApp::GameApp(const GameOptions& options) : _log(LogRequested(options)) {
    engine::Log::SetOutputEnabled(_log);
    if (!options.assetRoot.empty()) {
        engine::Resources::SetShared(options.assetRoot);
    }
    // The optional is tested, not its value, so a seed of 0 is honored as a fixed seed.
    engine::Random::Shared().Seed(options.seed ? *options.seed : std::random_device{}());
    _dataDirectory = engine::ResolveDataDirectory(options.dataDirectory);
    const std::filesystem::path& data = _dataDirectory;
    // The debug log is off by default: a run that keeps nothing says so where it is seen.
    _settings = std::make_unique<engine::JsonSettings>(data, [data](const std::string& reason) {
        std::cerr << "armorfront: progress cannot be saved in " << data.string() << " (" << reason
                  << "); nothing of this run will be kept\n";
    });
    _http = std::make_unique<engine::CurlHttpClient>(_httpSettings(options));
    _statistics = std::make_unique<engine::FileStatisticsSink>(data);
    engine::Services::Install(_settings.get(), _http.get(), _statistics.get());
    GameController::DefineLayers();
    RegisterGameComponents();
    _applyTableSource(options);
}

GameApp::~GameApp() {
    // The controllers may still report while the world goes; the services go after it, and
    // nobody may reach them once they are gone.
    _world.NotifyQuit();
    _world.DestroyAll();
    // The members go after this body in reverse order of declaration: statistics, HTTP client and
    // settings first, and the world, already emptied, last.
    engine::Services::Uninstall();
}

// Given options replace the stored values as a whole. Otherwise each value is looked up by itself
// and falls back to the default of HttpSettings.
engine::HttpSettings GameApp::_httpSettings(const GameOptions& options) const {
    if (options.http) {
        return *options.http;
    }
    engine::HttpSettings settings;
    settings.connectTimeoutMs = _settings->GetInt("HttpConnectTimeoutMs", static_cast<int32_t>(settings.connectTimeoutMs));
    settings.totalTimeoutMs = _settings->GetInt("HttpTotalTimeoutMs", static_cast<int32_t>(settings.totalTimeoutMs));
    const int32_t maxBody = _settings->GetInt("HttpMaxBodyBytes", static_cast<int32_t>(settings.maxBodyBytes));
    // A stored -1 cast to size_t would become an enormous cap, so zero and negative values keep
    // the default.
    settings.maxBodyBytes = maxBody > 0 ? static_cast<size_t>(maxBody) : settings.maxBodyBytes;
    settings.stallSeconds =
        _settings->GetInt("HttpStallSeconds", static_cast<int32_t>(settings.stallSeconds));
    return settings;
}

void GameApp::_applyTableSource(const GameOptions& options) {
    // The game reads its own resources unless a table server is named.
    NetLoader::Release = options.tableServer.empty();
    // With no server named, URL keeps whatever it held before.
    if (!options.tableServer.empty()) {
        NetLoader::URL = options.tableServer;
    }
    NetLoader::LocalDirectory = options.tableSource;
    const int32_t loadTimeout = _settings->GetInt("TableLoadTimeoutMs", kDefaultTableLoadTimeoutMs);
    // A stored 0 or negative time-out is replaced by 30000 ms.
    NetLoader::LoadTimeoutMs = loadTimeout > 0 ? loadTimeout : kDefaultTableLoadTimeoutMs;
}

bool GameApp::BuildMainScene() {
    auto scene = engine::Templates::Load(AssetPaths::MainScene, engine::ResourceKind::Scene);
    if (!scene || !engine::Templates::InstantiateScene(scene)) {
        engine::Log::Error("the main scene \"" + AssetPaths::MainScene + "\" could not be built");
        return false;
    }
    // The controllers switch the log off as they wake; a log asked for on the command line
    // stays on.
    engine::Log::SetOutputEnabled(_log);
    if (NetLoader::One) {
        NetLoader::One->SetHttpClient(_http.get());
    }
    return true;
}

void GameApp::BuildTableLoaders() {
    engine::GameObject* loaders = engine::GameObject::Create("TableLoaders");
    AddTableLoaderComponents(*loaders);
    NetLoader::One->SetHttpClient(_http.get());
}

void GameApp::StepFrame(double seconds) {
    if (_frameWatcher) {
        _frameWatcher->BeforeFrame(seconds);
    }
    _http->Poll();
    _world.StepFrame(seconds);
    // The pointer is tested again because the frame itself may have changed the watcher; one taken
    // off meanwhile gets no AfterFrame.
    if (_frameWatcher) {
        _frameWatcher->AfterFrame();
    }
}

// The condition is tested before the first frame, so nothing runs if it already holds. The limit
// is checked only between frames, so one long frame can overrun it. A quitting application also
// ends the wait early.
bool GameApp::RunHeadlessUntil(const std::function<bool()>& done, double maxSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline || engine::Application::IsQuitting()) {
            return done();
        }
        // Each step is a fixed slice of game time, 1/60 s at a target of 60, with no pause to
        // match it. Game time can therefore run faster than the real time that maxSeconds
        // measures.
        StepFrame(1.0 / engine::Application::TargetFrameRate());
        if (_http->PendingCount() > 0) {
            // Nothing moves until the server answers; do not spin the CPU meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}
