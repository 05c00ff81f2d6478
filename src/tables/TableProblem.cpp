/*
 * Logs and keeps each distinct problem once, with its message text as the key.
 */
#include "tables/TableProblem.h"

#include "engine_interfaces/Log.h"

void TableProblemReport::Add(TableProblem problem) {
    if (!_seen.insert(problem.Message).second) {
        return;
    }
    engine::Log::Error(problem.Message);
    // Moved last, because the log call above still reads the message.
    _problems.push_back(std::move(problem));
}
