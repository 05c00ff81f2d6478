/*
 * Finds and creates the directory for the game's data, and holds the one listener that is told of
 * writes there. An override is taken as it stands; otherwise XDG_DATA_HOME is tried before the
 * home directory.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Settings.h"
#include "platform/settings/DataWrites.h"

namespace engine {
namespace {

std::filesystem::path EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one both come out as an empty path.
    return value == nullptr ? std::filesystem::path() : std::filesystem::path(value);
}

// $HOME, or the home directory of the password database when HOME is unset (services, sudo).
std::filesystem::path HomeDirectory() {
    std::filesystem::path home = EnvironmentPath("HOME");
    if (!home.empty()) {
        return home;
    }
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? std::filesystem::path(entry->pw_dir)
                                                        : std::filesystem::path();
}

std::filesystem::path DefaultDataDirectory() {
    // The base directory specification ignores a relative XDG_DATA_HOME.
    std::filesystem::path dataHome = EnvironmentPath("XDG_DATA_HOME");
    // An empty path is not absolute either, so an unset variable also falls through to the home
    // directory.
    if (dataHome.is_absolute()) {
        return dataHome / "armorfront";
    }
    return HomeDirectory() / ".local" / "share" / "armorfront";
}

std::function<void()>& DataWrittenListener() {
    // Built at the first call, so it exists whenever the setter or the notifier runs.
    static std::function<void()> listener;
    return listener;
}

}  // namespace

void SetDataWrittenListener(std::function<void()> listener) {
    DataWrittenListener() = std::move(listener);
}

void NotifyDataWritten() {
    // Calling an empty std::function would throw bad_function_call.
    if (DataWrittenListener()) {
        DataWrittenListener()();
    }
}

std::filesystem::path ResolveDataDirectory(const std::filesystem::path& override) {
    std::filesystem::path directory = override.empty() ? DefaultDataDirectory() : override;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // A directory that already exists is no error. A failure is only logged, and the caller still
    // gets the path.
    if (error) {
        Log::Error("settings: could not create the data directory " + directory.string() + ": " +
                   error.message());
    }
    return directory;
}

}  // namespace engine
