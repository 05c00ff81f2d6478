/*
 * Builds a list of taps, drags and pinches in time order, from JSON text or from calls in code.
 * Parse reads each entry through an InputReader, which stops at its first failure, and inserts the
 * result through _add, as AddTap, AddDrag and AddPinch do. It fills a temporary script and hands
 * it over only after the last entry was read, so a failed parse leaves the caller's script empty
 * and an error naming the entry. The Add calls report a refused input to the log instead and leave
 * the script as it was.
 */
#include "engine_interfaces/InputScript.h"

#include "engine_interfaces/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace engine {
namespace {

using Json = nlohmann::json;

// Reads one input's fields; every failure names the key and what it must be.
class InputReader {
public:
    explicit InputReader(const Json& entry) : _entry(entry) {}

    const std::string& Error() const { return _error; }

    // Expects a fresh `input`, since drag points are appended to it. On failure `input` may be
    // half filled and has to be dropped, with the reason in Error().
    bool Read(ScriptedInput& input) {
        if (!_entry.is_object()) {
            return _fail("must be an object such as {\"t\": 1, \"tap\": [540, 900]}");
        }
        if (!_number("t", input.time, true) || input.time < 0) {
            return _fail("\"t\" must be a number of seconds >= 0");
        }
        // An entry with both "tap" and "drag" counts 2 and one with neither may count 0; both are
        // refused. Because exactly one key is left, the last branch below can take "pinch" without
        // testing for it.
        const int kinds = static_cast<int>(_entry.contains("tap")) +
                          static_cast<int>(_entry.contains("drag")) +
                          static_cast<int>(_entry.contains("pinch"));
        if (kinds != 1) {
            return _fail("needs exactly one of \"tap\", \"drag\" or \"pinch\"");
        }
        if (_entry.contains("tap")) {
            return _readTap(input);
        }
        return _entry.contains("drag") ? _readDrag(input) : _readPinch(input);
    }

private:
    bool _readTap(ScriptedInput& input) {
        input.kind = ScriptedInput::Kind::Tap;
        Vector2 point;
        if (!_point(_entry["tap"], point)) {
            return _fail("\"tap\" must be a screen point [x, y]");
        }
        input.points = {point};
        // Looking for unknown keys comes last, so a missing or malformed value is named first. It
        // catches a misspelt optional key, which would otherwise silently leave the default, and a
        // key of another kind, such as "scale" on a tap.
        return _onlyKeys({"t", "tap"});
    }

    bool _readDrag(ScriptedInput& input) {
        input.kind = ScriptedInput::Kind::Drag;
        const Json& points = _entry["drag"];
        // A drag needs at least a start and an end; further points bend its path.
        if (!points.is_array() || points.size() < 2) {
            return _fail("\"drag\" must be a list of two or more screen points [[x, y], [x, y]]");
        }
        for (const Json& value : points) {
            Vector2 point;
            if (!_point(value, point)) {
                return _fail("\"drag\" must be a list of two or more screen points [[x, y], [x, y]]");
            }
            input.points.push_back(point);
        }
        if (!_seconds(input)) {
            return false;
        }
        if (_entry.contains("fingers")) {
            const Json& fingers = _entry["fingers"];
            if (!fingers.is_number_integer() || (fingers.get<int>() != 1 && fingers.get<int>() != 2)) {
                return _fail("\"fingers\" must be 1 or 2");
            }
            input.fingers = fingers.get<int>();
        }
        return _onlyKeys({"t", "drag", "seconds", "fingers"});
    }

    bool _readPinch(ScriptedInput& input) {
        input.kind = ScriptedInput::Kind::Pinch;
        Vector2 centre;
        if (!_point(_entry["pinch"], centre)) {
            return _fail("\"pinch\" must be a screen point [x, y] (the centre)");
        }
        input.points = {centre};
        // "scale" has to be given, while a missing "spread" keeps the value `input` came with,
        // which then goes through the same range check.
        if (!_number("scale", input.scale, true) || input.scale <= 0) {
            return _fail("\"scale\" must be a number > 0 (above 1 spreads the fingers)");
        }
        if (!_number("spread", input.spread, false) || input.spread <= 0) {
            return _fail("\"spread\" must be a number of pixels > 0");
        }
        return _seconds(input) && _onlyKeys({"t", "pinch", "scale", "seconds", "spread"});
    }

    bool _seconds(ScriptedInput& input) {
        if (!_number("seconds", input.seconds, false) || input.seconds < 0) {
            return _fail("\"seconds\" must be a number >= 0");
        }
        return true;
    }

    // False when the key is missing and required, or present and not a finite number.
    template <class T>
    bool _number(const char* key, T& value, bool required) const {
        // A missing optional key counts as success and leaves `value` untouched, so the caller's
        // default stands.
        if (!_entry.contains(key)) {
            return !required;
        }
        const Json& field = _entry[key];
        if (!field.is_number() || !std::isfinite(field.get<double>())) {
            return false;
        }
        value = field.get<T>();
        return true;
    }

