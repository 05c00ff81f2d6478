#pragma once
// Key-value settings store: integers and strings by key, kept in one JSON file.
//
// Every Set* writes the file at once, atomically (temporary file, fsync, rename), so a crash
// never leaves a half-written file. A store that cannot write keeps its values in memory for
// the run and says why through WriteFailure(). A damaged file is moved aside ("settings.json.damaged-N"),
// logged, and the store starts from defaults.

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

class Settings {
public:
    virtual ~Settings() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    /// The integer under `key`, or `fallback` when absent or not an integer.
    virtual int32_t GetInt(const std::string& key, int32_t fallback = 0) const = 0;
    /// The string under `key`, or `fallback` when absent or not a string.
    virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
    /// Stores and writes through. Returns false when the file could not be written (logged);
    /// the value is kept in memory either way.
    virtual bool SetInt(const std::string& key, int32_t value) = 0;
    virtual bool SetString(const std::string& key, const std::string& value) = 0;
    virtual bool DeleteKey(const std::string& key) = 0;
    /// Why the values are not kept beyond this run (the store's folder takes no file, or the
    /// last write failed), or empty while the store can write.
    virtual std::string WriteFailure() const = 0;
};

/// The data directory: `override` when not empty, else $XDG_DATA_HOME/armorfront, else
/// $HOME/.local/share/armorfront. Created when missing.
std::filesystem::path ResolveDataDirectory(const std::filesystem::path& override);

}  // namespace engine
