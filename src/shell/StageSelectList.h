#pragma once
// The stage list of the stage selection: one tile per normal stage, in list order, in rows of
// four that slide sideways when there are more than three columns. Cleared stages carry a
// check mark, the next stage is lit, later ones are locked. Tapping an open tile chooses it
// for the battle ("开始战斗" starts it: a cleared one is a replay) and shows its chapter, name,
// description and reward below the list; a locked tile says which stage opens it.
//
// It refreshes each time the stage selection shows, choosing the next stage again. The
// player's progress comes from PlayerData, the stages from InfoManager.
//
// Children of the component's object (the stage selection panel): "StageList" (ScrollView)
// with "StageList/Content" (GridLayout), the inactive tile template "StageTile" (LayoutRect,
// Image, Button; children "Number", "Name" (Texts), "Mark", "Frame" (Images)), the detail card
// "StageDetail" ("Chapter", "Title", "Desc", "Reward", "Status": Texts), and "Progress",
// "Coins" (Texts).

#include "engine_interfaces/Component.h"
#include "engine_interfaces/UI.h"

#include <vector>

class StageSelectList : public engine::Component {
public:
    /// Rows of tiles; the columns follow from the number of stages.
    static constexpr int kRows = 4;
    /// [reference units] the tiles' height stays within these whatever the screen's height.
    static constexpr float kLowestTile = 120;
    static constexpr float kHighestTile = 220;

    /// Rebuilds the tiles when the stage list changed, draws every tile's state and chooses
    /// the next stage.
    void Refresh();
    /// Chooses open stage `index` for the battle and shows it; a locked one is refused with a
    /// tip. False when refused or out of the list.
    bool Select(int index);
    /// The stage chosen, as a place in the normal stage list (-1 when there is none).
    int Selected() const { return _selected; }
    /// The tile of stage `index`, or null.
    engine::GameObject* Tile(int index) const;

    void Awake() override;
    void OnEnable() override;

private:
    void _findWidgets();
    void _buildTiles(int count);
    void _sizeGrid(int count);
    void _drawTile(int index);
    void _showDetail(int index);
    void _scrollTo(int index);

    engine::ScrollView* _view = nullptr;
    engine::GridLayout* _grid = nullptr;
    engine::GameObject* _tileTemplate = nullptr;
    engine::Text* _chapter = nullptr;
    engine::Text* _title = nullptr;
    engine::Text* _desc = nullptr;
    engine::Text* _reward = nullptr;
    engine::Text* _status = nullptr;
    engine::Text* _progress = nullptr;
    engine::Text* _coins = nullptr;
    std::vector<engine::GameObject*> _tiles;  ///< children of the grid, one per stage
    int _selected = -1;
    int _columns = 1;  ///< of the grid, as last sized
};
