#include "platform/settings/JsonSettings.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine_interfaces/Log.h"
#include "platform/core/OpenBeneath.h"
#include "platform/settings/DataWrites.h"

namespace engine {
namespace {

using nlohmann::json;

// Call this right after the failed step: a later call such as close may change errno.
std::string ErrnoText(std::string_view step) {
    return std::string(step) + ": " + std::strerror(errno);
}

// Reads the whole file; on failure returns false with the reason in `error`.
bool ReadWholeFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText("open");
        return false;
    }
    const bool read = ReadAll(fd, text);
    if (!read) {
        error = ErrnoText("read");
    }
    ::close(fd);
    return read;
}

// write may take fewer bytes than offered: of 10000 bytes it may accept 4096, and the next round
// offers the other 5904. On false, errno still holds the reason for the caller.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Flushes the directory entry of a rename to disk. File systems that cannot sync a directory
// answer EINVAL; the rename itself has still happened there.
std::string SyncDirectory(const std::filesystem::path& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return ErrnoText("open directory");
    }
    std::string error;
    if (::fsync(fd) != 0 && errno != EINVAL) {
        error = ErrnoText("fsync directory");
    }
    ::close(fd);
    return error;
}

// The temporary file of this process: a name no other running game writes to.
std::filesystem::path TemporaryOf(const std::filesystem::path& file) {
    std::filesystem::path temporary = file;
    temporary += ".tmp-" + std::to_string(::getpid());
    return temporary;
}

// Creates the temporary file afresh. O_EXCL|O_NOFOLLOW: whatever stands at the name (a link
// planted there above all) is never written through; a leftover of a crashed run under the
// same process id is removed and the file made again once.
int CreateTemporary(const std::filesystem::path& temporary) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temporary.c_str(), kFlags, 0644);
    if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0) {
        fd = ::open(temporary.c_str(), kFlags, 0644);
    }
    return fd;
}

// Replaces `file` by `text` so that a crash at any moment leaves either the old or the new file.
// Returns the failed step and its reason, or empty on success.
std::string ReplaceFileAtomically(const std::filesystem::path& file, std::string_view text) {
    const std::filesystem::path temporary = TemporaryOf(file);
    int fd = CreateTemporary(temporary);
    if (fd < 0) {
        return ErrnoText("create " + temporary.string());
    }
    std::string error;
    if (!WriteAll(fd, text)) {
        error = ErrnoText("write");
    } else if (::fsync(fd) != 0) {
        error = ErrnoText("fsync");
    }
    if (::close(fd) != 0 && error.empty()) {
        error = ErrnoText("close");
    }
    if (error.empty() && ::rename(temporary.c_str(), file.c_str()) != 0) {
        error = ErrnoText("rename");
    }
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return error;
    }
    return SyncDirectory(file.parent_path());
}

// Why no file can be made beside `file` (the directory is read-only, not a directory, or its
// path too long), or empty when one can.
std::string ProbeWrite(const std::filesystem::path& file) {
    const std::filesystem::path temporary = TemporaryOf(file);
    const int fd = CreateTemporary(temporary);
    if (fd < 0) {
        return ErrnoText("create " + temporary.string());
    }
    ::close(fd);
    ::unlink(temporary.c_str());
    return {};
}

// The process id in a temporary's name ("settings.json.tmp-<pid>"), or 0 for another name.
pid_t WriterOf(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    pid_t pid = 0;
    const char* digits = name.data() + prefix.size();
    const auto [end, error] = std::from_chars(digits, name.data() + name.size(), pid);
    return error == std::errc() && end == name.data() + name.size() ? pid : 0;
}

// Removes the temporaries that crashed runs left beside `file`, and the one name that older
// versions wrote through ("settings.json.tmp"). A writer that is still running keeps its own.
void RemoveStaleTemporaries(const std::filesystem::path& file) {
    const std::string legacy = file.filename().string() + ".tmp";
    const std::string prefix = legacy + "-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        const pid_t writer = WriterOf(name, prefix);
        const bool stale = name == legacy || (writer > 0 && ::kill(writer, 0) != 0 && errno == ESRCH);
        if (stale) {
            std::filesystem::remove(entry.path(), error);  // a link itself, never its target
        }
    }
}

// The strict dump throws on bytes that are not UTF-8. The second dump replaces them in the output
// only; the values in memory keep their bytes.
std::string Serialize(const json& values) {
    try {
        return values.dump(2) + "\n";
    } catch (const json::type_error& error) {
        Log::Error(
            std::string("settings: a key or text is not valid UTF-8, written with replacement characters: ") +
            error.what());
        return values.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    }
}

