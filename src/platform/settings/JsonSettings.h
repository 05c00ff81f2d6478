#pragma once
// The settings store kept in one JSON object file, `<data dir>/settings.json`.
//
// Values: integers are JSON integers within the 32-bit range, strings are JSON strings; any
// other value found in the file reads as absent. The file is read once, when the store is built;
// every Set*/DeleteKey writes the whole object at once through a temporary file in the same
// directory (written, fsynced, renamed over the file, directory fsynced), so the file on disk is
// always either the old or the new version. The temporary is this process's own,
// "settings.json.tmp-<pid>", always made afresh (O_CREAT|O_EXCL|O_NOFOLLOW): a file or link
// planted at its name is never written through. Temporaries that crashed runs left behind are
// removed when the store opens.
//
// Whether the directory takes files is tried when the store opens (a temporary is made and
// removed), so a store that cannot keep anything says so before the first change is lost.
//
// A damaged file (unreadable, not JSON, not an object) is renamed to the first free
// "settings.json.damaged-<n>" (n from 1), an error line names the file and the reason, and the
// store starts empty. Nothing here throws.

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine_interfaces/Settings.h"

namespace engine {

class JsonSettings : public Settings {
public:
    /// Told the reason the first time the store finds it cannot write (when it opens, or at a
    /// failed write), and never again.
    using WriteFailureReport = std::function<void(const std::string& reason)>;

    /// Opens the store of `dataDirectory` (which should exist, see ResolveDataDirectory).
    /// A missing file gives an empty store; the file is first written by the first change.
    explicit JsonSettings(const std::filesystem::path& dataDirectory, WriteFailureReport report = {});

    /// `<data dir>/settings.json`.
    const std::filesystem::path& FilePath() const { return _file; }

    bool HasKey(const std::string& key) const override;
    int32_t GetInt(const std::string& key, int32_t fallback = 0) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    bool SetInt(const std::string& key, int32_t value) override;
    bool SetString(const std::string& key, const std::string& value) override;
    /// Removes `key` and writes through; true (and no write) when the key was absent.
    bool DeleteKey(const std::string& key) override;
    std::string WriteFailure() const override { return _writeFailure; }

private:
    void _load();
    void _moveAside(const std::string& reason);
    bool _writeFile();
    /// Keeps the outcome of a write (empty: it worked); a failure is logged, and reported once.
    void _noteWrite(const std::string& error);
    const nlohmann::json* _find(const std::string& key) const;

    std::filesystem::path _file;
    nlohmann::json _values = nlohmann::json::object();
    WriteFailureReport _report;
    std::string _writeFailure;
    bool _reported = false;
};

}  // namespace engine
