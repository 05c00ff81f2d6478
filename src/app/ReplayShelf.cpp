/*
 * Writes the recorder's last replay to a new file named after the local time, making the folder
 * first when needed. Each failure is logged and returns false, with the caller's name left empty.
 */
#include "app/ReplayShelf.h"

#include "engine_interfaces/Log.h"

#include <ctime>
#include <system_error>

ReplayShelf::ReplayShelf(const BattleRecorder& recorder, std::filesystem::path dataDirectory)
    : _recorder(recorder), _dataDirectory(std::move(dataDirectory)) {}

bool ReplayShelf::SaveLastReplay(std::string& name) {
    name.clear();
    const ReplayFile* replay = _recorder.LastReplay();
    if (replay == nullptr) {
        engine::Log::Error("ReplayShelf: no battle has been recorded to save");
        return false;
    }
    std::error_code made;
    // An existing folder leaves `made` clear, so only a real failure to make one stops the save.
    std::filesystem::create_directories(Folder(), made);
    if (made) {
        engine::Log::Error("ReplayShelf: cannot make " + Folder().string() + ": " + made.message());
        return false;
    }
    const std::filesystem::path file = _freshName();
    std::string error;
    if (!replay->Save(file, error)) {
        engine::Log::Error("ReplayShelf: " + error);
        return false;
    }
    name = file.filename().string();
    return true;
}

std::filesystem::path ReplayShelf::_freshName() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    std::filesystem::path file = Folder() / ("replay-" + std::string(stamp) + ".txt");
    // Saves within one second share a stamp: the second gets "-2", the third "-3".
    for (int copy = 2; std::filesystem::exists(file); ++copy) {
        file = Folder() / ("replay-" + std::string(stamp) + "-" + std::to_string(copy) + ".txt");
    }
    return file;
}
