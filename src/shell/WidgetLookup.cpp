/*
 * Composes the single error line that both lookup templates share when they find nothing.
 */
#include "shell/WidgetLookup.h"

#include "engine_interfaces/Log.h"

#include <string>

void LogMissingWidget(std::string_view owner, std::string_view path) {
    engine::Log::Error(std::string(owner) + ": widget " + std::string(path) + " is missing");
}
