// A mesh renderer keeps its colour until someone asks for its material; from then on the
// material is the colour, and it is the renderer's alone.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Material.h"
#include "engine_interfaces/MeshRenderer.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using engine::Material;
using engine::MeshRenderer;
using engine::Vector4;

TEST(MeshRenderer, TheColourGoesIntoTheMaterialMadeOnFirstUse) {
    engine::World world;
    auto* first = engine::GameObject::Create("first")->AddComponent<MeshRenderer>();
    auto* second = engine::GameObject::Create("second")->AddComponent<MeshRenderer>();
    first->Load(nlohmann::json::parse(R"({"color": "#FF000080", "texture": "Prefabs/Running/UI/Ring"})"));
    second->SetColor({0, 1, 0, 1});
    EXPECT_EQ(first->GetColor(), Vector4(1, 0, 0, 128.0f / 255));
    EXPECT_EQ(first->Texture(), "Prefabs/Running/UI/Ring");
    EXPECT_EQ(second->Texture(), "");

    const auto& material = first->GetMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetColor(Material::kColor), Vector4(1, 0, 0, 128.0f / 255));
    material->SetColor(Material::kColor, {0, 0, 1, 1});  // as a fade does
    EXPECT_EQ(first->GetColor(), Vector4(0, 0, 1, 1));
    first->SetColor({1, 1, 1, 0});
    EXPECT_EQ(material->GetColor(Material::kColor), Vector4(1, 1, 1, 0));

    EXPECT_NE(second->GetMaterial(), material);
    EXPECT_EQ(second->GetMaterial()->GetColor(Material::kColor), Vector4(0, 1, 0, 1));
}

}  // namespace
