#include "engine_interfaces/GameObject.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

/// The local matrix as whole 4x4 products give it: translate * rotate * scale.
glm::mat4 ProductLocal(const engine::Transform& transform) {
    return glm::translate(glm::mat4(1.0f), transform.LocalPosition()) *
           glm::mat4_cast(transform.LocalRotation()) * glm::scale(glm::mat4(1.0f), transform.LocalScale());
}

std::string Bits(const glm::mat4x3& m) {
    std::string text;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 3; ++i) {
            text += std::to_string(std::bit_cast<uint32_t>(m[j][i])) + (i < 2 ? "," : j < 3 ? " | " : "");
        }
    }
    return text;
}

std::string Bits(const Vector3& v) {
    return Bits(glm::mat4x3(Vector3(0), Vector3(0), Vector3(0), v));
}

/// Values that stress the sign of zero and exact cancellation as well as ordinary ones.
class Placements {
public:
    float Component() {
        static const float kSpecial[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -2.0f, 1e-30f, -1e-30f, 3e19f};
        if (_pick(_random) < 0.5f) {
            return kSpecial[_random() % std::size(kSpecial)];
        }
        return _pick(_random) * 200 - 100;
    }
    Vector3 Vector() { return {Component(), Component(), Component()}; }
    Quaternion Rotation() {
        switch (_random() % 3) {
            case 0:  // a unit's heading: a turn about the up axis
                return glm::angleAxis(_pick(_random) * 7 - 3.5f, Vector3(0, 1, 0));
            case 1:  // quarter turns, whose matrices are full of zeros
                return glm::quat(glm::radians(Vector3(90.0f * (_random() % 4), 90.0f * (_random() % 4), 0)));
            default:
                return {Component(), Component(), Component(), Component()};
        }
    }

private:
    std::mt19937 _random{12345};
    std::uniform_real_distribution<float> _pick{0.0f, 1.0f};
};

}  // namespace

