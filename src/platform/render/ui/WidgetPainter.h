#pragma once
// Turns the widgets of a canvas into screen-space polygons in a QuadBatch, in drawing order:
// depth first from the canvas, an object's Image before its Text, a parent before its
// children, later siblings over earlier ones. Objects inactive in the hierarchy are skipped
// with their subtrees; disabled widgets and widgets without a LayoutRect draw nothing. A canvas
// nested under another is skipped here: it is drawn as a canvas of its own.
//
// Every polygon is mapped through the widget's world placement (which a canvas makes its screen
// placement), so flipped or rotated widgets are drawn flipped or rotated.

#include "platform/render/ui/QuadBatch.h"

namespace engine {

class Canvas;
class GameObject;
class GlyphAtlas;
class Image;
class SpriteTextures;
class Text;

class WidgetPainter {
public:
    /// The dimming of an image on a button that is not interactable (multiplied into its tint).
    static constexpr Vector4 kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    WidgetPainter(GlyphAtlas& atlas, SpriteTextures& sprites, QuadBatch& batch)
        : _atlas(atlas), _sprites(sprites), _batch(batch) {}

    /// Adds the polygons of `canvas`'s widget tree to the batch.
    void PaintCanvas(const Canvas& canvas);
    /// Images and texts that added polygons since construction.
    int WidgetsPainted() const { return _widgets; }

private:
    void _paintTree(const GameObject& object, const GameObject& canvasObject);
    void _paintImage(const Image& image);
    void _paintText(const Text& text);

    GlyphAtlas& _atlas;
    SpriteTextures& _sprites;
    QuadBatch& _batch;
    int _widgets = 0;
};

}  // namespace engine
