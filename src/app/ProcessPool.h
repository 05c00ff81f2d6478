#pragma once
// Runs many commands as child processes, a given number at a time, each with its standard
// output and standard error written to files of its own (the balance lab's battles).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct PooledCommand {
    std::vector<std::string> arguments;  ///< the program's path first
    std::filesystem::path output;        ///< gets its standard output; empty: this process's
    /// Gets its standard error, and is removed when that stays empty; empty: this process's.
    std::filesystem::path errors;
};

/// The first command of a run that failed: it could not start, or it exited with another code
/// than 0 or was killed.
struct PoolFailure {
    std::string command;  ///< the command line, as a shell would take it
    std::string why;      ///< "exit code 1", "killed by signal 9" or why it did not start
    std::string errors;   ///< what it wrote on standard error
};

class ProcessPool {
public:
    /// Told after each command that ended, with how many have ended and how many there are.
    using Progress = std::function<void(size_t ended, size_t total)>;

    /// Runs every command, `jobs` (at least 1) at a time. After the first failure no more are
    /// started, those running are waited for, and the failure is returned; empty `command` and
    /// `why` when all succeeded.
    static PoolFailure Run(const std::vector<PooledCommand>& commands, int jobs, const Progress& progress);
};

/// `arguments` as one command line for a POSIX shell: each quoted when it holds anything but
/// letters, digits and "-_./:=,+@%".
std::string ShellCommandLine(const std::vector<std::string>& arguments);
