#pragma once
// A usage-statistics client that keeps every notice in a local file, one JSON object a line, in
// `<data dir>/statistics.jsonl`:
//   {"event":"start","appId":"...","channel":"...","version":"..."}
//   {"event":"setUser","user":"..."}
//   {"event":"setLevel","level":3}
//   {"event":"stop"}
//   {"event":"resume"}
// Each line is appended with one write as the call is made, so a crash loses no earlier line.
// Statistics must never disturb the game: a failed write is logged once (the first time) and
// the notice is dropped; later calls try again. A link at the file's name is never followed:
// its target stays as it is, and the notices are dropped as for any failed write.

#include <filesystem>
#include <string>

#include "engine_interfaces/Statistics.h"

namespace engine {

class FileStatisticsSink : public StatisticsClient {
public:
    /// Appends to `dataDirectory`/statistics.jsonl, creating the file at the first notice.
    explicit FileStatisticsSink(const std::filesystem::path& dataDirectory);
    ~FileStatisticsSink() override;
    FileStatisticsSink(const FileStatisticsSink&) = delete;
    FileStatisticsSink& operator=(const FileStatisticsSink&) = delete;

    const std::filesystem::path& FilePath() const { return _file; }

    void Start(const std::string& appId, const std::string& channel, const std::string& version) override;
    void SetUser(const std::string& user) override;
    void SetLevel(int level) override;
    void Stop() override;
    void Resume() override;

private:
    void _append(const std::string& line);
    void _reportFailure(const std::string& reason);

    std::filesystem::path _file;
    int _fd = -1;
    bool _failureReported = false;
};

}  // namespace engine
