// Building objects from template JSON that a designer got wrong.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Templates.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TemplatesTest, ANameThatIsNoTextOrAPositionPastFloatRangeIsLoggedAndTheObjectStillBuilds) {
    engine::World world;
    engine::LogCapture log;
    // 1e39 is valid JSON and fits a double, but passes the largest float, about 3.4e38. The scale
    // and the child are well formed, so they must survive the two bad fields beside them.
    const auto source = std::make_shared<const engine::Template>("Prefabs/Crate", nlohmann::json::parse(R"({
        "name": ["Crate"], "position": [1e39, 0, 0], "scale": [2, 2, 2], "children": [{"name": "Lid"}]})"));
    engine::GameObject* crate = engine::Templates::Instantiate(source);
    ASSERT_NE(crate, nullptr);
    // The array supplies no usable name, so the object keeps "Object", and the log messages below
    // name the node by that fallback too.
    EXPECT_EQ(crate->Name(), "Object");
    EXPECT_EQ(crate->GetTransform().LocalPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(crate->GetTransform().LocalScale(), engine::Vector3(2, 2, 2));
    EXPECT_EQ(crate->Children().size(), 1u);
    EXPECT_TRUE(log.Contains("Prefabs/Crate node \"Object\": \"name\" must be a string"));
    EXPECT_TRUE(log.Contains(
        "Prefabs/Crate node \"Object\": \"position\" must be an array of 3 numbers within float range"));
}

}  // namespace
