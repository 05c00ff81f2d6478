#pragma once
// Saving what the window shows as a PNG picture (tests, the README's pictures).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

/// The colour of the current GL context's back buffer (what the next swap shows): 8-bit RGB,
/// `widthPixels` x `heightPixels`, top row first.
std::vector<uint8_t> ReadBackBuffer(int widthPixels, int heightPixels);

/// Reads the colour of the current GL context's back buffer (what the next swap shows) and
/// writes it to `file` as an 8-bit RGB PNG, top row first.
///  [in] widthPixels, heightPixels  the drawable's size; both >= 1
///  [out] error  why it failed (bad size, the folder or file cannot be written)
/// Returns false on failure, with `error` set; no partial file is left behind.
bool SaveScreenshot(const std::filesystem::path& file, int widthPixels, int heightPixels, std::string& error);

}  // namespace engine
