#pragma once
// The shown canvases of some scenes, found without walking their object trees: touches are hit
// tested many times a frame, and the trees hold every unit of the battle with its parts.
//
// Every Canvas is listed from its construction to its destruction, and those two are the only
// events that change the list. Whether a listed canvas is shown, and where it comes in the
// order, is read from the canvas and its object at each call (its enabled flag, its object's
// activity, Canvas::Order, the scene and place of its root), so nothing here can go stale.

#include <vector>

namespace engine {

class Canvas;
class Scene;

/// Lists a canvas being made / takes a canvas being destroyed off the list (Canvas does both).
void ListCanvas(Canvas& canvas);
void UnlistCanvas(const Canvas& canvas);

/// The enabled canvases on objects active in the hierarchy under the roots of `scenes`, by
/// Canvas::Order; equal orders come as a depth-first walk of the scenes in the order given meets
/// them (roots in order, an object's components in order before its children). A scene named
/// twice yields its canvases twice.
std::vector<Canvas*> ShownCanvases(const std::vector<const Scene*>& scenes);

}  // namespace engine
