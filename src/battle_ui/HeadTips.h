#pragma once
// The small screen-space widget over a unit: a hit-point bar with a coloured handle, its stars,
// a progress bar (a defence building under construction, a fort being taken), a bouncing
// upgrade arrow while the unit is upgraded and a bouncing shield while it takes no damage.
// The HUD clones one per unit from its template, places it over the unit and feeds it every
// fixed step.
//
// Children of the tip's object, found when it wakes: "Bar" (ScrollBar) with its handle image
// "Bar/Sliding Area/Handle" (Hander), "ProgressBar" (ScrollBar), "Flag", "IgnoreDamage",
// "Update" (Images) and "Stars/Star0", "Stars/Star1", ... (Images, in order).

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Tween.h"
#include "engine_interfaces/UI.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HeadTips : public engine::Component {
public:
    engine::ScrollBar* Bar = nullptr;          ///< hit points: size = fraction of full
    engine::ScrollBar* ProgressBar = nullptr;  ///< building or capture progress
    engine::Image* Hander = nullptr;           ///< Bar's handle; its sprite shows the level
    engine::Image* Flag = nullptr;
    engine::Image* IgnoreDamage = nullptr;  ///< shield icon
    engine::Image* Update = nullptr;        ///< upgrade arrow
    std::vector<engine::Image*> Stars;

    /// Shows the first `count` star images with `starSprite` (count at most Stars.size()), each
    /// in the sprite's native size. The stars are the tip's own: a call that repeats the last
    /// one finds them as it left them and changes nothing.
    void SetStarInfo(const std::shared_ptr<const engine::Sprite>& starSprite, int count);
    /// [reference units] width of Bar and ProgressBar; heights stay. Their widths are the
    /// tip's own: a call with the last width changes nothing.
    void SetWidth(float width);
    /// Shows the bar at current / max, with the handle Little (≤ 0.3), Quarter (≤ 0.6) or Half
    /// (the HUD's sprites). A max of 0 or less shows an empty bar.
    void SetValue(int current, int max);
    /// Hides the flag; for a non-empty name loads "Prefabs/Running/UI/" + name into it.
    void SetFlag(const std::string& flagName);
    /// Shows (bouncing) or hides the upgrade arrow; the bounce is made once and kept.
    void ShowUpdate(bool show);
    /// The same for the shield.
    void ShowIgnoreDamage(bool show);
    /// Negative: hides the progress bar. 0 or more: sets its size when shown, else only shows
    /// it (the size follows on the next call).
    void ShowProducePregress(float progress);

    void Awake() override;

private:
    void _findWidgets();
    void _lookUpRects();
    /// Shows `icon` bouncing between local y 62 and 50, making `sequence` on first use.
    void _showBouncing(engine::Image* icon, std::optional<engine::Sequence>& sequence, const char* logLine);

    engine::LayoutRect* _progressBarRect = nullptr;
    engine::LayoutRect* _barRect = nullptr;
    engine::LayoutRect* _thisRect = nullptr;
    std::optional<engine::Sequence> _updateSequence;
    std::optional<engine::Sequence> _ignoreDamageSequence;
    std::string _flagName;  ///< flag sprite shown last, so a step repeats no lookup
    /// The stars as the last SetStarInfo left them (sprite, number shown; -1 before the first).
    const engine::Sprite* _starSprite = nullptr;
    int _starsShown = -1;
    float _width = std::numeric_limits<float>::quiet_NaN();  ///< the last SetWidth (none yet: NaN)
};
