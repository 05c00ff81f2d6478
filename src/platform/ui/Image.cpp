/*
 * Holds what a picture widget shows: its sprite, its material and, for a filled image, how much of
 * it appears and from which side. The fill origin has to suit the fill method, so SetFillMethod
 * replaces an origin that no longer fits while SetFillOrigin refuses one. Load reads the JSON and
 * passes the fill settings through these same setters, which keeps the rule for loaded data too.
 */
#include "engine_interfaces/ui/Image.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "engine_interfaces/ui/MaterialLibrary.h"
#include "platform/ui/WidgetJson.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool Image::LoadSprite(std::string_view path) {
    // A failed load also replaces the sprite held before, leaving the image with none.
    _sprite = Sprite::Load(path);
    return _sprite != nullptr;
}

void Image::SetNativeSize() {
    if (LayoutRect* rect = GetLayoutRect(); rect && _sprite) {
        rect->SetSize(_sprite->Size());
    }
}

void Image::SetFillMethod(FillMethod method) {
    _fillMethod = method;
    // An origin that suits both methods survives the change: Left stays when going from Horizontal
    // to Radial360, but becomes BottomLeft for Radial90.
    if (!OriginSuits(method, _fillOrigin)) {
        _fillOrigin = DefaultOrigin(method);
    }
}

bool Image::SetFillOrigin(FillOrigin origin) {
    if (!OriginSuits(_fillMethod, origin)) {
        Log::Error("Image \"" + Owner().Name() + "\": fill origin does not suit its fill method");
        return false;
    }
    _fillOrigin = origin;
    return true;
}

void Image::SetFillAmount(float amount) {
    // NaN is caught first because it compares false with both bounds, so clamp would let it
    // through.
    _fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

bool Image::OriginSuits(FillMethod method, FillOrigin origin) {
    switch (method) {
        case FillMethod::Horizontal:
            return origin == FillOrigin::Left || origin == FillOrigin::Right;
        case FillMethod::Vertical:
            return origin == FillOrigin::Bottom || origin == FillOrigin::Top;
        case FillMethod::Radial90:
            return origin == FillOrigin::BottomLeft || origin == FillOrigin::TopLeft ||
                   origin == FillOrigin::TopRight || origin == FillOrigin::BottomRight;
        case FillMethod::Radial180:
        case FillMethod::Radial360:
            // Half and full circles start from the middle of a side; only the quarter circle
            // starts from a corner.
            return origin == FillOrigin::Bottom || origin == FillOrigin::Left || origin == FillOrigin::Top ||
                   origin == FillOrigin::Right;
    }
    return false;
}

FillOrigin Image::DefaultOrigin(FillMethod method) {
    switch (method) {
        case FillMethod::Horizontal:
            return FillOrigin::Left;
        case FillMethod::Radial90:
            return FillOrigin::BottomLeft;
        // These three all accept Bottom, so they share the default after the switch.
        case FillMethod::Vertical:
        case FillMethod::Radial180:
        case FillMethod::Radial360:
            break;
    }
    return FillOrigin::Bottom;
}

void Image::Load(const nlohmann::json& properties) {
    LoadColor(properties, "Image");
    const WidgetJson json(properties, "Image", *this);
    std::string text;
    if (json.Read("sprite", text)) {
        LoadSprite(text);
    }
    if (json.Read("material", text)) {
        _material = MaterialLibrary::Named(text);
    }
    if (json.Has("fill")) {
        _loadFill(json.At("fill"));
    }
}

void Image::_loadFill(const nlohmann::json& fill) {
    const WidgetJson json(fill, "Image fill", *this);
    if (!fill.is_object()) {
        json.Error("fill", "must be an object with method, origin, clockwise and amount");
        return;
    }
    // The presence of a "fill" object is enough to make the image a filled one, even when the
    // object is empty.
    _type = ImageType::Filled;
    FillMethod method = _fillMethod;
    json.ReadName("method",
                  {{"horizontal", FillMethod::Horizontal},
                   {"vertical", FillMethod::Vertical},
                   {"radial90", FillMethod::Radial90},
                   {"radial180", FillMethod::Radial180},
                   {"radial360", FillMethod::Radial360}},
                  method);
    // The method goes first because the origin is judged against it. For "radial90" with
    // "top-right" on an image filled vertically, the reverse order would refuse the corner and
    // then fall back to BottomLeft.
    SetFillMethod(method);
    // Read after SetFillMethod, which may just have replaced the origin.
    FillOrigin origin = _fillOrigin;
    if (json.ReadName("origin",
                      {{"left", FillOrigin::Left},
                       {"right", FillOrigin::Right},
                       {"bottom", FillOrigin::Bottom},
                       {"top", FillOrigin::Top},
                       {"bottom-left", FillOrigin::BottomLeft},
                       {"top-left", FillOrigin::TopLeft},
                       {"top-right", FillOrigin::TopRight},
                       {"bottom-right", FillOrigin::BottomRight}},
                      origin)) {
        SetFillOrigin(origin);
    }
    json.Read("clockwise", _fillClockwise);
    // Goes through a local so that the field only receives a clamped amount.
    float amount = _fillAmount;
    if (json.Read("amount", amount)) {
        SetFillAmount(amount);
    }
}

}  // namespace engine