    static bool _point(const Json& value, Vector2& point) {
        if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
            return false;
        }
        // Finiteness is tested after narrowing to float, because a number that fits a double, such
        // as 1e300, can be too large for a float.
        point = {value[0].get<float>(), value[1].get<float>()};
        return std::isfinite(point.x) && std::isfinite(point.y);
    }

    bool _onlyKeys(std::set<std::string> allowed) {
        for (const auto& [key, value] : _entry.items()) {
            if (!allowed.count(key)) {
                return _fail("unknown key \"" + key + "\"");
            }
        }
        return true;
    }

    bool _fail(std::string message) {
        _error = std::move(message);
        return false;
    }

    // A reference, so the JSON document must outlive the reader. It is const, and looking up a
    // missing key with [] on const JSON is undefined, so each key is known to be present before it
    // is read that way.
    const Json& _entry;
    std::string _error;
};

}  // namespace

bool InputScript::Parse(std::string_view json, InputScript& script, std::string& error) {
    // Cleared before anything can fail, so no failure leaves the inputs of an earlier parse
    // behind.
    script._inputs.clear();
    Json document;
    try {
        document = Json::parse(json);
    } catch (const Json::exception& failure) {  // a syntax error, or a number out of range
        error = std::string("not JSON: ") + failure.what();
        return false;
    }
    if (!document.is_array()) {
        error = "an input script must be a JSON list of inputs";
        return false;
    }
    InputScript read;
    for (size_t i = 0; i < document.size(); ++i) {
        ScriptedInput input;
        InputReader reader(document[i]);
        if (!reader.Read(input)) {
            // Entries are counted from 0: a fault in the third one is reported as "input 2".
            error = "input " + std::to_string(i) + ": " + reader.Error();
            return false;
        }
        read._add(std::move(input));
    }
    script = std::move(read);
    error.clear();
    return true;
}

bool InputScript::LoadFile(const std::filesystem::path& path, InputScript& script, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        script._inputs.clear();
        error = path.string() + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!Parse(text.str(), script, error)) {
        // Puts the path before Parse's message, as in: tour.json: input 2: "tap" must be a screen
        // point [x, y].
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

// Returns an empty text for a good input. The ranges are tested here as well as in InputReader
// because inputs added from code never pass through the reader.
std::string InputScript::_problem(const ScriptedInput& input) {
    if (!std::isfinite(input.time) || input.time < 0) {
        return "time must be >= 0";
    }
    // A drag takes two points or more, a tap or pinch exactly one: a tap with none fails the first
    // test below, a tap with two the second.
    const size_t needed = input.kind == ScriptedInput::Kind::Drag ? 2 : 1;
    if (input.points.size() < needed ||
        (input.kind != ScriptedInput::Kind::Drag && input.points.size() != 1)) {
        return "wrong number of points";
    }
    for (const Vector2& point : input.points) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
            return "non-finite point";
        }
    }
    // This and the tests below apply to every kind, even to fields the kind has no use for, so the
    // defaults of ScriptedInput must pass them too.
    if (!std::isfinite(input.seconds) || input.seconds < 0) {
        return "seconds must be >= 0";
    }
    if (input.fingers != 1 && input.fingers != 2) {
        return "fingers must be 1 or 2";
    }
    if (!std::isfinite(input.scale) || input.scale <= 0 || !std::isfinite(input.spread) ||
        input.spread <= 0) {
        return "scale and spread must be > 0";
    }
    return "";
}

bool InputScript::_add(ScriptedInput input) {
    if (const std::string problem = _problem(input); !problem.empty()) {
        Log::Error("InputScript: input refused: " + problem);
        return false;
    }
    // After every input of the same time or earlier: inputs at one time keep their order.
    auto place = std::upper_bound(_inputs.begin(), _inputs.end(), input.time,
                                  [](double time, const ScriptedInput& other) { return time < other.time; });
    // With inputs at 1, 2, 2 and 3 seconds, a new one at 2 goes just before the 3. The search
    // relies on the list being sorted already, which holds as long as inputs are added only here.
    _inputs.insert(place, std::move(input));
    return true;
}

// Returns the script for chaining even when the input was refused, so a refusal shows only in the
// log.
InputScript& InputScript::AddTap(double time, const Vector2& screen) {
    ScriptedInput input;
    input.kind = ScriptedInput::Kind::Tap;
    input.time = time;
    input.points = {screen};
    _add(std::move(input));
    return *this;
}

InputScript& InputScript::AddDrag(double time, std::vector<Vector2> points, float seconds, int fingers) {
    ScriptedInput input;
    input.kind = ScriptedInput::Kind::Drag;
    input.time = time;
    input.points = std::move(points);
    input.seconds = seconds;
    input.fingers = fingers;
    _add(std::move(input));
    return *this;
}

InputScript& InputScript::AddPinch(double time, const Vector2& centre, float scale, float seconds,
                                   float spread) {
    ScriptedInput input;
    input.kind = ScriptedInput::Kind::Pinch;
    input.time = time;
    input.points = {centre};
    input.scale = scale;
    input.seconds = seconds;
    input.spread = spread;
    _add(std::move(input));
    return *this;
}

}  // namespace engine
