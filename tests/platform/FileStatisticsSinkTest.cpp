/*
 * Checks that each call on the statistics sink becomes one line of JSON, appended at once to a
 * file in the directory it was given. The tests read that file back while the sink is still open.
 * Odd text must stay on one line, and a file that cannot be written costs one log message and
 * nothing else.
 */
#include "platform/statistics/FileStatisticsSink.h"

#include <gtest/gtest.h>

#include "engine_interfaces/Log.h"
#include "platform/TempDirectory.h"

namespace {

using engine::FileStatisticsSink;
using testing_support::ReadFile;
using testing_support::TempDirectory;

TEST(FileStatisticsSinkTest, EveryCallAppendsOneLineAtOnce) {
    TempDirectory data;
    FileStatisticsSink sink(data.Path());
    sink.Start("a1b2c3d4e5f6g7h8", "android", "v1.0");
    sink.SetUser("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    sink.SetLevel(3);
    // Read while the sink is still open: nothing may wait in a buffer.
    EXPECT_EQ(
        ReadFile(sink.FilePath()),
        "{\"event\":\"start\",\"appId\":\"a1b2c3d4e5f6g7h8\",\"channel\":\"android\",\"version\":\"v1.0\"}\n"
        "{\"event\":\"setUser\",\"user\":\"0f1e2d3c4b5a69788796a5b4c3d2e1f0\"}\n"
        "{\"event\":\"setLevel\",\"level\":3}\n");
    sink.Stop();
    sink.Resume();
    sink.SetUser("12");
    sink.Stop();

    // A second sink on the same directory continues the file: its start line follows the first
    // sink's last stop.
    FileStatisticsSink nextRun(data.Path());
    nextRun.Start("a1b2c3d4e5f6g7h8", "android", "v1.0");
    std::string text = ReadFile(sink.FilePath());
    EXPECT_EQ(text.substr(text.find("{\"event\":\"setLevel\"")),
              "{\"event\":\"setLevel\",\"level\":3}\n"
              "{\"event\":\"stop\"}\n"
              "{\"event\":\"resume\"}\n"
              "{\"event\":\"setUser\",\"user\":\"12\"}\n"
              "{\"event\":\"stop\"}\n"
              "{\"event\":\"start\",\"appId\":\"a1b2c3d4e5f6g7h8\",\"channel\":\"android\",\"version\":\"v1."
              "0\"}\n");
}

TEST(FileStatisticsSinkTest, QuotesAndOddBytesStayOneValidLine) {
    TempDirectory data;
    FileStatisticsSink sink(data.Path());
    sink.SetUser("a\"b\nc\xff");
    // The quote and the line break are escaped, and the lone byte ff, which is not valid UTF-8,
    // becomes the replacement character ef bf bd.
    EXPECT_EQ(ReadFile(sink.FilePath()), "{\"event\":\"setUser\",\"user\":\"a\\\"b\\nc\xef\xbf\xbd\"}\n");
}

TEST(FileStatisticsSinkTest, WriteFailureIsLoggedOnceAndNeverStopsTheGame) {
    TempDirectory data;
    const std::filesystem::path victim = data.Write("victim.txt", "untouched");
    data.Write("planted/.keep", "");
    // The link must bear the sink's own file name, or the sink would never meet it.
    std::filesystem::create_symlink(victim, data.Path() / "planted" / "statistics.jsonl");
    // The first path lies below a regular file, so no directory can be made there.
    const std::filesystem::path blockers[] = {
        data.Write("not-a-directory", "") / "armorfront",
        data.Path() / "planted",  // a link at the file's name, to a file outside
    };
    for (const std::filesystem::path& blocked : blockers) {
        engine::LogCapture log;
        FileStatisticsSink sink(blocked);
        sink.Start("a1b2c3d4e5f6g7h8", "android", "v1.0");
        sink.SetLevel(1);
        sink.Stop();
        // Three calls fail, but only the first is reported.
        EXPECT_EQ(log.CountStartingWith("statistics: could not append to " + sink.FilePath().string()), 1);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    EXPECT_EQ(ReadFile(victim), "untouched");
}

}  // namespace
