/*
 * Runs commands as child processes and keeps up to a given number going at once. Run fills the
 * free places through Spawn, then waits for whichever child ends first and uses its process id to
 * find its command again. The first failure is kept and stops further starts, but children already
 * running are still collected before Run returns.
 */
#include "app/ProcessPool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

extern char** environ;

namespace {

// Starts `command`; the child's id, or -1 with `why` set.
pid_t Spawn(const PooledCommand& command, std::string& why) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // A child that reads its input gets end of file at once instead of sharing this process's
    // input.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    for (const auto& [stream, path] :
         {std::pair{STDOUT_FILENO, &command.output}, std::pair{STDERR_FILENO, &command.errors}}) {
        // With an empty path no action is added, and the child inherits this process's stream.
        if (!path->empty()) {
            posix_spawn_file_actions_addopen(&files, stream, path->c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        }
    }
    std::vector<char*> argv;
    for (const std::string& argument : command.arguments) {
        // posix_spawn wants non-const pointers; the strings stay owned by `command`, which
        // outlives the call.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    // The program is not searched for in PATH, so the first argument must be a usable path. The
    // error comes back as the return value, not through errno.
    const int error = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        why = std::string("it did not start: ") + std::strerror(error);
        return -1;
    }
    return child;
}

// Empty text means success, and Run relies on that to tell a failure.
std::string ExitText(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status) == 0 ? "" : "exit code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status));
    }
    return "ended oddly (status " + std::to_string(status) + ")";
}

std::string ReadWhole(const std::filesystem::path& path) {
    if (path.empty()) {
        return "";
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Keeps the errors file only when the command wrote something there.
void DropEmpty(const std::filesystem::path& errors) {
    std::error_code ignored;
    // For a missing file the size call returns the largest value, not 0, so nothing is removed.
    if (!errors.empty() && std::filesystem::file_size(errors, ignored) == 0) {
        std::filesystem::remove(errors, ignored);
    }
}

}  // namespace

PoolFailure ProcessPool::Run(const std::vector<PooledCommand>& commands, int jobs, const Progress& progress) {
    PoolFailure failure;
    std::map<pid_t, size_t> running;  // child -> its command
    size_t next = 0;
    size_t ended = 0;
    const auto fail = [&](size_t index, std::string why) {
        // A non-empty `why` doubles as the mark that a failure was recorded, so later ones do not
        // replace it.
        if (failure.why.empty()) {
            failure = {ShellCommandLine(commands[index].arguments), std::move(why),
                       ReadWhole(commands[index].errors)};
        }
    };
    while (next < commands.size() || !running.empty()) {
        // A `jobs` below 1 counts as 1. A command that fails to start takes no place in `running`,
        // but `next` still moves past it.
        while (failure.why.empty() && next < commands.size() &&
               running.size() < static_cast<size_t>(std::max(jobs, 1))) {
            std::string why;
            const pid_t child = Spawn(commands[next], why);
            if (child < 0) {
                fail(next, why);
            } else {
                running[child] = next;
            }
            ++next;
        }
        if (running.empty()) {
            break;  // a failure stopped the starting and nothing runs any more
        }
        int status = 0;
        // Waits for any child, so a place is free again as soon as one command ends, whatever the
        // order of starting. An interrupted wait gives -1, which is not in the map, and the loop
        // waits again.
        const pid_t child = waitpid(-1, &status, 0);
        const auto found = running.find(child);
        if (found == running.end()) {
            continue;  // not one of ours, or interrupted
        }
        const size_t index = found->second;
        running.erase(found);
        if (const std::string why = ExitText(status); !why.empty()) {
            fail(index, why);
        }
        DropEmpty(commands[index].errors);
        if (progress) {
            progress(++ended, commands.size());
        }
    }
    return failure;
}

std::string ShellCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        // An empty argument has to be quoted too, or the shell would drop it.
        const bool plain = !argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_./:=,+@%", c) != nullptr;
        });
        if (!line.empty()) {
            line += ' ';
        }
        if (plain) {
            line += argument;
            continue;
        }
        line += '\'';
        for (char c : argument) {
            // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
            // escaped quote and opens it again: it's becomes 'it'\''s'.
            line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        line += '\'';
    }
    return line;
}
