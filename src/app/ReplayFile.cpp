/*
 * Turns a recorded battle into lines of text and back. ToText writes a fixed header, the frames,
 * resizes, inputs and hashes, then the ending and a check sum over everything before it.
 * ReplayReader splits such a text into lines and verifies version and sum before it walks the
 * lines with one shared position, stopping at the first error. Save and Load wrap the two
 * directions with file handling, and a replay that fails to read is handed back cleared.
 */
#include "app/ReplayFile.h"

#include "app/BattleReporter.h"
#include "engine_interfaces/StateVisitor.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace {

constexpr std::string_view kMagic = "armorfront-replay";
// Limits the screen in the header and each later resize alike.
constexpr int kLargestScreenSide = 16384;

using engine::RawInput;

// The shortest digits that read back to the same value (a float's own, not its double's).
template <class T>
std::string Number(T value) {
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // `error` needs no check.
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, end);
}

// Succeeds only when the whole token is one value: "12x" stops before the end and is refused, as
// are an empty token, a number too large for T, and "inf" or "nan". `value` may already be changed
// when this returns false, as "12x" leaves 12 in it, so callers must go by the result.
template <class T>
bool Parse(std::string_view token, T& value, int base = 10) {
    const char* end = token.data() + token.size();
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>) {
        result = std::from_chars(token.data(), end, value);
        if (result.ec == std::errc() && !std::isfinite(value)) {
            return false;
        }
    } else {
        result = std::from_chars(token.data(), end, value, base);
    }
    return !token.empty() && result.ec == std::errc() && result.ptr == end;
}

