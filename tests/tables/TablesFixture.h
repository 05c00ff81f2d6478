#pragma once
// A fresh engine world holding the registry and the table loader, with the log captured.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "platform/core/World.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

class TablesFixture : public ::testing::Test {
protected:
    TablesFixture() {
        engine::GameObject* controllers = engine::GameObject::Create("Controllers");
        registry = controllers->AddComponent<InfoManager>();
        loader = controllers->AddComponent<NetLoader>();
    }

    engine::World world;
    InfoManager* registry = nullptr;
    NetLoader* loader = nullptr;
    engine::LogCapture log;
};

/// A row of `count` cells, each `fill` unless `cells` sets it ({column, text}).
inline std::string MakeRow(int count, std::initializer_list<std::pair<int, std::string>> cells,
                           const std::string& fill = "0") {
    std::string row;
    for (int column = 0; column < count; ++column) {
        std::string cell = fill;
        for (const auto& [at, text] : cells) {
            if (at == column) {
                cell = text;
            }
        }
        row += (column == 0 ? "" : ",") + cell;
    }
    return row;
}

/// The parse-error line of a cell.
inline std::string CellError(const std::string& prefix, const std::string& row, int column,
                             const std::string& cell) {
    return prefix + row + ", parse " + std::to_string(column) + " error = " + cell;
}
