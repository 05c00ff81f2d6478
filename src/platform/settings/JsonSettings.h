#pragma once
// The settings store kept in one JSON object file, `<data dir>/settings.json`.
//
// Values: integers are JSON integers within the 32-bit range, strings are JSON strings; any
// other value found in the file reads as absent. The file is read once, when the store is built;
// every Set*/DeleteKey writes the whole object at once through a temporary file in the same
// directory (written, fsynced, renamed over the file, directory fsynced), so the file on disk is
// always either the old or the new version.
//
// A damaged file (unreadable, not JSON, not an object) is renamed to the first free
// "settings.json.damaged-<n>" (n from 1), an error line names the file and the reason, and the
// store starts empty. Nothing here throws.

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine_interfaces/Settings.h"

namespace engine {

class JsonSettings : public Settings {
public:
    /// Opens the store of `dataDirectory` (which should exist, see ResolveDataDirectory).
    /// A missing file gives an empty store; the file is first written by the first change.
    explicit JsonSettings(const std::filesystem::path& dataDirectory);

    /// `<data dir>/settings.json`.
    const std::filesystem::path& FilePath() const { return _file; }

    bool HasKey(const std::string& key) const override;
    int32_t GetInt(const std::string& key, int32_t fallback = 0) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    bool SetInt(const std::string& key, int32_t value) override;
    bool SetString(const std::string& key, const std::string& value) override;
    /// Removes `key` and writes through; true (and no write) when the key was absent.
    bool DeleteKey(const std::string& key) override;

private:
    void _load();
    void _moveAside(const std::string& reason);
    bool _writeFile() const;
    const nlohmann::json* _find(const std::string& key) const;

    std::filesystem::path _file;
    nlohmann::json _values = nlohmann::json::object();
};

}  // namespace engine
