/*
 * Builds a grid of stage tiles, draws their state and keeps the player's choice. Refresh drives
 * it: tiles are rebuilt if their number no longer fits, the grid is sized, and Select picks the
 * stage to start on. A tap on a tile ends in the same Select, which asks PlayerData to accept the
 * stage and then redraws the tiles, fills the detail card and scrolls. The sizing has to come
 * before the selection, because scrolling reads the column count and cell size it leaves behind.
 */
#include "shell/StageSelectList.h"

#include "engine_interfaces/Templates.h"
#include "game_flow/AssetPaths.h"
#include "game_flow/PlayerData.h"
#include "shell/AudioController.h"
#include "shell/StageTexts.h"
#include "shell/UIController.h"
#include "shell/WidgetLookup.h"
#include "tables/InfoManager.h"
#include "tables/StageInfo.h"

#include <algorithm>

namespace {

constexpr const char* kOwner = "StageSelectList";

const engine::Vector4 kGold{0.95f, 0.79f, 0.30f, 1};
const engine::Vector4 kLight{0.93f, 0.95f, 0.90f, 1};
const engine::Vector4 kDim{0.48f, 0.52f, 0.56f, 1};
const engine::Vector4 kGreen{0.45f, 0.82f, 0.47f, 1};

enum class TileState { Cleared, Next, Locked };

void Write(engine::Text* text, const std::string& value, const engine::Vector4& colour = kLight) {
    WriteText(text, value);
    if (text) {
        text->SetColor(colour);
    }
}

template <class T>
T* Part(const engine::GameObject& tile, const char* name) {
    const engine::GameObject* part = tile.FindByPath(name);
    return part ? part->GetComponent<T>() : nullptr;
}

// Reads InfoManager::One without a test, so it must be set by then; Refresh returns early when it
// is not. An index outside the list, such as -1 or one past the end, gives null, which callers
// take as no such stage.
const StageInfo* StageAt(int index) {
    const auto& stages = InfoManager::One->NormalStageList;
    return index >= 0 && index < static_cast<int>(stages.size()) ? stages[static_cast<size_t>(index)]
                                                                 : nullptr;
}

TileState StateOf(int index) {
    const PlayerData& player = *PlayerData::One;
    // Tested before the cleared count, so the current stage reads as Next even when it is already
    // won. With 5 cleared and current index 5, index 4 is Cleared, 5 is Next and 6 is Locked.
    if (index == player.GetCurrentStageIndex()) {
        return TileState::Next;
    }
    return index < player.GetClearedStageCount() ? TileState::Cleared : TileState::Locked;
}

}  // namespace

void StageSelectList::Awake() {
    _findWidgets();
}

void StageSelectList::_findWidgets() {
    const engine::GameObject& root = Owner();
    _view = FindWidget<engine::ScrollView>(root, "StageList", kOwner);
    _grid = FindWidget<engine::GridLayout>(root, "StageList/Content", kOwner);
    _tileTemplate = FindWidgetObject(root, "StageTile", kOwner);
    _chapter = FindWidget<engine::Text>(root, "StageDetail/Chapter", kOwner);
    _title = FindWidget<engine::Text>(root, "StageDetail/Title", kOwner);
    _desc = FindWidget<engine::Text>(root, "StageDetail/Desc", kOwner);
    _reward = FindWidget<engine::Text>(root, "StageDetail/Reward", kOwner);
    _status = FindWidget<engine::Text>(root, "StageDetail/Status", kOwner);
    _progress = FindWidget<engine::Text>(root, "Progress", kOwner);
    _coins = FindWidget<engine::Text>(root, "Coins", kOwner);
}

void StageSelectList::OnEnable() {
    Refresh();
}

void StageSelectList::Refresh() {
    if (!PlayerData::One || !InfoManager::One) {
        return;
    }
    const int count = static_cast<int>(InfoManager::One->NormalStageList.size());
    // What a tile shows is written by _drawTile, so the tiles are replaced just when their count
    // differs. A clone that failed leaves the count short, and the next Refresh builds again.
    if (static_cast<int>(_tiles.size()) != count) {
        _buildTiles(count);
    }
    _sizeGrid(count);
    Write(_progress, StageTexts::Progress(PlayerData::One->GetClearedStageCount(), count));
    Write(_coins, std::to_string(PlayerData::One->GetCoins()), kGold);
    // A stored index outside the list is played as the first stage (the battle loader's rule).
    const int next = PlayerData::One->GetCurrentStageIndex();
    // Reset first, so a refused choice below leaves no stage selected. On an empty list Select(0)
    // finds no stage and the detail card gets its empty wording.
    _selected = -1;
    if (!Select(next >= 0 && next < count ? next : 0)) {
        _showDetail(-1);
    }
}

void StageSelectList::_buildTiles(int count) {
    for (engine::GameObject* tile : _tiles) {
        engine::GameObject::Destroy(tile);
    }
    _tiles.clear();
    if (!_tileTemplate || !_grid) {
        return;
    }
    for (int index = 0; index < count; ++index) {
        engine::GameObject* tile = engine::Templates::Clone(*_tileTemplate, &_grid->Owner());
        if (!tile) {
            continue;
        }
        tile->SetActive(true);
        if (auto* button = tile->GetComponent<engine::Button>()) {
            button->AddListener([this, index] {
                if (AudioController::One) {
                    AudioController::One->PlayButton();
                }
                Select(index);
            });
        }
        _tiles.push_back(tile);
    }
    engine::LayoutRect::InvalidateAll();
}

