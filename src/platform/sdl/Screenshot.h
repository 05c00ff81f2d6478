#pragma once
// Saving what the window shows as a PNG picture (tests, the README's pictures).

#include <filesystem>
#include <string>

namespace engine {

/// Reads the colour of the current GL context's back buffer (what the next swap shows) and
/// writes it to `file` as an 8-bit RGB PNG, top row first.
///  [in] widthPixels, heightPixels  the drawable's size; both >= 1
///  [out] error  why it failed (bad size, the folder or file cannot be written)
/// Returns false on failure, with `error` set; no partial file is left behind.
bool SaveScreenshot(const std::filesystem::path& file, int widthPixels, int heightPixels, std::string& error);

}  // namespace engine
