/*
 * Turns a line's points, kept in the local space of its object, into the world-space points it is
 * drawn with. Enabling a line puts it in the list of the world's LineDrawSystem, which calls
 * Draw3D once a frame on those that report automatic drawing; disabling or destroying it takes it
 * out. Draw3D can also be called by hand, and the result then stands until the next call.
 */
#include "engine_interfaces/LineRenderer.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "platform/core/SystemHost.h"
#include "platform/lines/LineDrawSystem.h"
#include "platform/presentation/ComponentProperties.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace engine {
namespace {

using Host = SystemHost<LineDrawSystem>;

}  // namespace

LineRenderer::LineRenderer() = default;

LineRenderer::~LineRenderer() {
    // Find can give null where Get makes the system, so a dying line never creates one just to
    // leave its list.
    if (LineDrawSystem* system = Host::Find()) {
        system->Lines().Remove(this);
    }
}

// Overwrites the existing points, so their number must be set beforehand; on bad input they stay
// as they were. The last point repeats the first: 5 points give a square, at 0, 90, 180 and 270
// degrees and back at 0.
bool LineRenderer::MakeCircle(const Vector3& origin, const Vector3& normal, float radius) {
    const size_t count = _points.size();
    if (count < 3 || radius < 0 || glm::length(normal) == 0) {
        Log::Error("LineRenderer \"" + Owner().Name() +
                   "\": a circle needs at least 3 points, a radius of 0 or more and a non-zero normal");
        return false;
    }
    const Vector3 axis = glm::normalize(normal);
    // The reference must not be near parallel to the axis, or the cross product below shrinks to
    // zero and can't be normalised. A normal of (0, 0, 1) therefore takes y.
    const Vector3 reference = std::abs(axis.z) < 0.9f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const Vector3 start = glm::normalize(glm::cross(axis, reference));
    const Vector3 quarter = glm::cross(start, axis);
    for (size_t i = 0; i + 1 < count; ++i) {
        const float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(count - 1);
        _points[i] = origin + (start * std::cos(angle) + quarter * std::sin(angle)) * radius;
    }
    _points[count - 1] = _points[0];  // exactly closed, whatever the rounding of the last angle
    return true;
}

void LineRenderer::SetWidth(float pixels) {
    if (pixels <= 0) {
        Log::Error("LineRenderer \"" + Owner().Name() + "\": width must be above 0 pixels");
        return;
    }
    _width = pixels;
}

void LineRenderer::SetDrawTransform(GameObject* object) {
    Owner().SetParent(object, false);
}

void LineRenderer::Draw3D() {
    const Transform& transform = GetTransform();
    // Resized on each draw because the number of points may have changed since the last one.
    _worldPoints.resize(_points.size());
    for (size_t i = 0; i < _points.size(); ++i) {
        _worldPoints[i] = transform.TransformPoint(_points[i]);
    }
    _drawn = true;
}

void LineRenderer::Draw3DAuto() {
    _auto = true;
    // Draws at once, so the world points are there before the next frame's pass.
    Draw3D();
}

void LineRenderer::OnEnable() {
    Host::Get().Lines().Add(this);
}

void LineRenderer::OnDisable() {
    if (LineDrawSystem* system = Host::Find()) {
        system->Lines().Remove(this);
    }
}

void LineRenderer::Load(const nlohmann::json& properties) {
    const ComponentProperties reader(properties, "LineRenderer", *this);
    reader.ReadPoints("points", _points);
    float width = _width;
    if (reader.Read("width", width)) {
        // Goes through the setter so that a width of 0 or less is logged and the old one kept.
        SetWidth(width);
    }
    reader.ReadColor("color", _color);
    reader.Read("texture", _texture);
    reader.Read("textureScale", _textureScale);
    reader.ReadName("joins", {{"none", LineJoins::None}, {"weld", LineJoins::Weld}}, _joins);
    bool automatic = false;
    if (reader.Read("auto", automatic)) {
        _auto = automatic;  // the first automatic draw comes with the first frame
    }
}

}  // namespace engine
