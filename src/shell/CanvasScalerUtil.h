#pragma once
// The phone/tablet rule: screens wider than 0.69 of their height use the tablet pictures.

class CanvasScalerUtil {
public:
    /// True on a tablet: screen width / screen height > 0.69.
    static bool IsPad();
    /// The rule itself, for a given screen size in pixels.
    static bool IsPadScreen(int width, int height);
};
