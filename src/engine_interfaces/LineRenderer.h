#pragma once
// A 3D polyline drawn in the scene: move lines, range and selection circles.
//
// The points are in the space of the line's object, which is its drawing transform: a line
// drawn relative to an object is a child of that object (Lines::Create / SetDrawTransform), so
// it moves with it and goes when it is destroyed. Without a drawing transform the line's
// object is a root of the active scene and the points are world positions.
//
// Template properties: "points" ([[x, y, z], ...]), "width" (pixels), "color" ("#RRGGBB[AA]"),
// "texture" (sprite resource path), "textureScale", "joins" ("none" or "weld"), "auto" (true:
// redrawn every frame).
//
// Drawing: Draw3D() computes the world points once; Draw3DAuto() makes the line follow its
// points and transform every frame (after the animations). The window backend draws the
// world points of every active line that has been drawn, facing the 3D camera of Lines.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Material.h"
#include "engine_interfaces/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// How segments meet: "None" leaves gaps or overlaps at the corners; "Weld" joins the edges.
enum class LineJoins { None, Weld };

class LineRenderer : public Component {
public:
    LineRenderer();
    ~LineRenderer() override;

    /// Points in the drawing transform's space (world without one), in drawing order.
    const std::vector<Vector3>& Points() const { return _points; }
    void SetPoints(std::vector<Vector3> points) { _points = std::move(points); }
    void AddPoint(const Vector3& point) { _points.push_back(point); }
    int PointCount() const { return static_cast<int>(_points.size()); }

    /// Lays the current number of points on a circle of `radius` around `origin` in the plane
    /// whose normal is `normal`, spread evenly from the first to the last, which closes the
    /// circle on the first (n points make n - 1 segments). With the up axis as normal the
    /// circle starts on +x and turns toward +z (counter-clockwise seen from above). False,
    /// logged, with fewer than 3 points, a radius below 0 or a zero normal.
    bool MakeCircle(const Vector3& origin, const Vector3& normal, float radius);

    /// [pixels] width on screen, > 0.
    float Width() const { return _width; }
    void SetWidth(float pixels);
    /// RGBA 0..1, multiplied with the texture or material.
    const Vector4& Color() const { return _color; }
    void SetColor(const Vector4& color) { _color = color; }
    /// Sprite resource path of the texture along the line; "" for a plain colour.
    const std::string& Texture() const { return _texture; }
    void SetTexture(std::string spritePath) { _texture = std::move(spritePath); }
    /// Repeats of the texture per unit of line length relative to the width (1: square tiles).
    float TextureScale() const { return _textureScale; }
    void SetTextureScale(float scale) { _textureScale = scale; }
    /// Material drawn with; null for the default line material.
    const std::shared_ptr<Material>& GetMaterial() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }
    LineJoins Joins() const { return _joins; }
    void SetJoins(LineJoins joins) { _joins = joins; }

    /// Makes `object` the drawing transform: the line becomes its child (points keep their
    /// values, now relative to it). Null: the line becomes a root of its scene.
    void SetDrawTransform(GameObject* object);

    /// Computes the world points now, once.
    void Draw3D();
    /// Computes them now and again every frame until StopDrawing3DAuto().
    void Draw3DAuto();
    void StopDrawing3DAuto() { _auto = false; }
    bool IsDrawing3DAuto() const { return _auto; }
    /// True once drawn (by Draw3D or automatically).
    bool IsDrawn() const { return _drawn; }
    /// World points as last drawn.
    const std::vector<Vector3>& WorldPoints() const { return _worldPoints; }

    void OnEnable() override;
    void OnDisable() override;
    void Load(const nlohmann::json& properties) override;

private:
    std::vector<Vector3> _points;
    std::vector<Vector3> _worldPoints;
    std::string _texture;
    std::shared_ptr<Material> _material;
    Vector4 _color{1, 1, 1, 1};
    float _width = 1;
    float _textureScale = 1;
    LineJoins _joins = LineJoins::None;
    bool _auto = false;
    bool _drawn = false;
};

}  // namespace engine
