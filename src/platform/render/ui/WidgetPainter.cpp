/*
 * Walks a canvas's object tree and turns its images and texts into textured, tinted polygons for
 * the shared batch. Both kinds of widget work in their local rectangle first and are carried to
 * the screen by their world matrix as the last step. Images take their shape from the fill
 * settings and their texture from the sprite cache or the atlas's white block; texts are laid out
 * at the pixel size they will be rasterised at and then scaled back. The order of calls into the
 * batch is the drawing order, so the walk must not be rearranged.
 */
#include "platform/render/ui/WidgetPainter.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Material.h"
#include "engine_interfaces/Transform.h"
#include "engine_interfaces/ui/Button.h"
#include "engine_interfaces/ui/Canvas.h"
#include "engine_interfaces/ui/Image.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "engine_interfaces/ui/MaterialLibrary.h"
#include "engine_interfaces/ui/Text.h"
#include "platform/render/ui/FillGeometry.h"
#include "platform/render/ui/GlyphAtlas.h"
#include "platform/render/ui/SpriteTextures.h"
#include "platform/render/ui/TextLayout.h"

#include <cmath>

namespace engine {
namespace {

// Below this an axis of the placement counts as unrotated (its glyphs are snapped to pixels).
constexpr float kAxisTolerance = 1e-4f;

// The unit square in shares of the widget's rectangle, y upwards, from the bottom-left corner
// anticlockwise. It stands in for the fill polygons of an image that is not of the filled type.
const std::vector<FillPolygon>& WholeImage() {
    static const std::vector<FillPolygon> whole{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    return whole;
}

Vector2 ToScreen(const glm::mat4& toScreen, const Vector2& local) {
    return Vector2(toScreen * Vector4(local, 0, 1));
}

bool IsGrey(const Image& image) {
    const std::shared_ptr<Material>& material = image.GetMaterial();
    return material && material->Name() == MaterialLibrary::kImageGrey;
}

// The weights must match those in the fragment shader's grey branch, or a plain grey rectangle and
// a grey sprite of the same colour would differ.
float Luminance(const Vector4& color) {
    return glm::dot(Vector3(color), Vector3(0.299f, 0.587f, 0.114f));
}

/// The image's colour with its material's tint and, on a button that takes no presses, the
/// disabled dimming.
Vector4 ImageTint(const Image& image) {
    Vector4 tint = image.GetColor();
    if (const std::shared_ptr<Material>& material = image.GetMaterial()) {
        tint *= material->GetColor();
    }
    // The button is looked up on the image's own object only, so images on child objects of a
    // disabled button keep their full tint.
    const Button* button = image.Owner().GetComponent<Button>();
    if (button && !button->Interactable()) {
        tint *= WidgetPainter::kDisabledTint;
    }
    return tint;
}

/// What an image samples: its sprite's texture, or the atlas's white block.
struct ImageSurface {
    uint32_t texture;
    UiShading shading;
    Vector2 uvTopLeft;
    Vector2 uvBottomRight;
};

// glm matrices are indexed by column, so these are the y part of the local x axis and the x part
// of the local y axis. Both are near zero when the widget is unrotated; a flip only changes signs
// on the diagonal and still counts as aligned.
bool IsAxisAligned(const glm::mat4& toScreen) {
    return std::abs(toScreen[0][1]) < kAxisTolerance && std::abs(toScreen[1][0]) < kAxisTolerance;
}

}  // namespace

void WidgetPainter::PaintCanvas(const Canvas& canvas) {
    _paintTree(canvas.Owner(), canvas.Owner());
}

void WidgetPainter::_paintTree(const GameObject& object, const GameObject& canvasObject) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    // Compared by address so that the starting object, which holds a Canvas itself, is not skipped
    // as a nested one.
    if (&object != &canvasObject && object.GetComponent<Canvas>()) {
        return;
    }
    if (const Image* image = object.GetComponent<Image>(); image && image->Enabled()) {
        _batch.BeginGroup();
        _paintImage(*image);
    }
    if (const Text* text = object.GetComponent<Text>(); text && text->Enabled()) {
        _batch.BeginGroup();
        _paintText(*text);
    }
    for (const auto& child : object.Children()) {
        _paintTree(*child, canvasObject);
    }
}

void WidgetPainter::_paintImage(const Image& image) {
    const LayoutRect* rect = image.GetLayoutRect();
    if (!rect) {
        return;
    }
    Vector4 tint = ImageTint(image);
    if (tint.a <= 0) {
        return;
    }
    const bool grey = IsGrey(image);
    // Texture 0 stands for having nothing to sample, whether the image has no sprite or the cache
    // returned 0 for it; both end up as a plain rectangle below.
    const uint32_t spriteTexture = image.GetSprite() ? _sprites.TextureOf(*image.GetSprite()) : 0;
    ImageSurface surface{spriteTexture, grey ? UiShading::Grey : UiShading::Color, {0, 0}, {1, 1}};
    if (spriteTexture == 0) {
        // A plain rectangle of its colour; the grey material greys that colour.
        surface = {_atlas.WhiteTexture(), UiShading::Coverage, _atlas.WhiteUv(), _atlas.WhiteUv()};
        // Coverage shading has no grey step, so the grey has to go into the tint here. Alpha is
        // kept.
        if (grey) {
            tint = Vector4(Vector3(Luminance(tint)), tint.a);
        }
    }
    const Rect local = rect->LocalRect();
    const glm::mat4& toScreen = image.GetTransform().WorldMatrix();
    // Held in a local so that the reference taken next stays valid through the loop. WholeImage()
    // returns a static, so that branch needs no copy.
    const std::vector<FillPolygon> filled =
        image.Type() == ImageType::Filled
            ? FillPolygons(image.GetFillMethod(), image.GetFillOrigin(), image.FillClockwise(), image.FillAmount())
            : std::vector<FillPolygon>{};
    const std::vector<FillPolygon>& polygons = image.Type() == ImageType::Filled ? filled : WholeImage();
    bool painted = false;
    std::vector<UiCorner> corners;
    for (const FillPolygon& polygon : polygons) {
        corners.clear();
        for (const Vector2& point : polygon) {
            const Vector2 uvShare{point.x, 1 - point.y};  // textures start at their top row
            corners.push_back({ToScreen(toScreen, local.min + point * local.Size()),
                               glm::mix(surface.uvTopLeft, surface.uvBottomRight, uvShare)});
        }
        // A fill can consist of several polygons or of none, so the widget is counted once after
        // the loop, and only if the batch accepted at least one.
        painted |= _batch.AddPolygon(surface.texture, surface.shading, tint, corners);
    }
    _widgets += painted ? 1 : 0;
}

void WidgetPainter::_paintText(const Text& text) {
    const LayoutRect* rect = text.GetLayoutRect();
    // Written as !(size > 0) so that NaN is refused along with zero and negative sizes; the size
    // is a divisor further down.
    if (!rect || !(text.FontSize() > 0) || !std::isfinite(text.FontSize()) || text.Runs().empty()) {
        return;
    }
    const Rect local = rect->LocalRect();
    const glm::mat4& toScreen = text.GetTransform().WorldMatrix();
    // The length of the local y axis on screen, which is the vertical scale whatever the rotation.
    const float pixelsPerUnit = glm::length(Vector2(toScreen[1]));
    if (!(pixelsPerUnit > 0)) {
        return;
    }
    // A font size of 20 at a scale of 1.5 is rasterised at 30 pixels, giving a layout scale of
    // 1.5. The layout scale is taken from the rounded and clamped size, so dividing by it later
    // restores the widget's units even when clamping changed the size.
    const int pixelSize = FontFace::ClampPixelSize(static_cast<int>(std::lround(text.FontSize() * pixelsPerUnit)));
    // Laid out in the pixels of the size rasterised, then scaled back into the widget's units.
    const float layoutScale = static_cast<float>(pixelSize) / text.FontSize();
    GlyphAtlas::Metrics metrics = _atlas.MetricsAt(pixelSize);
    const TextBox box{local.min * layoutScale, local.max * layoutScale, text.Alignment()};
    const bool snap = IsAxisAligned(toScreen);
    bool painted = false;
    for (const PlacedGlyph& placed : LayOutText(text.Runs(), box, metrics)) {
        const AtlasGlyph& glyph = _atlas.Glyph(placed.codepoint, pixelSize);
        const Vector4 color = text.ColorOf(text.Runs()[placed.run]);
        if (glyph.texture == 0 || color.a <= 0) {
            continue;
        }
        const Vector2 topLeft = placed.pen + Vector2(glyph.left, glyph.top);
        const Vector2 size(glyph.width, glyph.height);
        // Bottom-left, bottom-right, top-right, top-left. The v coordinate runs the other way from
        // y, so the bottom corners take uvMax.y.
        UiCorner corners[4] = {
            {ToScreen(toScreen, (topLeft - Vector2(0, size.y)) / layoutScale), {glyph.uvMin.x, glyph.uvMax.y}},
            {ToScreen(toScreen, (topLeft + Vector2(size.x, -size.y)) / layoutScale), glyph.uvMax},
            {ToScreen(toScreen, (topLeft + Vector2(size.x, 0)) / layoutScale), {glyph.uvMax.x, glyph.uvMin.y}},
            {ToScreen(toScreen, topLeft / layoutScale), glyph.uvMin},
        };
        // One shift, measured at the top-left corner, moves all four corners, so the glyph keeps
        // its size: a corner at (10.3, 20.6) moves the whole quad by (-0.3, +0.4).
        if (snap) {
            // Whole-pixel glyphs stay sharp: texels land on pixels instead of between them.
            const Vector2 shift = glm::round(corners[3].position) - corners[3].position;
            for (UiCorner& corner : corners) {
                corner.position += shift;
            }
        }
        painted |= _batch.AddQuad(glyph.texture, UiShading::Coverage, color, corners);
    }
    _widgets += painted ? 1 : 0;
}

}  // namespace engine
