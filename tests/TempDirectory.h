#pragma once
// A fresh directory under the system temp folder, removed with everything in it at the end.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TempDirectory {
public:
    TempDirectory() {
        std::random_device seed;
        _path = std::filesystem::temp_directory_path() / ("armorfront-test-" + std::to_string(seed()));
        std::filesystem::create_directories(_path);
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& Path() const { return _path; }

    /// Writes `content` to the relative path `name`, creating folders.
    std::filesystem::path Write(const std::string& name, const std::string& content) const {
        std::filesystem::path file = _path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path _path;
};