void StageSelectList::_sizeGrid(int count) {
    const auto* viewRect = _view ? _view->Owner().GetComponent<engine::LayoutRect>() : nullptr;
    auto* contentRect = _grid ? _grid->Owner().GetComponent<engine::LayoutRect>() : nullptr;
    if (!viewRect || !contentRect) {
        return;
    }
    const engine::Vector2 view = viewRect->Size();
    const engine::Vector2 spacing = _grid->Spacing();
    // Four rows have three gaps: a view 760 high with spacing 20 gives (760 - 60) / 4 = 175. A
    // height of 500 would give 110 and is raised to 120; one of 1000 would give 235 and is cut to
    // 220.
    const float height = std::clamp((view.y - spacing.y * (kRows - 1)) / kRows, kLowestTile, kHighestTile);
    _grid->SetCellSize({_grid->CellSize().x, height});
    // Rounds up: 12 stages give 15 / 4 = 3 columns, 13 give 4. The minimum of 1 covers an empty
    // list and keeps the remainder in _scrollTo from dividing by zero.
    _columns = std::max(1, (count + kRows - 1) / kRows);
    contentRect->SetSize({_grid->CellSize().x * _columns + spacing.x * (_columns - 1), view.y});
}

engine::GameObject* StageSelectList::Tile(int index) const {
    return index >= 0 && index < static_cast<int>(_tiles.size()) ? _tiles[static_cast<size_t>(index)]
                                                                 : nullptr;
}

void StageSelectList::_drawTile(int index) {
    engine::GameObject* tile = Tile(index);
    const StageInfo* stage = StageAt(index);
    if (!tile || !stage) {
        return;
    }
    const TileState state = StateOf(index);
    // Kept apart from state, because a stage that is both won and current reads as Next there and
    // would lose its check mark.
    const bool cleared = index < PlayerData::One->GetClearedStageCount();
    if (auto* back = tile->GetComponent<engine::Image>()) {
        const std::string& sprite = state == TileState::Next     ? AssetPaths::StageTileNext
                                    : state == TileState::Locked ? AssetPaths::StageTileLocked
                                                                 : AssetPaths::StageTile;
        back->LoadSprite(AssetPaths::Sprites + sprite);
    }
    Write(Part<engine::Text>(*tile, "Number"), StageTexts::Number(index),
          state == TileState::Next ? kGold : kLight);
    Write(Part<engine::Text>(*tile, "Name"), stage->Name, state == TileState::Locked ? kDim : kLight);
    if (auto* mark = Part<engine::Image>(*tile, "Mark")) {
        ShowWidget(mark, cleared || state == TileState::Locked);
        mark->LoadSprite(AssetPaths::Sprites + (cleared ? AssetPaths::ClearedMark : AssetPaths::LockedMark));
    }
    ShowWidget(Part<engine::Image>(*tile, "Frame"), index == _selected);
}

bool StageSelectList::Select(int index) {
    if (!StageAt(index)) {
        return false;
    }
    // PlayerData decides before anything here changes, so a refused tap leaves the former
    // selection, its frame and the detail card as they were.
    if (!PlayerData::One->ChooseStage(index)) {
        if (UIController::One) {
            // The stage before is the one named: refused index 5, shown as stage 6, asks for stage
            // 5.
            UIController::One->ShowGameTips("通关" + StageTexts::Number(index - 1) + "后解锁");
        }
        return false;
    }
    _selected = index;
    for (int tile = 0; tile < static_cast<int>(_tiles.size()); ++tile) {
        _drawTile(tile);
    }
    _showDetail(index);
    _scrollTo(index);
    return true;
}

void StageSelectList::_showDetail(int index) {
    const StageInfo* stage = StageAt(index);
    if (!stage) {
        Write(_chapter, "");
        Write(_title, "没有可以出战的关卡", kGold);
        Write(_desc, "");
        Write(_reward, "");
        Write(_status, "");
        return;
    }
    Write(_chapter, stage->War, kDim);
    Write(_title, StageTexts::Number(index) + " · " + stage->Name, kGold);
    Write(_desc, stage->Desc);
    Write(_reward, "胜利奖励 " + std::to_string(stage->Bonus));
    if (StateOf(index) == TileState::Next) {
        Write(_status, "下一关", kGold);
    } else {
        Write(_status, "已通关 · 重玩", kGreen);
    }
}

void StageSelectList::_scrollTo(int index) {
    const auto* viewRect = _view ? _view->Owner().GetComponent<engine::LayoutRect>() : nullptr;
    if (!viewRect || !_grid) {
        return;
    }
    // Far enough that the chosen tile's column ends inside the view.
    const float column = _grid->CellSize().x + _grid->Spacing().x;
    // With 12 stages in 3 columns, index 7 lies in column 1; cells 300 wide and spacing 20 put its
    // end at 320 + 300 = 620, so a view 500 wide is offset by 120.
    const float columnEnd = column * static_cast<float>(index % _columns) + _grid->CellSize().x;
    _view->SetOffset(columnEnd - viewRect->Size().x);
}