// Unsigned values are tested first because is_number_integer is true for them as well:
// 18446744073709551615 read as int64_t would become -1 and pass the range check. 2147483647 is
// accepted, 2147483648 is not, and a floating-point 3.0 is refused.
bool IsInt32(const json& value) {
    if (value.is_number_unsigned()) {
        return value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    }
    if (value.is_number_integer()) {
        int64_t number = value.get<int64_t>();
        return number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max();
    }
    return false;
}

}  // namespace

JsonSettings::JsonSettings(const std::filesystem::path& dataDirectory, WriteFailureReport report)
    : _file(dataDirectory / "settings.json"), _report(std::move(report)) {
    _load();
    RemoveStaleTemporaries(_file);
    _noteWrite(ProbeWrite(_file));
}

void JsonSettings::_noteWrite(const std::string& error) {
    _writeFailure = error;
    if (error.empty()) {
        return;
    }
    Log::Error("settings: could not write " + _file.string() + ": " + error);
    if (!_reported && _report) {
        _report(error);
    }
    _reported = true;
}

void JsonSettings::_load() {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(_file, error))) {
        Log::Debug("settings: no " + _file.string() + " yet, starting from defaults");
        return;
    }
    std::string text;
    std::string readError;
    if (!ReadWholeFile(_file, text, readError)) {
        _moveAside("unreadable, " + readError);
        return;
    }
    json parsed;
    try {
        parsed = json::parse(text);
    } catch (const json::exception& parseError) {  // a syntax error, or a number out of range
        _moveAside(std::string("not JSON, ") + parseError.what());
        return;
    }
    if (!parsed.is_object()) {
        _moveAside(std::string("not a JSON object but ") + parsed.type_name());
        return;
    }
    _values = std::move(parsed);
}

void JsonSettings::_moveAside(const std::string& reason) {
    std::filesystem::path aside;
    std::error_code error;
    // rename would silently replace an existing target, so a free name is looked for first: with
    // ".damaged-1" present, the file goes to ".damaged-2".
    for (int n = 1;; ++n) {
        aside = _file;
        aside += ".damaged-" + std::to_string(n);
        if (!std::filesystem::exists(std::filesystem::symlink_status(aside, error))) {
            break;
        }
    }
    std::filesystem::rename(_file, aside, error);
    // The damaged file then stays where it is until the next successful write replaces it.
    if (error) {
        Log::Error("settings: " + _file.string() + " is damaged (" + reason +
                   ") and could not be moved aside: " + error.message() + "; using defaults");
        return;
    }
    Log::Error("settings: " + _file.string() + " is damaged (" + reason + "); moved aside to " +
               aside.string() + ", using defaults");
}

bool JsonSettings::_writeFile() {
    _noteWrite(ReplaceFileAtomically(_file, Serialize(_values)));
    if (_writeFailure.empty()) {
        NotifyDataWritten();
    }
    return _writeFailure.empty();
}

// The pointer leads into _values and must not be kept across a set or a delete.
const nlohmann::json* JsonSettings::_find(const std::string& key) const {
    auto found = _values.find(key);
    return found == _values.end() ? nullptr : &*found;
}

// Agrees with the getters: a key holding true or 3.5 counts as absent, though it stays in _values
// and is written back. True does not tell the type, so GetInt on a text key still gives the
// fallback.
bool JsonSettings::HasKey(const std::string& key) const {
    const json* value = _find(key);
    return value != nullptr && (IsInt32(*value) || value->is_string());
}

int32_t JsonSettings::GetInt(const std::string& key, int32_t fallback) const {
    const json* value = _find(key);
    return value != nullptr && IsInt32(*value) ? static_cast<int32_t>(value->get<int64_t>()) : fallback;
}

std::string JsonSettings::GetString(const std::string& key, const std::string& fallback) const {
    const json* value = _find(key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : fallback;
}

bool JsonSettings::SetInt(const std::string& key, int32_t value) {
    _values[key] = value;
    return _writeFile();
}

bool JsonSettings::SetString(const std::string& key, const std::string& value) {
    _values[key] = value;
    return _writeFile();
}

// Erases values of any type, including those HasKey reports as absent.
bool JsonSettings::DeleteKey(const std::string& key) {
    if (_values.erase(key) == 0) {
        return true;
    }
    return _writeFile();
}

}  // namespace engine
