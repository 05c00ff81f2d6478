#pragma once
// ALSA, which SDL's sound opens on Linux, prints its own complaints to standard error when
// there is no sound device: eight "ALSA lib ..." lines before the game's own line that it plays
// without sound. This sends them to the debug log instead.

namespace engine {

/// Installs the debug log as ALSA's error printer, for the rest of the process. Does nothing
/// where ALSA's library is not installed. Call it before opening the audio device.
void RouteAlsaErrorsToLog();

}  // namespace engine