// Splits at every single space, so two spaces in a row give an empty token, which then counts as a
// value. Even an empty line gives one (empty) token, and that is why callers may read the first
// token without a check. The tokens are views into the line's text and must not outlive it.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t start = 0;
    while (start <= line.size()) {
        const size_t space = line.find(' ', start);
        const size_t end = space == std::string_view::npos ? line.size() : space;
        tokens.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

// These words are the ones _rawInput reads back, so a new kind needs an entry in both places.
const char* KindName(RawInput::Kind kind) {
    switch (kind) {
        case RawInput::Kind::TouchDown:
            return "down";
        case RawInput::Kind::TouchMoves:
            return "moves";
        case RawInput::Kind::TouchUp:
            return "up";
        case RawInput::Kind::CancelTouches:
            return "cancel";
        case RawInput::Kind::Wheel:
            return "wheel";
    }
    return "";
}

using Event = ReplayFile::Input::Event;

/// The keys by their names in the file.
constexpr std::pair<engine::Key, std::string_view> kKeyNames[] = {
    {engine::Key::Escape, "escape"}, {engine::Key::Space, "space"}, {engine::Key::P, "p"}};

// A key outside the table gives an empty name, which the reader refuses; a key that is to be
// recorded must be in kKeyNames.
std::string_view KeyName(engine::Key key) {
    for (const auto& [known, name] : kKeyNames) {
        if (known == key) {
            return name;
        }
    }
    return "";
}

/// The input's values after its frame, step and phase.
std::string InputValues(const ReplayFile::Input& input) {
    switch (input.event) {
        case Event::Key:
            return "key " + std::string(KeyName(input.key));
        case Event::Focus:
            return input.on ? "focus 1" : "focus 0";
        case Event::Pause:
            return input.on ? "pause 1" : "pause 0";
        case Event::Touch:
            break;
    }
    // Each touch becomes finger, x and y, so two moving fingers read "moves 0 10 20 1 30.5 40". A
    // wheel has no finger and ends with its pinch instead: "wheel 10 20 0.5".
    std::string line = KindName(input.raw.kind);
    for (const engine::TouchPoint& touch : input.raw.touches) {
        if (input.raw.kind != RawInput::Kind::Wheel) {
            line += " " + std::to_string(touch.finger);
        }
        line += " " + Number(touch.position.x) + " " + Number(touch.position.y);
    }
    if (input.raw.kind == RawInput::Kind::Wheel) {
        line += " " + Number(input.raw.deltaPinch);
    }
    return line;
}

// A finger put down before step 3 of frame 12 might read "input 12 3 before down 0 100 200".
std::string InputLine(const ReplayFile::Input& input) {
    return "input " + std::to_string(input.frame) + " " + std::to_string(input.step) +
           (input.duringFrame ? " during " : " before ") + InputValues(input);
}

/// Reads the lines of a replay in order; each read either fills its part of the replay or
/// leaves `error` saying which line is wrong and how.
class ReplayReader {
public:
    ReplayReader(std::string_view text, ReplayFile& replay, std::string& error)
        : _replay(replay), _error(error) {
        // "a\nb" gives the lines "a" and "b" and marks the text as unterminated, while "a\nb\n"
        // gives the same lines without the mark and without an empty third one. The lines are
        // views, so the caller's text must live as long as the reader.
        size_t start = 0;
        while (start < text.size()) {
            const size_t newline = text.find('\n', start);
            if (newline == std::string_view::npos) {
                _unterminated = true;
                _lines.push_back(text.substr(start));
                break;
            }
            _lines.push_back(text.substr(start, newline - start));
            start = newline + 1;
        }
        _text = text;
    }

    // The order of the checks decides which message a user sees. The first word comes first, so
    // another kind of file is named as such; the version comes before the check sum, so a replay
    // of another version is not called damaged. The remaining parts each go on from the line where
    // the one before stopped, so they cannot be reordered.
    bool Read() {
        if (_lines.empty() || Tokens(_lines[0])[0] != kMagic) {
            return _fail("it is not an armorfront replay (it does not begin with \"" + std::string(kMagic) +
                         "\")");
        }
        const std::vector<std::string_view> first = Tokens(_lines[0]);
        int version = 0;
        if (first.size() != 2 || !Parse(first[1], version)) {
            return _failAt(0, "the format version is not a whole number");
        }
        if (version != ReplayFile::kFormatVersion) {
            return _fail("it has format version " + std::to_string(version) + "; this build reads version " +
                         std::to_string(ReplayFile::kFormatVersion));
        }
        return _checkSum() && _header() && _body() && _ending();
    }

private:
    // Returns false so that a caller can report and leave in one statement.
    bool _fail(const std::string& what) {
        _error = what;
        return false;
    }
    bool _failAt(size_t line, const std::string& what) {
        // Lines are counted from 0 here and from 1 in the message.
        return _fail("line " + std::to_string(line + 1) + ": " + what);
    }

    // Runs before the other lines are parsed. A missing final newline also counts as cut short,
    // since the check line itself may then have lost digits.
    bool _checkSum() {
        const std::vector<std::string_view> last = Tokens(_lines.back());
        if (_unterminated || last[0] != "check") {
            return _fail("it is cut short (it does not end with its check line)");
        }
        uint64_t sum = 0;
        // The lines are views into _text, so the difference of the two pointers is the number of
        // bytes before the check line, including the newline that ends the report.
        const size_t body = static_cast<size_t>(_lines.back().data() - _text.data());
        if (last.size() != 2 || !Parse(last[1], sum, 16) || sum != engine::HashBytes(_text.substr(0, body))) {
            return _fail("it is damaged (its check sum does not match its contents)");
        }
        // With the check line gone, the report has to be the last line, which _ending tests.
        _lines.pop_back();
        return true;
    }

    /// The next line, which must start with `key` and have `count` more tokens.
    bool _expect(std::string_view key, size_t count, std::vector<std::string_view>& tokens) {
        // Moves on before reading: _at starts at 0, the line with the version, so the first call
        // reads the line after it. The count is checked below, and callers may then index tokens 1
        // to `count` freely.
        if (++_at >= _lines.size()) {
            return _fail("it is cut short (no \"" + std::string(key) + "\" line)");
        }
        tokens = Tokens(_lines[_at]);
        if (tokens[0] != key) {
            return _failAt(_at,
                           "expected \"" + std::string(key) + "\", not \"" + std::string(tokens[0]) + "\"");
        }
        if (tokens.size() != count + 1) {
            return _failAt(_at, "\"" + std::string(key) + "\" takes " + std::to_string(count) + " values");
        }
        return true;
    }

    // These lines have a fixed order, and `t` is refilled by each _expect. The short-circuit
    // operators keep that order: values are parsed only after their line was found with the right
    // number of tokens, and the first error is not overwritten by a later one.
    bool _header() {
        std::vector<std::string_view> t;
        if (!_expect("tables", 1, t) || !_value(Parse(t[1], _replay.tableSetHash, 16), "a 16-digit hash") ||
            !_expect("seed", 1, t) || !_value(Parse(t[1], _replay.seed), "a whole number")) {
            return false;
        }
        if (++_at >= _lines.size()) {
            return _fail("it is cut short (no \"start\" line)");
        }
        t = Tokens(_lines[_at]);
        // This line has one value for an endless battle and two for a normal one, so _expect with
        // its fixed count does not fit.
        _replay.endless = t.size() == 2 && t[0] == "start" && t[1] == "endless";
        const bool normal = t.size() == 3 && t[0] == "start" && t[1] == "normal" &&
                            Parse(t[2], _replay.stageIndex) && _replay.stageIndex >= 0;
        if (!_replay.endless && !normal) {
            return _failAt(_at, "expected \"start normal STAGE\" or \"start endless\"");
        }
        ReplayFile::Clock& clock = _replay.clock;
        return _expect("screen", 2, t) &&
               _value(Parse(t[1], _replay.screenWidth) && Parse(t[2], _replay.screenHeight) &&
                          _screenSize(_replay.screenWidth, _replay.screenHeight),
                      "two sides of 1 to 16384 pixels") &&
               _expect("clock", 6, t) &&
               _value(Parse(t[1], clock.realTime) && Parse(t[2], clock.scaledTime) &&
                          Parse(t[3], clock.fixedTime) && Parse(t[4], clock.accumulator) &&
                          Parse(t[5], clock.frameCount) && Parse(t[6], clock.timeScale) &&
                          clock.timeScale >= 0,
                      "four times in seconds, a frame count and a time scale") &&
               _expect("random", 1, t) && _value(Parse(t[1], _replay.randomDraws), "a whole number");
    }

    // Passes a good result through; otherwise it reports what was expected and quotes the whole
    // line.
    bool _value(bool read, const std::string& expected) {
        return read || _failAt(_at, "expected " + expected + ": \"" + std::string(_lines[_at]) + "\"");
    }

    static bool _screenSize(int width, int height) {
        return width >= 1 && height >= 1 && width <= kLargestScreenSide && height <= kLargestScreenSide;
    }

    // The body's kinds of line may come in any order and number, each going to its own reader,
    // which has set the error when it returns false.
    bool _body() {
        while (++_at < _lines.size()) {
            const std::vector<std::string_view> t = Tokens(_lines[_at]);
            bool read = false;
            if (t[0] == "frames") {
                read = _frames(t);
            } else if (t[0] == "resize") {
                read = _resize(t);
            } else if (t[0] == "input") {
                read = _input(t);
            } else if (t[0] == "hash") {
                read = _hash(t);
            } else if (t[0] == "end") {
                // Steps back so that _ending can read this line again: found at index 20, _at
                // becomes 19, and the increment in _expect brings it to 20.
                --_at;
                return true;
            } else {
                return _failAt(_at, "unknown line \"" + std::string(t[0]) + "\"");
            }
            if (!read) {
                return false;
            }
        }
        return _fail("it is cut short (no \"end\" line)");
    }

    bool _frames(const std::vector<std::string_view>& t) {
        ReplayFile::FrameRun run;
        const bool read = t.size() == 3 && Parse(t[1], run.count) && Parse(t[2], run.seconds) &&
                          run.count > 0 && run.seconds >= 0;
        if (!read) {
            return _failAt(_at, "\"frames\" takes a count above 0 and a length of 0 s or more");
        }
        // Compares with what is left instead of adding first, because a huge count could overflow
        // the sum. With 10 frames left, a count of 11 is refused; _frameCount therefore stays
        // within the limit and the difference does not go negative.
        if (run.count > ReplayFile::kMaxFrames - _frameCount) {
            return _failAt(_at,
                           "more than " + std::to_string(ReplayFile::kMaxFrames) + " frames: not a battle");
        }
        _frameCount += run.count;
        _replay.frames.push_back(run);
        return true;
    }

    bool _resize(const std::vector<std::string_view>& t) {
        ReplayFile::Resize resize;
        const bool read = t.size() == 4 && Parse(t[1], resize.frame) && resize.frame >= 0 &&
                          Parse(t[2], resize.width) && Parse(t[3], resize.height) &&
                          _screenSize(resize.width, resize.height);
        if (!read) {
            return _failAt(_at, "\"resize\" takes a frame and two sides of 1 to 16384 pixels");
        }
        _replay.resizes.push_back(resize);
        return true;
    }

    bool _input(const std::vector<std::string_view>& t) {
        ReplayFile::Input input;
        // The size test comes first because tokens 1 to 4 are read without a further check.
        if (t.size() < 5 || !Parse(t[1], input.frame) || input.frame < 0 || !Parse(t[2], input.step) ||
            input.step < 0 || (t[3] != "before" && t[3] != "during")) {
            return _failAt(_at, "\"input\" takes a frame, a step, \"before\" or \"during\", and the input");
        }
        input.duringFrame = t[3] == "during";
        // Token 4 names the kind of input; what follows it is that kind's values, possibly none.
        const std::vector<std::string_view> values(t.begin() + 5, t.end());
        const bool application = t[4] == "key" || t[4] == "focus" || t[4] == "pause";
        // Both readers have already set the error when they return false.
        if (application ? !_applicationEvent(t[4], values, input) : !_rawInput(t[4], values, input.raw)) {
            return false;
        }
        _replay.inputs.push_back(std::move(input));
        return true;
    }

    /// A key, focus or pause event: one value, and only ever between frames.
    bool _applicationEvent(std::string_view kind, const std::vector<std::string_view>& values,
                           ReplayFile::Input& input) {
        if (values.size() != 1 || input.duringFrame) {
            return _failAt(_at, "\"" + std::string(kind) + "\" comes before a frame with one value");
        }
        if (kind == "key") {
            input.event = Event::Key;
            for (const auto& [key, name] : kKeyNames) {
                if (values[0] == name) {
                    input.key = key;
                    return true;
                }
            }
            return _failAt(_at, "no key is named \"" + std::string(values[0]) + "\"");
        }
        input.event = kind == "focus" ? Event::Focus : Event::Pause;
        if (values[0] != "0" && values[0] != "1") {
            return _failAt(_at, "\"" + std::string(kind) + "\" is 0 or 1");
        }
        input.on = values[0] == "1";
        return true;
    }

    // A "cancel" or "wheel" whose values do not fit is not refused on the spot: it falls through
    // to the finger check, which knows neither word and reports it.
    bool _rawInput(std::string_view kind, const std::vector<std::string_view>& values, RawInput& raw) {
        engine::TouchPoint touch;
        if (kind == "cancel" && values.empty()) {
            raw.kind = RawInput::Kind::CancelTouches;
            return true;
        }
        if (kind == "wheel" && values.size() == 3 && Parse(values[0], touch.position.x) &&
            Parse(values[1], touch.position.y) && Parse(values[2], raw.deltaPinch)) {
            raw.kind = RawInput::Kind::Wheel;
            raw.touches.push_back(touch);
            return true;
        }
        const bool fingers = kind == "down" || kind == "up" || kind == "moves";
        const bool one = kind != "moves";
        // Each finger takes three values. "moves" accepts any number of fingers from one up, so 6
        // values are two fingers, while "down" and "up" take exactly one.
        if (!fingers || values.empty() || values.size() % 3 != 0 || (one && values.size() != 3)) {
            return _failAt(_at, "\"" + std::string(kind) + "\" is not an input with those values");
        }
        raw.kind = kind == "down" ? RawInput::Kind::TouchDown
                                  : (kind == "up" ? RawInput::Kind::TouchUp : RawInput::Kind::TouchMoves);
        // The same `touch` serves every finger, as each turn overwrites all the values it reads
        // before the copy is stored.
        for (size_t i = 0; i < values.size(); i += 3) {
            if (!Parse(values[i], touch.finger) || !Parse(values[i + 1], touch.position.x) ||
                !Parse(values[i + 2], touch.position.y)) {
                return _failAt(_at, "a finger is a whole number and a position two finite numbers");
            }
            raw.touches.push_back(touch);
        }
        return true;
    }

    bool _hash(const std::vector<std::string_view>& t) {
        ReplayFile::StepHash hash;
        if (t.size() != 3 || !Parse(t[1], hash.step) || !Parse(t[2], hash.hash, 16) || hash.step <= 0) {
            return _failAt(_at, "\"hash\" takes a step above 0 and a 16-digit hash");
        }
        // Equal steps are refused too, so there is at most one hash for a step: after step 20 the
        // next must be 21 or more.
        if (!_replay.hashes.empty() && hash.step <= _replay.hashes.back().step) {
            return _failAt(_at, "the hashes' steps must rise");
        }
        _replay.hashes.push_back(hash);
        return true;
    }

    bool _ending() {
        std::vector<std::string_view> t;
        long long frames = 0;
        if (!_expect("end", 2, t) ||
            !_value(Parse(t[1], frames) && Parse(t[2], _replay.endSteps) && _replay.endSteps >= 0,
                    "a frame count and a step count")) {
            return false;
        }
        // The count is stated once here and once as the sum of the "frames" lines, and the two
        // must agree.
        if (frames != _frameCount) {
            return _failAt(_at, "it ends after " + std::to_string(frames) + " frames, but " +
                                    std::to_string(_frameCount) + " are recorded");
        }
        // Frames count from 0, so with 100 frames the last valid one is 99. This has to wait until
        // the end because inputs may stand before the "frames" lines; by then the input's own line
        // is no longer known, so the message gives no number.
        for (const ReplayFile::Input& input : _replay.inputs) {
            if (input.frame >= frames) {
                return _fail("an input comes after the last frame");
            }
        }
        if (++_at >= _lines.size() || _lines[_at].substr(0, 7) != "report ") {
            return _fail("it is cut short (no \"report\" line)");
        }
        // The report is taken as it stands after the seven characters of "report ", not split into
        // tokens, because it may hold spaces itself. It is copied, so it does not depend on the
        // text being read.
        _replay.report = std::string(_lines[_at].substr(7));
        if (_at + 1 != _lines.size()) {
            return _failAt(_at + 1, "a line after the report");
        }
        return true;
    }

    // Views into the text given to the constructor; _checkSum removes the check line.
    std::vector<std::string_view> _lines;
    // The whole text, kept for the check sum, which covers the bytes as they were written and not
    // the split lines.
    std::string_view _text;
    bool _unterminated = false;
    size_t _at = 0;  ///< the line read last
    // The sum of the "frames" counts read so far, at most kMaxFrames.
    long long _frameCount = 0;
    ReplayFile& _replay;
    std::string& _error;
};

}  // namespace

