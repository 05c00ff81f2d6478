#include "platform/core/OpenBeneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr int kMaxLinks = 40;  // the kernel's own limit

// Cleared for good once the kernel (or a sandbox in front of it) says it has no openat2.
std::atomic<bool> g_kernelHasOpenat2{true};

int OpenWithKernel(int directory, const std::string& relative, int flags) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd;
    do {
        fd = ::syscall(SYS_openat2, directory, relative.c_str(), &how, sizeof(how));
    } while (fd < 0 && errno == EINTR);
    return static_cast<int>(fd);
}

int Fail(int error) {
    errno = error;
    return -1;
}

// The walk by hand: a stack of open directories from `directory` (at the bottom) down to the
// one the next component is looked up in, and the components still to walk.
class HandWalk {
public:
    HandWalk(const std::filesystem::path& directory, int directoryFd) : _directory(directory) {
        _levels.push_back(::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0));
    }
    ~HandWalk() {
        for (int fd : _levels) {
            ::close(fd);
        }
    }
    HandWalk(const HandWalk&) = delete;
    HandWalk& operator=(const HandWalk&) = delete;

    int Open(std::string_view relative, int flags) {
        if (_levels.back() < 0) {
            return -1;
        }
        _pushFront(relative);
        while (!_pending.empty()) {
            const std::string name = std::move(_pending.front());
            _pending.pop_front();
            const int result = name == ".."       ? _up()
                               : _pending.empty() ? _openLast(name, flags)
                                                  : _enter(name);
            if (result != kGoOn) {
                return result;
            }
        }
        // The path ended on a directory ("a/.." or a link to a folder): open that one.
        return ::openat(_levels.back(), ".", flags | O_CLOEXEC);
    }

private:
    static constexpr int kGoOn = -2;  // a step that leaves the walk going

    // Puts the components of `path` before those still pending, skipping "" and ".".
    void _pushFront(std::string_view path) {
        std::vector<std::string> components;
        size_t start = 0;
        while (start <= path.size()) {
            const size_t end = std::min(path.find('/', start), path.size());
            std::string_view component = path.substr(start, end - start);
            if (!component.empty() && component != ".") {
                components.emplace_back(component);
            }
            start = end + 1;
        }
        _pending.insert(_pending.begin(), components.begin(), components.end());
    }

    int _up() {
        if (_levels.size() == 1) {
            return Fail(EXDEV);
        }
        ::close(_levels.back());
        _levels.pop_back();
        return kGoOn;
    }

    int _enter(const std::string& name) {
        const int fd = ::openat(_levels.back(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return -1;
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            const int error = errno;
            ::close(fd);
            return Fail(error);
        }
        if (S_ISDIR(status.st_mode)) {
            _levels.push_back(fd);
            return kGoOn;
        }
        const bool link = S_ISLNK(status.st_mode);
        const int result = link ? _follow(fd, "") : Fail(ENOTDIR);
        const int error = errno;
        ::close(fd);
        errno = error;
        return result;
    }

    int _openLast(const std::string& name, int flags) {
        const int fd = ::openat(_levels.back(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != ELOOP) {
            return fd;
        }
        return _follow(_levels.back(), name.c_str());
    }

    // Reads the link at (`at`, `name`) and puts its target in front of the pending components.
    int _follow(int at, const char* name) {
        if (++_links > kMaxLinks) {
            return Fail(ELOOP);
        }
        char target[4096];
        const ssize_t length = ::readlinkat(at, name, target, sizeof(target));
        if (length < 0) {
            return errno == EINVAL ? Fail(ELOOP) : -1;  // EINVAL: not a link after all
        }
        if (length == static_cast<ssize_t>(sizeof(target))) {
            return Fail(ENAMETOOLONG);
        }
        std::string_view path(target, static_cast<size_t>(length));
        if (!path.empty() && path.front() == '/' && !_restartAtDirectory(path)) {
            return Fail(EXDEV);
        }
        _pushFront(path);
        return kGoOn;
    }

    // An absolute target that names a place under the directory: cuts `path` to the part
    // below the directory and walks it again from the bottom. False for any other place.
    bool _restartAtDirectory(std::string_view& path) {
        std::error_code error;
        const std::string directory = std::filesystem::canonical(_directory, error).string();
        const bool inside = !error && path.substr(0, directory.size()) == directory &&
                            (path.size() == directory.size() || path[directory.size()] == '/');
        if (!inside) {
            return false;
        }
        path.remove_prefix(directory.size());
        while (_levels.size() > 1) {
            ::close(_levels.back());
            _levels.pop_back();
        }
        return true;
    }

    std::filesystem::path _directory;
    std::vector<int> _levels;
    std::deque<std::string> _pending;
    int _links = 0;
};

}  // namespace

int OpenBeneath(const std::filesystem::path& directory, std::string_view relative, int flags,
                BeneathWalk walk) {
    const int directoryFd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) {
        return -1;
    }
    int fd = -1;
    if (walk == BeneathWalk::KernelFirst && g_kernelHasOpenat2) {
        fd = OpenWithKernel(directoryFd, std::string(relative), flags);
        if (fd < 0 && errno == ENOSYS) {
            g_kernelHasOpenat2 = false;
        }
    }
    // EXDEV may be an absolute link back into the directory, which only the walk by hand takes;
    // EPERM is what some sandboxes answer for a system call they do not pass.
    const bool byHand =
        walk == BeneathWalk::ByHand || !g_kernelHasOpenat2 || (fd < 0 && (errno == EXDEV || errno == EPERM));
    if (byHand) {
        fd = HandWalk(directory, directoryFd).Open(relative, flags);
    }
    const int error = errno;
    ::close(directoryFd);
    errno = error;
    return fd;
}

bool ReadAll(int fd, std::string& bytes) {
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof(buffer));
        if (count == 0) {
            return true;
        }
        if (count < 0 && errno != EINTR) {
            return false;
        }
        if (count > 0) {
            bytes.append(buffer, static_cast<size_t>(count));
        }
    }
}

}  // namespace engine
