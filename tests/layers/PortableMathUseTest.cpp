// Code whose results reach a battle calls no maths function that each C library rounds its own
// way (std::sin, atan2f, glm::angleAxis, ...): it calls engine::portable (PortableMath.h) and the
// rotations of Math.h, so that a battle plays to the same bits on every build. Only drawing and
// sound may call the C library's, and the navigation baker, which runs before any battle and
// writes a shipped file (and whose Recast calls the C library's cosf anyway).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const kMayUseTheCLibrarysMaths[] = {
    "platform/render/",
    "platform/sdl/",
    "platform/particles/",
    "platform/lines/",
    "platform/navigation/BakeCollider.cpp",
    "platform/navigation/NavMeshBaker.cpp",
};

bool MayUseTheCLibrarysMaths(const std::string& relative) {
    for (const char* prefix : kMayUseTheCLibrarysMaths) {
        if (relative.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

/// False when `code` holds none of the words Refusal looks for (which spares most lines its
/// regular expressions).
bool MightCallMaths(const std::string& code) {
    static const char* const kWords[] = {
        "sin",    "cos", "tan",   "exp",   "log",  "pow",    "cbrt",
        "hypot",  "erf", "gamma", "glm::", ".run", "dtMath", "sampleVelocity",
        "dtCrowd"};
    for (const char* word : kWords) {
        if (code.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

/// Why `code` (one line, comments removed) calls maths whose bits differ between builds; empty
/// when it does not.
std::string Refusal(const std::string& code) {
    if (!MightCallMaths(code)) {
        return "";
    }
    static const std::string kRounded =
        "(sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|expm1|log|log2|log10|"
        "log1p|pow|cbrt|hypot|erf|erfc|tgamma|lgamma)";
    static const std::regex kStandard("\\bstd::" + kRounded + "\\s*\\(");
    static const std::regex kC("(^|[^\\w:.>])(" + kRounded.substr(1, kRounded.size() - 2) +
                               "|sincos)[fl]?\\s*\\(");
    static const std::regex kGlm(
        "\\bglm::(sin|cos|tan|asin|acos|atan|sinh|cosh|tanh|exp|exp2|log|log2|pow|angleAxis|slerp|rotate|"
        "eulerAngles|eulerAngle\\w*|extractEulerAngle\\w*|angle|roll|pitch|yaw|orientedAngle|perspective\\w*|"
        "fast\\w+)\\s*[(<]");
    static const std::regex kTweeny("\\b(sinusoidal|exponential|elastic)\\w*\\.run\\b");
    static const std::regex kDetour("\\b(dtMath(Cos|Sin|Atan2)f|sampleVelocityAdaptive|dtCrowd)\\b");
    if (std::regex_search(code, kStandard) || std::regex_search(code, kC)) {
        return "the C library rounds this its own way: call engine::portable "
               "(engine_interfaces/PortableMath.h)";
    }
    if (std::regex_search(code, kGlm)) {
        return "GLM computes this with the C library's sine or arc tangent: call engine::portable or the "
               "rotations of engine_interfaces/Math.h (AngleAxis, RotateTowards, ToEuler)";
    }
    if (std::regex_search(code, kTweeny)) {
        return "the library's sine, power and elastic eases call sinf, cosf and powf: use engine::EaseValue";
    }
    if (std::regex_search(code, kDetour)) {
        return "Detour turns these with the C library's sine and cosine: use VelocitySampler and the crowd "
               "of platform/navigation/";
    }
    return "";
}

/// The code of a line, without a // comment (a block comment's lines count as code: none of
/// ours hide maths there).
std::string CodeOf(const std::string& line) {
    return line.substr(0, line.find("//"));
}

/// "src/units/Foo.cpp:12: <line>: <why>" for every call that breaks the rule, in the order of
/// the file names.
std::string Violations(const fs::path& src) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string extension = entry.path().extension().string();
        const std::string relative = fs::relative(entry.path(), src).generic_string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp") ||
            MayUseTheCLibrarysMaths(relative)) {
            continue;
        }
        std::ifstream file(entry.path());
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            if (const std::string why = Refusal(CodeOf(line)); !why.empty()) {
                found.insert("src/" + relative + ":" + std::to_string(number) + ": " + line + ": " + why);
            }
        }
    }
    std::string lines;
    for (const std::string& violation : found) {
        lines += violation + "\n";
    }
    return lines;
}

TEST(PortableMathUse, KnowsTheCallsWhoseBitsDifferBetweenBuilds) {
    struct Case {
        const char* code;
        bool refused;
    };
    const Case cases[] = {
        {"const float s = std::sin(angle);", true},
        {"x = std::atan2 (y, x);", true},
        {"sincosf(division, &s, &c);", true},
        {"return -cosf(t);", true},
        {"q = glm::angleAxis(turn, up) * q;", true},
        {"glm::slerp(a, b, t)", true},
        {"glm::extractEulerAngleYXZ(m, y, p, r);", true},
        {"return E::sinusoidalIn.run(t, 0.0f, 1.0f);", true},
        {"const float c = dtMathCosf(a);", true},
        {"const float s = engine::portable::Sin(angle);", false},
        {"d = std::sqrt(d) + std::floor(x) + std::fmod(a, b) + std::abs(c);", false},
        {"glm::normalize(v) * glm::length(w) + glm::distance(a, b)", false},
        {"engine::Log::Error(text); _cosine(x); a.log(b); p->exp(q); Exp2(x);", false},
        {"return E::cubicIn.run(t, 0.0f, 1.0f);", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Refusal(c.code).empty(), !c.refused) << c.code;
    }
    EXPECT_EQ(CodeOf("x = Sin(a);  // std::sin(a) rounds differently"), "x = Sin(a);  ");
}

TEST(PortableMathUse, BattleCodeCallsOnlyPortableMaths) {
    const fs::path src = fs::path(ARMORFRONT_SOURCE_ROOT) / "src";
    ASSERT_TRUE(fs::is_directory(src / "engine_interfaces")) << src;
    EXPECT_EQ(Violations(src), "");
}

}  // namespace
