#pragma once
// An image widget: a sprite stretched over its rectangle, tinted by its colour, optionally drawn
// with a material (such as the grey material of disabled buttons) and optionally filled: only a
// part of it is drawn, as a horizontal or vertical bar or a radial sweep, for progress masks.
//
// Fill: the amount 0..1 is the part drawn. A bar grows from its origin edge; a radial fill
// sweeps from its origin (a corner for a quarter circle, an edge's midpoint for a half or full
// circle) clockwise or counter-clockwise about the centre, or the corner for a quarter circle.
// Origins by method: horizontal left/right; vertical bottom/top; radial90 bottom-left,
// top-left, top-right, bottom-right; radial180 and radial360 bottom, left, top, right (the
// first is each method's default). An origin that does not suit the method is refused (logged).
//
// Template entry (every key optional):
//   { "type": "Image", "sprite": "Prefabs/Running/UI/TA_icon_13", "color": "#FFFFFFFF",
//     "material": "ImageGrey",
//     "fill": { "method": "radial360", "origin": "top", "clockwise": true, "amount": 1 } }
// "fill" makes the image filled (methods "horizontal", "vertical", "radial90", "radial180",
// "radial360"; default radial360 from the top, clockwise, amount 1). A missing sprite leaves
// the image without one (logged once per path, Sprite.h). "material" names a shared material
// (MaterialLibrary.h).

#include "engine_interfaces/ui/Graphic.h"
#include "engine_interfaces/ui/Sprite.h"

#include <memory>
#include <string_view>

namespace engine {

class Material;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
enum class FillOrigin { Left, Right, Bottom, Top, BottomLeft, TopLeft, TopRight, BottomRight };

class Image final : public Graphic {
public:
    /// The sprite drawn, or null (the image then draws a plain rectangle of its colour).
    const std::shared_ptr<const Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { _sprite = std::move(sprite); }
    /// Loads the sprite at resource `path` (Sprite::Load) into the image; when it is missing
    /// the image is left without a sprite and false is returned.
    bool LoadSprite(std::string_view path);
    /// Sizes the rectangle to the sprite's own pixel size; nothing without a sprite or a
    /// rectangle.
    void SetNativeSize();

    /// The material drawn with, or null for the plain one.
    const std::shared_ptr<Material>& GetMaterial() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }

    ImageType Type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    FillMethod GetFillMethod() const { return _fillMethod; }
    /// Keeps the origin when it suits the new method, else takes the method's first origin.
    void SetFillMethod(FillMethod method);
    FillOrigin GetFillOrigin() const { return _fillOrigin; }
    /// False (logged, origin unchanged) when `origin` does not suit the fill method.
    bool SetFillOrigin(FillOrigin origin);
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
    /// Part of the image drawn when filled, 0..1 (values outside are clamped, NaN is 0).
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    /// True when `origin` is one of `method`'s origins.
    static bool OriginSuits(FillMethod method, FillOrigin origin);

    void Load(const nlohmann::json& properties) override;

private:
    static FillOrigin DefaultOrigin(FillMethod method);
    void _loadFill(const nlohmann::json& fill);

    std::shared_ptr<const Sprite> _sprite;
    std::shared_ptr<Material> _material;
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Radial360;
    FillOrigin _fillOrigin = FillOrigin::Top;
    bool _fillClockwise = true;
    float _fillAmount = 1;
};

}  // namespace engine
