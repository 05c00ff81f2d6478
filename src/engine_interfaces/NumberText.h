#pragma once
// Numbers to text and back, with the same results on every standard library the game builds
// with (the browser build's lacks the floating-point std::to_chars and std::from_chars).

#include <string>
#include <string_view>

namespace engine {

/// Shortest text that reads back as the same float, as std::to_chars writes it: plain digits
/// or the exponent form, whichever is shorter, plain on a tie ("0.5", "1", "0.04347826",
/// "1e+20", "-0", "inf", "nan").
std::string FormatFloat(float value);
/// The same for a double ("0.1", "1e+300").
std::string FormatDouble(double value);

/// Reads the whole of `text` as a decimal number, as std::from_chars does: an optional '-',
/// digits with an optional point and exponent, or "inf", "infinity", "nan"; no leading blanks,
/// no '+', no hexadecimal. False (and `value` untouched) for anything else, or out of range.
bool ParseDouble(std::string_view text, double& value);
/// The same, rounded once to the nearest float (as std::from_chars into a float).
bool ParseFloat(std::string_view text, float& value);

}  // namespace engine
