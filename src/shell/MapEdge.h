#pragma once
// The battle camera's slide limits for one battle, in world units: a slide keeps the camera's x
// within [Left, Right] and its z within [Bottom, Top]. Made from the stage at the start of a
// battle; pinches widen and narrow it.

class MapEdge {
public:
    MapEdge() = default;
    MapEdge(float top, float left, float bottom, float right)
        : Top(top), Left(left), Bottom(bottom), Right(right) {}

    float Top = 0;
    float Left = 0;
    float Bottom = 0;
    float Right = 0;
};
