// The browser build's sound goes through the page's Web Audio, never ALSA: there are no
// complaints to route, and no shared libraries to look ALSA up in.

#include "platform/sdl/AlsaErrorLog.h"

namespace engine {

void RouteAlsaErrorsToLog() {}

}  // namespace engine
