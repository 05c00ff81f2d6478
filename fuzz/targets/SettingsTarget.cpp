// The settings store's file: read as the game reads it at start, changed once, and read back.

#include "FuzzTarget.h"
#include "game_flow/PlayerData.h"
#include "game_flow/SDKController.h"
#include "platform/settings/JsonSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

/// A scratch data directory for the process, in memory where the machine offers it: the
/// store syncs every write to disk.
std::filesystem::path MakeScratchDirectory() {
    const std::filesystem::path memory = "/dev/shm";
    std::string pattern =
        ((std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path()) /
         "armorfront-fuzz-settings-XXXXXX")
            .string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::cerr << "fuzz: no scratch directory " << pattern << "\n";
        std::abort();
    }
    return pattern;
}

class SettingsTarget : public FuzzTarget {
public:
    SettingsTarget() : _directory(MakeScratchDirectory()) {}
    ~SettingsTarget() override { std::filesystem::remove_all(_directory); }

    void Run(std::string_view input) override {
        {
            std::ofstream file(_directory / "settings.json", std::ios::binary);
            file.write(input.data(), static_cast<std::streamsize>(input.size()));
        }
        const int stage = ReadAsTheGameDoes();
        // A change writes the whole store back; whatever the file held, the next start must
        // read the new value.
        const int next = stage == INT32_MAX ? 0 : stage + 1;
        engine::JsonSettings(_directory).SetInt(PlayerData::KeyCurrentStage, next);
        if (ReadAsTheGameDoes() != next) {
            std::cerr << "fuzz: the stored stage " << next << " did not read back\n";
            std::abort();
        }
        for (const auto& entry : std::filesystem::directory_iterator(_directory)) {
            std::filesystem::remove_all(entry.path());
        }
    }

private:
    /// The keys the game reads from the store; returns the stored stage.
    int ReadAsTheGameDoes() const {
        engine::JsonSettings settings(_directory);
        for (const char* key : {"HttpConnectTimeoutMs", "HttpTotalTimeoutMs", "HttpMaxBodyBytes"}) {
            settings.HasKey(key);
            settings.GetInt(key, 1000);
        }
        settings.GetString(PlayerData::KeyUserID, "");
        settings.GetString(SDKController::AppIdKey, "");
        return settings.GetInt(PlayerData::KeyCurrentStage, 0);
    }

    std::filesystem::path _directory;
};

std::vector<std::string> SettingsSeeds() {
    return {
        "{}",
        R"({"KeyCurrentStage": 3, "KeyUserID": "0123456789abcdef0123456789abcdef",)"
        R"( "StatisticsAppId": "abcdefgh12345678", "HttpConnectTimeoutMs": 3000,)"
        R"( "HttpTotalTimeoutMs": 15000, "HttpMaxBodyBytes": 8388608})",
    };
}

const bool added =
    AddFuzzTarget({"settings", [] { return std::make_unique<SettingsTarget>(); }, SettingsSeeds});

}  // namespace