long long ReplayFile::FrameCount() const {
    long long count = 0;
    for (const FrameRun& run : frames) {
        count += run.count;
    }
    return count;
}

// Joins equal neighbours into one run: frames of 0.02, 0.02 and 0.03 s become 2 of 0.02 and 1 of
// 0.03. The exact comparison is needed, since the run keeps a single length for all its frames and
// even a tiny difference would be lost.
void ReplayFile::AddFrame(double seconds) {
    if (!frames.empty() && frames.back().seconds == seconds) {
        ++frames.back().count;
    } else {
        frames.push_back({1, seconds});
    }
}

// The order of the header and the ending must match what ReplayReader expects, so a change here
// needs the same change there. The report has to be a single line, because a line break in it
// would read as a further line after the report.
std::string ReplayFile::ToText() const {
    std::ostringstream text;
    text << kMagic << " " << kFormatVersion << "\n";
    text << "tables " << HashText(tableSetHash) << "\n";
    text << "seed " << seed << "\n";
    text << "start " << (endless ? "endless" : "normal " + std::to_string(stageIndex)) << "\n";
    text << "screen " << screenWidth << " " << screenHeight << "\n";
    text << "clock " << Number(clock.realTime) << " " << Number(clock.scaledTime) << " "
         << Number(clock.fixedTime) << " " << Number(clock.accumulator) << " " << clock.frameCount << " "
         << Number(clock.timeScale) << "\n";
    text << "random " << randomDraws << "\n";
    for (const FrameRun& run : frames) {
        text << "frames " << run.count << " " << Number(run.seconds) << "\n";
    }
    for (const Resize& resize : resizes) {
        text << "resize " << resize.frame << " " << resize.width << " " << resize.height << "\n";
    }
    for (const Input& input : inputs) {
        text << InputLine(input) << "\n";
    }
    for (const StepHash& hash : hashes) {
        text << "hash " << hash.step << " " << HashText(hash.hash) << "\n";
    }
    text << "end " << FrameCount() << " " << endSteps << "\n";
    text << "report " << report << "\n";
    const std::string body = text.str();
    // The sum covers the body up to and including its last newline, the same bytes that _checkSum
    // measures when reading.
    return body + "check " + HashText(engine::HashBytes(body)) + "\n";
}

