/*
 * Turns a relative resource path and a kind into the bytes of a file under a root directory. The
 * path is first judged by its text alone, then tried with the kind's extensions in order until a
 * regular file is found and read. OpenBeneath does the opening and judges the links that the text
 * check cannot see. A refused path and a failed open or read are logged and end the search, while
 * a missing name or a non-regular file moves on to the next extension.
 */
#include "engine_interfaces/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "engine_interfaces/Log.h"
#include "platform/core/OpenBeneath.h"

namespace engine {
namespace {

// Lists the endings to try, in order of preference: for Text, a .txt file hides a .json file of
// the same name. The arrays are static because the returned span only points at them and would
// otherwise dangle after the return.
std::span<const std::string_view> Extensions(ResourceKind kind) {
    static constexpr std::string_view kText[] = {".txt", ".json", ".xml", ".bytes"};
    static constexpr std::string_view kPrefab[] = {".prefab.json"};
    static constexpr std::string_view kScene[] = {".scene.json"};
    static constexpr std::string_view kSprite[] = {".png"};
    static constexpr std::string_view kAudio[] = {".wav", ".ogg"};
    static constexpr std::string_view kBehavior[] = {".xml"};
    static constexpr std::string_view kGraph[] = {".navgraph"};
    static constexpr std::string_view kClip[] = {".clip.json"};
    static constexpr std::string_view kAnimator[] = {".controller.json"};
    static constexpr std::string_view kFile[] = {""};
    switch (kind) {
        case ResourceKind::Text:
            return kText;
        case ResourceKind::Prefab:
            return kPrefab;
        case ResourceKind::Scene:
            return kScene;
        case ResourceKind::Sprite:
            return kSprite;
        case ResourceKind::Audio:
            return kAudio;
        case ResourceKind::Behavior:
            return kBehavior;
        case ResourceKind::Graph:
            return kGraph;
        case ResourceKind::Clip:
            return kClip;
        case ResourceKind::Animator:
            return kAnimator;
        case ResourceKind::File:
            return kFile;
    }
    return kFile;
}

// Why `path` is not a safe relative resource path, or null when it is.
const char* UnsafeReason(std::string_view path) {
    if (path.empty()) {
        return "empty path";
    }
    // A view can hold a NUL in its middle, where a C string handed to the system would end, so the
    // name checked and the name opened would differ.
    if (path.find('\0') != std::string_view::npos) {
        return "NUL byte";
    }
    if (path.find('\\') != std::string_view::npos) {
        return "backslash";
    }
    if (path.front() == '/') {
        return "absolute path";
    }
    size_t start = 0;
    // Runs up to and including the end, so a trailing slash counts as an empty segment: for "a/"
    // the second round starts at 2, equal to the size, and finds nothing there. For "a/b" start
    // becomes 4, past the size of 3, and the loop ends.
    while (start <= path.size()) {
        size_t end = std::min(path.find('/', start), path.size());
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty()) {
            return "empty segment";
        }
        if (segment == "..") {
            return "\"..\" segment";
        }
        start = end + 1;
    }
    return nullptr;
}

// The path as a log can show it: control bytes (a NUL above all) as \xHH, quote and backslash
// escaped, everything else (UTF-8 names included) as it is.
std::string EscapeForLog(std::string_view path) {
    std::string shown;
    for (char c : path) {
        // Unsigned, because with a signed char the bytes of UTF-8 names would be negative and pass
        // as control bytes below 0x20.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof(hex), "\\x%02x", byte);
            shown += hex;
        } else if (c == '"' || c == '\\') {
            shown += '\\';
            shown += c;
        } else {
            shown += c;
        }
    }
    return shown;
}

void LogRefusal(std::string_view path, std::string_view reason) {
    Log::Error("resources: refused \"" + EscapeForLog(path) + "\": " + std::string(reason));
}

std::filesystem::path DefaultRoot() {
    const char* fromEnvironment = std::getenv("ARMORFRONT_ASSETS");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return ARMORFRONT_SOURCE_ASSETS;
}

}  // namespace

Resources::Resources(std::filesystem::path root) : _root(std::move(root)) {}

bool Resources::IsSafeRelativePath(std::string_view path) {
    return UnsafeReason(path) == nullptr;
}

std::optional<ResourceFile> Resources::Load(std::string_view path, ResourceKind kind) const {
    if (const char* reason = UnsafeReason(path)) {
        LogRefusal(path, reason);
        return std::nullopt;
    }
    for (std::string_view extension : Extensions(kind)) {
        const std::string relative = std::string(path) + std::string(extension);
        // Non-blocking: a named pipe planted under the root must not stall the game.
        const int fd = OpenBeneath(_root, relative, O_RDONLY | O_NONBLOCK | O_NOCTTY);
        if (fd < 0 && errno == EXDEV) {
            LogRefusal(path, "leads outside the resource root " + _root.string());
            return std::nullopt;
        }
        // ENOTDIR means that a part of the path before the last is not a folder, which counts as
        // missing just like ENOENT.
        if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
            continue;
        }
        ResourceFile file{_root / relative, {}};
        if (fd < 0) {
            Log::Error("resources: could not open " + file.Path.string() + ": " + std::strerror(errno));
            return std::nullopt;
        }
        struct stat status {};
        // Asks the open descriptor rather than the path, so the file checked is the one read even
        // if the name is replaced meanwhile.
        const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        const bool read = regular && ReadAll(fd, file.Bytes);
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (!regular) {
            continue;  // a folder or a device of that name is not a resource
        }
        if (!read) {
            Log::Error("resources: could not read " + file.Path.string() + ": " + std::strerror(error));
            return std::nullopt;
        }
        return file;
    }
    // No extension gave a regular file; unlike a refusal, this is not logged.
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path, ResourceKind kind) const {
    std::optional<ResourceFile> file = Load(path, kind);
    if (!file) {
        return std::nullopt;
    }
    return std::move(file->Bytes);
}

Resources& Resources::Shared() {
    static Resources shared(DefaultRoot());
    return shared;
}

void Resources::SetShared(std::filesystem::path root) {
    // Assigns into the existing object, so references taken from Shared() earlier stay valid and
    // use the new root from then on.
    Shared() = Resources(std::move(root));
}

}  // namespace engine
