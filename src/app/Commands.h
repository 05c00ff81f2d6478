#pragma once
// The commands of the armorfront binary; each returns the process exit code.

#include "app/GameApp.h"

#include <string>

/// Builds the table loaders of `game` and loads its tables into the registry; false (said on
/// standard error) when they did not finish loading.
bool LoadTables(GameApp& game);
/// Start-up to the home screen without a window; prints the state changes and the number of
/// records in each registry map.
int RunHeadless(const GameOptions& options);
/// Loads the tables and prints the registry as one JSON object.
int RunTablesDump(const GameOptions& options);
/// Loads the tables and prints one line per broken link; 1 when there is any.
int RunTablesValidate(const GameOptions& options);
/// Serves a tables folder over HTTP until interrupted.
int RunServeTables(const GameOptions& options, const std::string& directory, const std::string& bind, int port);
/// Bakes the navigation graph of one map scene under the asset root.
int RunBakeNavMesh(const GameOptions& options, const std::string& scene);
