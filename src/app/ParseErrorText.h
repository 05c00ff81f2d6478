#pragma once
// What the command line says when it cannot be read: the parser's own words name the pieces
// that did not fit, but not where they belong. These say which command an option is for,
// which word is not a command, and which commands there are.

#include <CLI/CLI.hpp>

#include <string>

/// One line telling what was wrong with the arguments `app` was given, for an `error` that
/// parsing them threw: "armorfront", the command that was being read, and what was wrong.
std::string ParseErrorText(const CLI::App& app, const CLI::ParseError& error);