// Positions are hashed by the headless runs, so the cached world matrix (and a point carried
// by it) must keep the bits the 4x4 products gave, negative zeros included, for roots and for
// children of any parent.
TEST(Transform, WorldMatrixHasTheBitsOfTheFullProducts) {
    engine::World world;
    Placements placements;
    GameObject* root = GameObject::Create("root");
    GameObject* middle = GameObject::Create("middle", root);
    GameObject* leaf = GameObject::Create("leaf", middle);
    int wrong = 0;
    for (int round = 0; round < 20000 && wrong < 5; ++round) {
        for (GameObject* object : {root, middle, leaf}) {
            engine::Transform& transform = object->GetTransform();
            transform.SetLocalPosition(placements.Vector());
            transform.SetLocalRotation(placements.Rotation());
            transform.SetLocalScale(round % 4 == 0 ? Vector3(1) : placements.Vector());
        }
        glm::mat4 expected = ProductLocal(root->GetTransform());
        for (GameObject* object : {root, middle, leaf}) {
            if (object != root) {
                expected = expected * ProductLocal(object->GetTransform());
            }
            const glm::mat4x3 want(expected);
            const glm::mat4x3& got = object->GetTransform().AffineWorldMatrix();
            const Vector3 point = placements.Vector();
            const Vector3 wantPoint(expected * engine::Vector4(point, 1));
            if (std::memcmp(&want, &got, sizeof want) != 0 ||
                Bits(object->GetTransform().TransformPoint(point)) != Bits(wantPoint)) {
                ++wrong;
                ADD_FAILURE() << object->Name() << " in round " << round << "\n want " << Bits(want)
                              << "\n  got " << Bits(got);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Transform, NonFinitePlacementsGiveWhatTheProductsGive) {
    engine::World world;
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        Vector3 parentPosition, position, scale;
    } cases[] = {
        {{0, 0, 0}, {inf, 0, 0}, {1, 1, 1}},      // 0 * inf makes NaNs in the other rows
        {{inf, inf, inf}, {1, 2, 3}, {1, 1, 1}},  // the "nowhere" sentinel as a parent
        {{1, 2, 3}, {-0.0f, 0, 0}, {inf, 1, 1}},
    };
    for (const auto& c : cases) {
        GameObject* parent = GameObject::Create("parent");
        GameObject* child = GameObject::Create("child", parent);
        parent->GetTransform().SetLocalPosition(c.parentPosition);
        child->GetTransform().SetLocalPosition(c.position);
        child->GetTransform().SetLocalScale(c.scale);
        const glm::mat4x3 want(ProductLocal(parent->GetTransform()) * ProductLocal(child->GetTransform()));
        EXPECT_EQ(Bits(child->GetTransform().AffineWorldMatrix()), Bits(want));
    }
}

// Placing and turning under a parent reuse the parent's inverse while the parent stands still;
// each move of the parent (or a different parent) must be seen at once, to the bit.
TEST(Transform, PlacingUnderAParentFollowsEachMoveOfTheParent) {
    engine::World world;
    GameObject* parent = GameObject::Create("parent");
    GameObject* other = GameObject::Create("other");
    other->GetTransform().SetLocalScale({2, 2, 2});
    std::vector<GameObject*> children;
    for (int i = 0; i < 4; ++i) {
        children.push_back(GameObject::Create("child", i % 2 ? other : parent));
    }
    const Vector3 target(3, -1, 7);
    const Quaternion targetRotation = glm::angleAxis(0.3f, glm::normalize(Vector3(1, 2, 3)));
    for (int move = 0; move < 3; ++move) {
        parent->GetTransform().SetLocalPosition({static_cast<float>(move), 0, 1});
        parent->GetTransform().SetLocalEulerAngles({0, 40.0f * move, 0});
        for (GameObject* child : children) {
            child->GetTransform().SetPosition(target);
            child->GetTransform().SetRotation(targetRotation);
            const Quaternion wantRotation =
                glm::normalize(glm::inverse(child->Parent()->GetTransform().Rotation()) * targetRotation);
            using RotationBits = std::array<uint32_t, 4>;
            EXPECT_EQ(std::bit_cast<RotationBits>(child->GetTransform().LocalRotation()),
                      std::bit_cast<RotationBits>(wantRotation));
            const glm::mat4 parentMatrix = child->Parent()->GetTransform().WorldMatrix();
            const Vector3 want(glm::inverse(parentMatrix) * engine::Vector4(target, 1));
            EXPECT_EQ(Bits(child->GetTransform().LocalPosition()), Bits(want)) << "move " << move;
            EXPECT_TRUE(
                glm::all(glm::lessThan(glm::abs(child->GetTransform().Position() - target), Vector3(1e-4f))));
            const Vector3 inParent(glm::inverse(parent->GetTransform().WorldMatrix()) *
                                   engine::Vector4(target, 1));
            EXPECT_EQ(Bits(parent->GetTransform().InverseTransformPoint(target)), Bits(inParent));
        }
    }
}

// A transform marks only the children read since it last marked them (by their place in its
// list of children): whatever order moves, reads, changes of parent, new children and destroyed
// ones come in, every read must see every move above it. The root has more children than the
// transform keeps places for, and removals shift the places of the children after them.
TEST(Transform, ReadsSeeEveryMoveAboveWhateverTheOrder) {
    engine::World world;
    Placements placements;
    std::vector<GameObject*> nodes = {GameObject::Create("root")};
    std::mt19937 random(99);
    // Half of the nodes stand right under the root, which keeps it wider than the slots.
    const auto pickParent = [&] { return random() % 2 ? nodes[0] : nodes[random() % nodes.size()]; };
    const auto addNode = [&] {
        nodes.push_back(GameObject::Create("node " + std::to_string(nodes.size()), pickParent()));
    };
    while (nodes.size() < 40) {
        addNode();
    }
    const auto isUnder = [](const GameObject* node, const GameObject* ancestor) {
        for (; node; node = node->Parent()) {
            if (node == ancestor) {
                return true;
            }
        }
        return false;
    };
    int wrong = 0;
    for (int op = 0; op < 40000 && wrong < 5; ++op) {
        GameObject* node = nodes[random() % nodes.size()];
        engine::Transform& transform = node->GetTransform();
        switch (random() % 8) {
            case 0:
                transform.SetLocalPosition(placements.Vector());
                break;
            case 1:
                transform.SetLocalRotation(placements.Rotation());
                break;
            case 2: {
                GameObject* parent = pickParent();
                if (!isUnder(parent, node)) {
                    node->SetParent(parent, false);
                }
                break;
            }
            case 3:
                if (node != nodes[0] && nodes.size() > 30) {
                    std::erase_if(nodes, [&](const GameObject* other) { return isUnder(other, node); });
                    GameObject::DestroyNow(node);
                } else {
                    addNode();
                }
                break;
            default: {
                std::vector<const GameObject*> chain;  // the node, then up to the root
                for (const GameObject* above = node; above; above = above->Parent()) {
                    chain.push_back(above);
                }
                // Multiplied from the root down, as the world matrices are.
                glm::mat4 expected = ProductLocal(chain.back()->GetTransform());
                for (size_t i = chain.size() - 1; i-- > 0;) {
                    expected = expected * ProductLocal(chain[i]->GetTransform());
                }
                const glm::mat4x3 want(expected);
                if (std::memcmp(&want, &transform.AffineWorldMatrix(), sizeof want) != 0) {
                    ++wrong;
                    ADD_FAILURE() << node->Name() << " at step " << op << "\n want " << Bits(want)
                                  << "\n  got " << Bits(transform.AffineWorldMatrix());
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}
