/*
 * Gathers one frame of a World into draw lists. Collect walks the object trees first, batching the
 * meshes and particles that pass the camera's own frustum and setting drawn lines aside, while
 * `_nearest` shrinks to the least depth met. The near plane can be fitted only after that walk,
 * and lines come last because they are projected with the fitted view. The results stay in the
 * members until the next Collect.
 */
#include "platform/render/SceneCollector.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Particles.h"
#include "engine_interfaces/Scene.h"
#include "platform/core/World.h"
#include "platform/render/ViewFrustum.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

/// The camera's projection with other near and far planes (same field of view and aspect).
glm::mat4 WithClipPlanes(glm::mat4 projection, float nearPlane, float farPlane) {
    // Clip z must run from -w at the near plane to +w at the far one, where w is the view depth,
    // growing forward. Near 45 and far 1000 give 1.0942 and -94.24, so a point at depth 45 gets z
    // = 49.24 - 94.24 = -45, which is -1 after the divide.
    projection[2][2] = (farPlane + nearPlane) / (farPlane - nearPlane);
    projection[3][2] = -2 * farPlane * nearPlane / (farPlane - nearPlane);
    return projection;
}

/// Half the extents of the world box round a local box of half extents `half` under `model`.
Vector3 WorldHalfExtents(const glm::mat4& model, const Vector3& half) {
    Vector3 extents(0);
    // Adding the absolute columns bounds the box under any rotation: a cube of half extent 1
    // turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x.
    for (int column = 0; column < 3; ++column) {
        extents += glm::abs(Vector3(model[column])) * half[column];
    }
    return extents;
}

}  // namespace

SceneCollector::SceneCollector(MeshLibrary& meshes, TextureSource& textures)
    : _meshes(meshes), _textures(textures) {}

void SceneCollector::Collect(World& world, const Camera& camera, const Vector2& screenPixels) {
    const Transform& eye = camera.GetTransform();
    _view.position = eye.Position();
    _view.forward = eye.Forward();
    _view.view = camera.ViewMatrix();
    // A screen 1080 pixels high with a 60 degree field of view gives 540 / 0.577, about 935.
    _pixelsPerUnit = screenPixels.y * 0.5f / std::tan(glm::radians(camera.FieldOfView()) * 0.5f);
    // Culling uses the camera's own planes, since the fitted near plane depends on what passes
    // here. The frustum is a local, so `_frustum` must be cleared before Collect returns.
    const ViewFrustum frustum(camera.ProjectionMatrix() * _view.view);
    _frustum = &frustum;
    _nearest = std::numeric_limits<float>::infinity();
    _meshBatcher.Clear();
    _particles.Clear();
    _drawnLines.clear();
    for (const auto& scene : world.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            _visit(*root);
        }
    }
    for (const auto& root : world.PersistentScene().Roots()) {
        _visit(*root);
    }
    _frustum = nullptr;
    _meshBatcher.Finish();
    _particles.Finish();
    _nearest = std::min(_nearest, _particles.NearestDepth());
    _fitView(camera);
    _addLines(screenPixels);
}

void SceneCollector::_visit(const GameObject& object) {
    // An inactive object ends the walk for its whole subtree, whereas a disabled component skips
    // only itself.
    if (!object.ActiveInHierarchy()) {
        return;
    }
    for (const auto& component : object.Components()) {
        if (!component->Enabled()) {
            continue;
        }
        if (const auto* mesh = dynamic_cast<const MeshRenderer*>(component.get())) {
            _addMesh(*mesh);
        } else if (const auto* particles = dynamic_cast<const ParticleSystem*>(component.get())) {
            _particles.Add(*particles, *_frustum, _view.position, _view.forward);
        } else if (const auto* line = dynamic_cast<const LineRenderer*>(component.get())) {
            if (line->IsDrawn() && line->WorldPoints().size() >= 2) {
                _drawnLines.push_back(line);
            }
        }
    }
    for (const auto& child : object.Children()) {
        _visit(*child);
    }
}

void SceneCollector::_addMesh(const MeshRenderer& renderer) {
    const Vector4 color = renderer.GetColor();
    if (color.a <= 0) {
        return;  // faded out
    }
    MeshChoice choice = _meshes.Choose(renderer);
    if (choice.mesh < 0) {
        return;
    }
    // Both details of a round mesh have the same bounds.
    const MeshData& mesh = _meshes.Mesh(choice.mesh);
    const glm::mat4 model = glm::scale(renderer.GetTransform().WorldMatrix(), choice.scale);
    const Vector3 centre(model * Vector4(mesh.boundsCentre, 1));
    const Vector3 half = WorldHalfExtents(model, mesh.boundsHalfExtents);
    const float radius = glm::length(half);
    if (!_frustum->MayContain(centre, radius)) {
        return;
    }
    const float depth = glm::dot(centre - _view.position, _view.forward);
    if (!std::isfinite(depth) || !std::isfinite(radius)) {
        return;  // a broken placement (NaN, infinity) would upset the depth sort
    }
    _nearest = std::min(_nearest, depth - radius);
    // The screen radius is radius * _pixelsPerUnit / depth, compared here without dividing. At 935
    // pixels per unit, a radius of 0.5 turns coarse beyond a depth of about 39. A sphere that
    // reaches the eye's plane keeps full detail.
    if (_meshes.IsRound(choice.mesh) && depth > radius &&
        radius * _pixelsPerUnit < kCoarseBelowPixels * depth) {
        choice.mesh = _meshes.Choose(renderer, MeshDetail::Coarse).mesh;
    }
    const bool castsShadow =
        !_meshes.IsFlat(choice.mesh) && centre.y + half.y > kShadowPlaneHeight + kShadowMinimumRise;
    const int texture = renderer.Texture().empty() ? 0 : _textures.TextureFor(renderer.Texture());
    _meshBatcher.Add(choice.mesh, texture, model, color, castsShadow, depth);
}

void SceneCollector::_fitView(const Camera& camera) {
    const float cameraNear = camera.NearClipPlane();
    const float cameraFar = camera.FarClipPlane();
    for (const LineRenderer* line : _drawnLines) {
        for (const Vector3& point : line->WorldPoints()) {
            _nearest = std::min(_nearest, glm::dot(point - _view.position, _view.forward));
        }
    }
    // A little margin before the nearest point; never beyond half the far distance.
    const float fitted = std::isfinite(_nearest) ? _nearest * 0.9f : cameraNear;
    // With near 0.3 and far 1000, a nearest depth of 50 gives 45, and 700 gives 630, cut to 500.
    // Line points are not culled, so one behind the eye makes the value negative and the camera's
    // near plane is used. The inner max keeps the clamp's bounds in order.
    _view.nearPlane = std::clamp(fitted, cameraNear, std::max(cameraNear, cameraFar * 0.5f));
    _view.farPlane = cameraFar;
    _view.projection = WithClipPlanes(camera.ProjectionMatrix(), _view.nearPlane, _view.farPlane);
    _view.viewProjection = _view.projection * _view.view;
}

void SceneCollector::_addLines(const Vector2& screenPixels) {
    _lines.Begin(_view.viewProjection, screenPixels);
    for (const LineRenderer* line : _drawnLines) {
        Vector4 color = line->Color();
        if (const auto& material = line->GetMaterial()) {
            color *= material->GetColor();
        }
        const int texture = line->Texture().empty() ? 0 : _textures.TextureFor(line->Texture());
        _lines.Add(line->WorldPoints(), line->Width(), line->Joins(), color, texture, line->TextureScale());
    }
    _lines.Finish();
}

}  // namespace engine
