#pragma once
// Runs the armorfront binary as a designer or a test harness does, and gives it copies of the
// shipped tables with edits.

#include "platform/TempDirectory.h"

#include <filesystem>
#include <functional>
#include <string>

namespace testing_support {

struct BinaryRun {
    int exitCode;
    std::string output;
    std::string errors;  ///< standard error
};

/// Runs the binary with `arguments` (a shell takes them) and a data directory of the run's own,
/// unless the arguments name one; `environment` ("NAME=value ...") is set for it alone.
BinaryRun RunBinary(const std::string& arguments, const std::string& environment = "");

/// The shipped tables folder.
extern const std::filesystem::path kShippedTables;

/// A copy of the shipped tables in which `edit` may change each table's text, by file name.
class EditedTables {
public:
    explicit EditedTables(const std::function<void(const std::string& name, std::string& text)>& edit);
    /// " --source <the folder>"
    std::string Source() const { return " --source " + _folder.Path().string(); }
    const std::filesystem::path& Path() const { return _folder.Path(); }

private:
    TempDirectory _folder;
};

}  // namespace testing_support