bool ReplayFile::FromText(std::string_view text, ReplayFile& replay, std::string& error) {
    // Cleared first so that nothing of an earlier replay remains, since the reader appends to the
    // lists; cleared again on failure so that a half-read replay does not reach the caller.
    replay = {};
    if (ReplayReader(text, replay, error).Read()) {
        return true;
    }
    replay = {};
    return false;
}

// Writes beside the target and renames at the end, so an existing file stays whole until the new
// one is complete.
bool ReplayFile::Save(const std::filesystem::path& file, std::string& error) const {
    const std::filesystem::path part = file.string() + ".part";
    std::error_code failure;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << ToText();
        // Closing flushes what is still buffered, so an error such as a full disk may show up only
        // here; the stream is therefore tested afterwards.
        out.close();
        if (!out) {
            failure = std::error_code(errno, std::generic_category());
        }
    }
    if (!failure) {
        std::filesystem::rename(part, file, failure);
    }
    // Reached by a failed write and a failed rename alike. The removal has its own error code, so
    // it does not touch the reason being reported.
    if (failure) {
        error = "cannot write " + file.string() + ": " + failure.message();
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return false;
    }
    return true;
}

bool ReplayFile::Load(const std::filesystem::path& file, ReplayFile& replay, std::string& error) {
    std::error_code ignored;
    // The error code overloads do not throw; a directory is reported as "not a file", a missing
    // path as "no such file".
    if (!std::filesystem::is_regular_file(file, ignored)) {
        error =
            file.string() + ": " + (std::filesystem::exists(file, ignored) ? "not a file" : "no such file");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until the call has returned, which is as long as the reader's
    // views need it.
    if (!FromText(text.str(), replay, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}
