#pragma once
// Lets a warning through at most once per interval of a clock the caller reads (seconds), so
// that a base under steady fire warns the player every few seconds rather than every shot.

class AlertThrottle {
public:
    /// [s] shortest time between two warnings let through.
    explicit AlertThrottle(double interval) : _interval(interval) {}

    /// True when no warning went through yet, or `now` is at least the interval after the last
    /// one; the interval then runs from `now`.
    bool Allow(double now) {
        if (_passed && now - _last < _interval) {
            return false;
        }
        _passed = true;
        _last = now;
        return true;
    }
    /// Forgets the last warning (a new battle).
    void Reset() { _passed = false; }

private:
    double _interval;
    double _last = 0;
    bool _passed = false;
};
