#include "platform/sdl/AlsaErrorLog.h"

#include "engine_interfaces/Log.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace engine {
namespace {

// ALSA's error printer, as asoundlib.h declares it; the library is looked up at run time so
// that the game neither builds nor links against it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void LogAlsaError(const char* file, int line, const char* function, int /*error*/, const char* format, ...) {
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    Log::Debug(std::string("ALSA lib ") + (file ? file : "?") + ":" + std::to_string(line) + ":(" +
               (function ? function : "?") + ") " + message);
}

}  // namespace

void RouteAlsaErrorsToLog() {
    // Kept open for the rest of the process: the handler must outlive every ALSA call.
    void* library = dlopen("libasound.so.2", RTLD_LAZY);
    if (library == nullptr) {
        return;
    }
    auto setHandler = reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) {
        setHandler(&LogAlsaError);
    }
}

}  // namespace engine
