/*
 * Drives the battle HUD: counters, the troop list or the selected unit's panel, the upgrade
 * countdown, and bars over units and forts. InAwake finds the widgets and attaches the buttons,
 * BattleStart fills in a new battle's numbers, Heart refreshes what changes by itself, and
 * BattleCleanUp destroys the cloned bars. Clicks are mostly handed to BaseManager. Counter values
 * live in fields here and are written to their texts after a change. Unit bars are matched to
 * units by index, while a fort bar is stored with its fort and holds the clock whose callback
 * completes a capture or loss.
 */
#include "battle_ui/BattleUIController.h"

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/FortEntity.h"
#include "battle_ui/FirstPlayHints.h"
#include "battle_ui/HeadTips.h"
#include "battle_ui/TroopItem.h"
#include "battle_ui/TroopListController.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/StateVisitor.h"
#include "engine_interfaces/Templates.h"
#include "game_flow/AssetPaths.h"
#include "game_flow/GameController.h"
#include "shell/AudioController.h"
#include "shell/CameraController.h"
#include "shell/UIController.h"
#include "shell/WidgetLookup.h"
#include "tables/FortInfo.h"
#include "tables/TroopInfo.h"
#include "units/TroopEntity.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr const char* kOwner = "BattleUIController";
/// [pixels] the placement prompt floats this far above the building's anchor.
const engine::Vector2 kPromptOffset{0, 50};

std::shared_ptr<const engine::Sprite> UiSprite(const std::string& name) {
    return engine::Sprite::Load(AssetPaths::Sprites + name);
}

// Lets the counters be written without a check at the call when a scene lacks the text.
void Write(engine::Text* text, const std::string& value) {
    if (text) {
        text->SetText(value);
    }
}

}  // namespace

void BattleUIController::InAwake() {
    // The widgets come first: _attachButtons skips null buttons, so in the other order no button
    // would get a listener.
    _findWidgets();
    _attachButtons();
}

void BattleUIController::_findWidgets() {
    const engine::GameObject& root = Owner();
    // The widget type is deduced from the field passed in, so a path is looked up as the type its
    // field declares.
    const auto find = [&root]<class T>(const char* path, T*& field) { field = FindWidget<T>(root, path, kOwner); };
    const std::string top = "RunningPanel/NormalTop/";
    const std::string panel = "RunningPanel/TroopPanel/";
    const std::string select = panel + "TroopSelectPanel/";
    find((panel + "TroopPanelButton").c_str(), TroopPanelButton);
    find((top + "Space/CurrentSpaceText").c_str(), CurrentSpaceText);
    find((top + "Space/TotalSpaceText").c_str(), TotalSpaceText);
    find((top + "Resources/CurrentResoucesText").c_str(), CurrentResoucesText);
    find((top + "Enemy/EnemySpaceRemainText").c_str(), EnemySpaceRemainText);
    find("RunningPanel/TroopPanel", TroopPanel);
    TroopListPanel = FindWidgetObject(root, panel + "TroopListPanel", kOwner);
    TroopSelectPanel = FindWidgetObject(root, panel + "TroopSelectPanel", kOwner);
    find((select + "MarchButton").c_str(), MarchButton);
    find((select + "UpdateButton").c_str(), UpdateButton);
    UpdateResourceIcon = FindWidgetObject(root, select + "UpdateButton/UpdateResourceIcon", kOwner);
    find((select + "UpdateButton/UpdateValue").c_str(), UpdateValue);
    find((select + "UpdateButton/UpdateMask").c_str(), UpdateMask);
    find((select + "CancelButton").c_str(), CancelButton);
    find((select + "SkillButton").c_str(), SkillButton);
    find((select + "BaseButton").c_str(), BaseButton);
    find((select + "TroopEntityName").c_str(), TroopEntityName);
    find((select + "TroopEntityExpBar").c_str(), TroopEntityExpBar);
    find((select + "TroopEntityAttackValue").c_str(), TroopEntityAttackValue);
    // Emptied first, so running the search again does not append a second set of stars. The
    // position in the list is the star's number, which the star display relies on.
    TroopEntityStars.clear();
    for (int i = 0; i < TroopEntity::StarMax; ++i) {
        TroopEntityStars.push_back(FindWidgetObject(root, select + "Stars/Star" + std::to_string(i), kOwner));
    }
    find("RunningPanel/PrepareDefenderTips/PrepareDefenderCancal", PrepareDefenderCancal);
    find("RunningPanel/PrepareDefenderTips/PrepareDefenderConfirm", PrepareDefenderConfirm);
    find("RunningPanel/HeadTipsLayer/HeartBarObj", HeartBarObj);
    NormalTop = FindWidgetObject(root, "RunningPanel/NormalTop", kOwner);
    EndlessTop = FindWidgetObject(root, "RunningPanel/EndlessTop", kOwner);
    find("RunningPanel/EndlessTop/EndlessCurrentWave", EndlessCurrentWave);
    find("RunningPanel/EndlessTop/EndlessNextProduce", EndlessNextProduce);
    find("RunningPanel/EndlessTop/Resources/CurrentResoucesText", EndlessResoucesText);
    find("RunningPanel/EndlessTop/Space/CurrentSpaceText", EndlessSpaceText);
    find("RunningPanel/EndlessTop/Space/TotalSpaceText", EndlessTotalSpaceText);
    find((panel + "HomeButton").c_str(), HomeButton);
    TargetHint = FindWidgetObject(root, "RunningPanel/TargetHint", kOwner);
    TroopEntityBoost = FindWidgetObject(root, select + "TroopEntityBoost", kOwner);
    find((select + "TroopEntityBoost/Value").c_str(), TroopEntityBoostValue);

    ItemSelected.clear();
    for (int i = 0; i < AssetPaths::ItemSelectedFrames; ++i) {
        ItemSelected.push_back(UiSprite(AssetPaths::ItemSelectedFrame + std::to_string(i)));
    }
    NormalConfirmSprite = UiSprite(AssetPaths::ConfirmButton);
    DisableConfirmSprite = UiSprite(AssetPaths::ConfirmButtonDisabled);
    Half = UiSprite(AssetPaths::HandleHalf);
    Quarter = UiSprite(AssetPaths::HandleQuarter);
    Little = UiSprite(AssetPaths::HandleLittle);
    // Has to follow the sprite loading above, because the health bar takes its own copies of these
    // three pointers; called earlier, it would keep null sprites.
    _baseHealth.Find(root, Half, Quarter, Little);
    _alarm.Find(root);
}

void BattleUIController::_attachButtons() {
    const auto attach = [this](engine::Button* button, void (BattleUIController::*handler)()) {
        if (button) {
            // The listener holds this controller by plain pointer, so the controller must live as
            // long as its buttons can be clicked. They are looked up under its own object.
            button->AddListener([this, handler] { (this->*handler)(); });
        }
    };
    attach(TroopPanelButton, &BattleUIController::_showTroopPanelClick);
    attach(BaseButton, &BattleUIController::_backTroopListPanelClick);
    attach(CancelButton, &BattleUIController::_troopMoveCancel);
    attach(UpdateButton, &BattleUIController::_updateTroopClick);
    attach(PrepareDefenderCancal, &BattleUIController::_cancalPrepareDefender);
    attach(PrepareDefenderConfirm, &BattleUIController::_confirmPrepareDefender);
    attach(HomeButton, &BattleUIController::_lookAtHomeClick);
}

// ---- counters ----

void BattleUIController::BattleStart(int resourece, int space, int spaceLimit, int rankLimit) {
    _resource = resourece;
    _writeResource();
    _enemySpace = space;
    _writeEnemySpace();
    _troopSpace = 0;
    _writeTroopSpace();
    _spaceLimit = spaceLimit;
    _rankLimit = rankLimit;
    // Both parts of the limit must be set by now, since they are written as one text.
    _writeSpaceLimit();
    _showTroopPanel = true;
    ShowTroopPanel(_showTroopPanel);
    if (BaseManager::One) {
        BaseManager::One->SelectBase();
    }
    ShowPrepareDefenderTips(false);
    // Hiding the prompt leaves this flag as it was, so it is cleared separately; otherwise a
    // placement left open in the last battle could still be confirmed.
    _prepareDenfenderProduce = false;
    ShowWidget(TargetHint, false);
    _alarm.Reset();
    // Marks that there is no earlier reading. The refresh that follows then takes the present hit
    // points as its starting value, and a base weaker than at the end of the last battle raises no
    // alarm.
    _lastBaseHP = -1;
    _refreshBase();
    // Logo stands for a missing game controller. It matches neither branch below, so both tops
    // keep the visibility they had.
    const RunState state = GameController::One ? GameController::One->CurrentState : RunState::Logo;
    if (state == RunState::LoadNormalBattle) {
        ShowWidget(NormalTop, true);
        ShowWidget(EndlessTop, false);
    } else if (state == RunState::LoadEndlessBattle) {
        ShowWidget(EndlessTop, true);
        ShowWidget(NormalTop, false);
    }
}

void BattleUIController::AddResourece(int add) {
    _resource += add;
    _writeResource();
}

void BattleUIController::DecResourece(int dec) {
    // A cost above the shown funds stops at zero: 30 less 50 shows 0, not -20.
    _resource = std::max(0, _resource - dec);
    _writeResource();
}

void BattleUIController::AddTroopSpace(int space) {
    _troopSpace += space;
    _writeTroopSpace();
}

void BattleUIController::DecTroopSpace(int space) {
    _troopSpace -= space;
    _writeTroopSpace();
}

void BattleUIController::DecEnemySpace(int space) {
    _enemySpace = std::max(0, _enemySpace - space);
    _writeEnemySpace();
}

void BattleUIController::AddStageLimit(int add) {
    _spaceLimit += add;
    _writeSpaceLimit();
}

void BattleUIController::SubStageLimit(int sub) {
    _spaceLimit -= sub;
    _writeSpaceLimit();
}

void BattleUIController::SetCurrentWave(int wave) {
    Write(EndlessCurrentWave, "当前第 <color=#0BFE04>" + std::to_string(wave) + "</color> 波");
}

void BattleUIController::SetNextProduce(float time) {
    // Whole seconds, rounded down (a due wave still waiting shows negative); kept in range.
    const double whole = std::isnan(time) ? 0.0 : std::floor(static_cast<double>(time));
    // The clamp comes before the cast, as a double outside the int range has no defined
    // conversion. 3.9 shows 3, -0.5 shows -1, and an infinite time shows INT_MAX.
    Write(EndlessNextProduce, std::to_string(static_cast<int>(std::clamp(whole, double(INT_MIN), double(INT_MAX)))));
}

// The endless top shows the funds and the population too, with texts of its own.

void BattleUIController::_writeResource() {
    // Both tops are written whichever one is visible, so this code does not depend on the battle
    // mode.
    for (engine::Text* text : {CurrentResoucesText, EndlessResoucesText}) {
        Write(text, std::to_string(_resource));
    }
}

void BattleUIController::_writeTroopSpace() {
    for (engine::Text* text : {CurrentSpaceText, EndlessSpaceText}) {
        Write(text, std::to_string(_troopSpace));
    }
}

void BattleUIController::_writeEnemySpace() { Write(EnemySpaceRemainText, std::to_string(_enemySpace)); }

void BattleUIController::_writeSpaceLimit() {
    // A stage limit of 40 and a rank limit of 5 read "40+5" in two colours. Only the first part
    // moves with AddStageLimit and SubStageLimit; the rank part is set at the battle's start.
    const std::string limit = "<color=#52A945>" + std::to_string(_spaceLimit) + "</color><color=#39A0CD>+" +
                              std::to_string(_rankLimit) + "</color>";
    for (engine::Text* text : {TotalSpaceText, EndlessTotalSpaceText}) {
        Write(text, limit);
    }
    engine::Log::Debug("_spaceLimit = " + std::to_string(_spaceLimit));
}

// ---- troop panel and selection ----

void BattleUIController::_showTroopPanelClick() {
    _showTroopPanel = !_showTroopPanel;
    ShowTroopPanel(_showTroopPanel);
}

// Moves the panel and turns the arrow but leaves _showTroopPanel alone. The callers in this class
// set that flag themselves, because the next click and ExpandTroopPanel go by it.
void BattleUIController::ShowTroopPanel(bool show) {
    if (TroopPanel) {
        TroopPanel->SetAnchoredPosition(show ? _showPos : _hidePos);
    }
    if (TroopPanelButton) {
        // The arrow points down while the panel is up, and up while it is down.
        TroopPanelButton->Owner().GetTransform().SetLocalScale({1, show ? 1.0f : -1.0f, 1});
    }
}

void BattleUIController::ExpandTroopPanel() {
    // Goes through the click's toggle, so the flag and the position change together. The check
    // keeps a panel that is already up from being folded away.
    if (!_showTroopPanel) {
        _showTroopPanelClick();
    }
}

float BattleUIController::ShownPanelTop() const {
    if (!TroopPanel) {
        return 0;
    }
    const engine::Canvas* canvas = TroopPanel->GetCanvas();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // Gives the top edge in screen pixels as if the panel were up, even while it is down. The
    // distance still to go is in canvas units and needs the scale: a top now at 50, a panel 200
    // units below its shown place and a scale of 2 give 50 + 200 * 2 = 450.
    return TroopPanel->ScreenRect().max.y + (_showPos.y - TroopPanel->AnchoredPosition().y) * scale;
}

void BattleUIController::_lookAtHomeClick() {
    if (AudioController::One) {
        AudioController::One->PlayButton();
    }
    if (CameraController::One && BaseManager::One) {
        CameraController::One->LookAtHome(BaseManager::One->GetBasePosition());
    }
}

void BattleUIController::_backTroopListPanelClick() { BaseManager::One->SelectBase(); }

void BattleUIController::_troopMoveCancel() { BaseManager::One->CurrentMoveStop(); }

void BattleUIController::SelectBase(TroopEntity* entity) {
    // SelectBase takes the headquarters and SelectEntity takes the other units, so one of them
    // ignores an entity that the other accepts.
    if (!entity || entity->GetID() != TroopEntity::SpecialTroop_Base) {
        return;
    }
    ShowWidget(TroopListPanel, true);
    ShowWidget(TroopSelectPanel, false);
    // The countdown belongs to the unit whose panel was just hidden. Stopping it ends the drawing
    // but does not cancel that unit's upgrade here; ShowTroopUpdate picks it up when the unit is
    // selected again.
    _stopUpdateTick();
}

void BattleUIController::SelectEntity(TroopEntity* entity) {
    if (!entity || entity->GetID() == TroopEntity::SpecialTroop_Base) {
        return;
    }
    // The last unit's countdown must stop before this unit is shown, or it would go on changing
    // the shared mask.
    _stopUpdateTick();
    ShowWidget(TroopListPanel, false);
    // Has to come before the two setters below: they write nothing while the panel is inactive or
    // the unit is not marked as selected.
    ShowWidget(TroopSelectPanel, true);
    Write(TroopEntityName, entity->GetName());
    SetTroopEntityExpValueAndStar(entity);
    SetAttackValue(entity);
    if (!entity->CanUpdate()) {
        _setUpdateButtonGrey(true);
        ShowWidget(UpdateResourceIcon, false);
        ShowWidget(UpdateValue, false);
        ShowWidget(UpdateMask, false);
        return;
    }
    ShowWidget(UpdateResourceIcon, true);
    ShowWidget(UpdateValue, true);
    Write(UpdateValue, std::to_string(entity->GetUpdateCost()));
    _setUpdateButtonGrey(false);
    // Comes last because the unit may be in the middle of an upgrade, and then the mask has to
    // resume at the right amount.
    ShowTroopUpdate(entity);
}

bool BattleUIController::_isShown(TroopEntity* entity) const {
    // Guards the calls that may come for units other than the displayed one, so that they do not
    // overwrite its values. A null entity is refused too, which lets Heart pass the selection on
    // unchecked.
    return entity && TroopSelectPanel && TroopSelectPanel->ActiveSelf() && entity->IsSelect();
}

void BattleUIController::SetAttackValue(TroopEntity* entity) {
    if (!_isShown(entity)) {
        return;
    }
    // The value a shot at the current target would deal (its factor and any boost included), so it
    // changes with the target; the boost marker says when a boost is part of it.
    Write(TroopEntityAttackValue, std::to_string(entity->GetFireDamageValue(2)));
    const float boost = entity->GetAttackAdditionRate();
    ShowWidget(TroopEntityBoost, boost > 0);
    if (boost > 0) {
        // Rounded rather than cut off: a boost of 0.125 is 12.5 percent and reads "+13%".
        Write(TroopEntityBoostValue, "+" + std::to_string(static_cast<int>(std::lround(boost * 100))) + "%");
    }
}

void BattleUIController::SetTroopEntityExpValueAndStar(TroopEntity* entity) {
    if (!_isShown(entity)) {
        return;
    }
    const int needed = entity->GetUpdateExperience();
    // No experience needed means there is no further star. The bar is then drawn full, which also
    // avoids dividing by zero.
    const bool topStar = needed <= 0;
    if (TroopEntityExpBar) {
        // Below the top star, 30 of 120 points fill a quarter of the bar.
        TroopEntityExpBar->SetSize(topStar ? 1.0f
                                           : static_cast<float>(entity->GetCurrentExperience()) /
                                                 static_cast<float>(needed));
    }
    const int shown = topStar ? static_cast<int>(TroopEntityStars.size()) : entity->GetStarCount();
    // The first `shown` stars are lit: a count of 2 shows indices 0 and 1 and hides the rest,
    // including stars left over from the unit shown before.
    for (int i = 0; i < static_cast<int>(TroopEntityStars.size()); ++i) {
        ShowWidget(TroopEntityStars[i], i < shown);
    }
}

// ---- upgrade of the selected unit ----

void BattleUIController::_updateTroopClick() {
    BaseManager& base = *BaseManager::One;
    // A second click during a running upgrade is dropped before the price is looked at.
    if (base.IsUpdating()) {
        return;
    }
    const TroopInfo* next = base.GetUpdateTroopInfo();
    if (!next) {
        return;
    }
    // Only a check; this handler takes no funds itself and leaves the upgrade to StartUpdateTroop.
    if (!base.CheckEnoughResource(next->Cost)) {
        UIController::One->ShowGameTips(BaseManager::NeedMoreResourece);
        return;
    }
    base.StartUpdateTroop();
}

void BattleUIController::ShowTroopUpdate(TroopEntity* entity) {
    // Ends the previous countdown first, so that at most one routine works on the mask, even when
    // the same unit is shown again.
    _stopUpdateTick();
    if (!entity) {
        return;
    }
    if (entity->IsDead()) {
        ShowWidget(UpdateMask, false);
    }
    if (!entity->IsUpdating()) {
        ShowWidget(UpdateMask, false);
        return;
    }
    ShowWidget(UpdateMask, true);
    const float end = entity->GetUpdateEndTime();
    const float now = BattleController::One->GetBattlePass();
    const float training = entity->GetNextInfoTraning();
    // The mask resumes where the battle clock says it should be: an end at 50 s, a clock at 44 s
    // and 10 s of training give 0.6. The test on training keeps the division from running on zero.
    if (end > now && training > 0) {
        // Set before the routine starts, so that a routine finishing straight away can clear the
        // flag without having it set again afterwards.
        _updateTicking = true;
        _updateCoroutine = StartRoutine(_coUpdateTick(entity, (end - now) / training), "_coUpdateTick");
        return;
    }
    // The end has passed, or there is no training time, while the unit still counts as upgrading.
    // This can happen when its countdown was stopped because something else was selected, so the
    // upgrade is completed here without a countdown.
    entity->UpdateSuccess();
    ShowWidget(UpdateMask, false);
    _finishUpdateButton(*entity);
}

engine::Routine BattleUIController::_coUpdateTick(engine::Handle<TroopEntity> entity, float amount) {
    ShowWidget(UpdateMask, true);
    if (UpdateMask) {
        UpdateMask->SetFillAmount(amount);
    }
    // The time per decrease follows from the training time: if Loop were 20, a training of 10 s
    // would lower the mask once every 0.5 s.
    const float step = entity->GetNextInfoTraning() / TroopItem::Loop;  // [s] between decreases
    // Tested again after each wait, since the unit can die or be destroyed in between; the handle
    // then turns null instead of dangling.
    while (entity && !entity->IsDead()) {
        // The first decrease happens before the first wait. The floor at zero also ends the loop
        // when the starting amount is not a whole multiple of Inc.
        amount = std::max(0.0f, amount - TroopItem::Inc);
        if (UpdateMask) {
            UpdateMask->SetFillAmount(amount);
        }
        if (amount <= 0) {
            break;
        }
        co_await engine::WaitSeconds{step};
    }
    ShowWidget(UpdateMask, false);
    // Cleared before UpdateSuccess, so that a call from there back into this HUD does not try to
    // stop the routine it is running in.
    _updateTicking = false;
    // A unit that died or vanished during the countdown gets no upgrade; only the mask is put
    // away.
    if (TroopEntity* unit = entity.Get(); unit && !unit->IsDead()) {
        unit->UpdateSuccess();
        _finishUpdateButton(*unit);
    }
}

void BattleUIController::UpdateImmediate(TroopEntity* entity) {
    if (!_isShown(entity)) {
        return;
    }
    // Ends the display at once and, unlike the countdown's own end, does not call UpdateSuccess.
    // The caller is expected to have upgraded the unit already, because the button is refreshed
    // from its present state.
    _stopUpdateTick();
    if (UpdateMask) {
        UpdateMask->SetFillAmount(0);
    }
    ShowWidget(UpdateMask, false);
    _finishUpdateButton(*entity);
}

void BattleUIController::_finishUpdateButton(TroopEntity& entity) {
    // Asked again after an upgrade because the unit may have a further level. The price shown is
    // then the one for that next level.
    if (entity.CanUpdate()) {
        Write(UpdateValue, std::to_string(entity.GetUpdateCost()));
        _setUpdateButtonGrey(false);
    } else {
        _setUpdateButtonGrey(true);
    }
}

void BattleUIController::_setUpdateButtonGrey(bool grey) {
    engine::Image* image = UpdateButton ? UpdateButton->Owner().GetComponent<engine::Image>() : nullptr;
    if (image) {
        // Passing null takes the grey material off again.
        image->SetMaterial(grey ? UIController::One->ImageGreyMaterial : nullptr);
    }
}

void BattleUIController::_stopUpdateTick() {
    // The flag tells a running routine from one that has ended by itself, so a finished routine is
    // not stopped a second time. The stored handle is dropped in both cases.
    if (_updateTicking) {
        StopRoutine(_updateCoroutine);
        _updateTicking = false;
    }
    _updateCoroutine = {};
}

// ---- defence placement prompt ----

void BattleUIController::_cancalPrepareDefender() { BaseManager::One->CancalDefenderProduce(); }

void BattleUIController::_confirmPrepareDefender() {
    // The button can still be clicked while it shows its disabled face, so the refusal has to be
    // made here.
    if (_prepareDenfenderProduce) {
        BaseManager::One->DefenderProduceStart();
    }
}

void BattleUIController::ShowPrepareDefenderTips(bool show) {
    // The confirm button's parent is the whole prompt, so hiding it takes the cancel button along.
    ShowWidget(PrepareDefenderConfirm ? PrepareDefenderConfirm->Owner().Parent() : nullptr, show);
    if (show) {
        // Opening the prompt allows confirming until SetCanPrepareDefenderProduce says otherwise.
        // Hiding it does not withdraw that.
        _prepareDenfenderProduce = true;
    }
}

void BattleUIController::SetDefenderPrepareTips(const engine::Vector3& worldPos) {
    engine::GameObject* prompt = PrepareDefenderConfirm ? PrepareDefenderConfirm->Owner().Parent() : nullptr;
    if (auto* rect = prompt ? prompt->GetComponent<engine::LayoutRect>() : nullptr) {
        engine::PlaceAtWorldPoint(*rect, worldPos, _worldToScreen(), kPromptOffset);
    }
}

void BattleUIController::SetDefenderPrepareTips(TroopEntity* entity) {
    if (entity) {
        SetDefenderPrepareTips(entity->GetTipsPosition());
    }
}

void BattleUIController::SetCanPrepareDefenderProduce(bool can) {
    engine::Image* face = PrepareDefenderConfirm ? PrepareDefenderConfirm->Owner().GetComponent<engine::Image>() : nullptr;
    if (face) {
        face->SetSprite(can ? NormalConfirmSprite : DisableConfirmSprite);
    }
    // Changed together with the face, so the button's look matches what a click will do. The flag
    // is set even when the button has no image.
    _prepareDenfenderProduce = can;
}

void BattleUIController::SetFortTips() {
    // Built once and shared by the bars of this call. A fort that is already gone is passed over
    // here, and _tickFort removes its entry.
    const engine::WorldToScreenFunction project = _worldToScreen();
    for (auto& [fort, wrap] : _fortEntityTips) {
        HeadTips* bar = wrap.GetHeadTips();
        auto* rect = bar ? bar->Owner().GetComponent<engine::LayoutRect>() : nullptr;
        if (fort && rect) {
            engine::PlaceAtWorldPoint(*rect, fort->GetTipsPosition(), project);
        }
    }
}

engine::WorldToScreenFunction BattleUIController::_worldToScreen() const {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        // Without a main camera the function is empty, and the placing calls receive it like that.
        return {};
    }
    // By pointer, not by handle as ScreenProjection() keeps it: the function serves the call
    // that asked for it (every bar of a step), and objects are destroyed at the end of a frame.
    return [camera](const engine::Vector3& world) { return camera->WorldToScreenPoint(world); };
}

// ---- head bars ----

void BattleUIController::AddEntityTips() {
    if (!HeartBarObj) {
        return;
    }
    engine::GameObject* copy = engine::Templates::Clone(HeartBarObj->Owner(), HeartBarObj->Owner().Parent());
    if (!copy) {
        return;
    }
    // Hidden until Heart pairs it with a unit; shown now, it would sit at the template's place
    // with the template's values.
    copy->SetActive(false);
    _entityHeartBars.push_back(copy->GetComponent<HeadTips>());
}

void BattleUIController::RemoveEntityTips() {
    if (_entityHeartBars.empty()) {
        return;
    }
    // The oldest bar goes, whichever unit was lost. That works because bars are not bound to
    // units: with bars A, B and C, B serves the first unit from the next step on, and its contents
    // are rewritten then.
    if (HeadTips* first = _entityHeartBars.front()) {
        engine::GameObject::Destroy(&first->Owner());
    }
    _entityHeartBars.erase(_entityHeartBars.begin());
}

void BattleUIController::Heart(float deltaTime) {
    if (BattleController::One) {
        const std::vector<TroopEntity*>& troops = BattleController::One->GetAllToops();
        const engine::WorldToScreenFunction project = _worldToScreen();
        // Bars and units match by index; a unit without a bar (none was added) goes without.
        const size_t count = std::min(troops.size(), _entityHeartBars.size());
        for (size_t i = 0; i < count; ++i) {
            if (troops[i] && _entityHeartBars[i]) {
                _refreshBar(*_entityHeartBars[i], *troops[i], project);
            }
        }
    }
    _tickFort(deltaTime);
    // The base's hit points are compared with the last step's here, so damage is noticed without
    // the base having to report it.
    _refreshBase();
    if (BaseManager::One) {
        // The boost of the shown unit starts and ends without telling the HUD.
        SetAttackValue(BaseManager::One->GetSelectedEntity());
        // On a first battle the hint banner says it instead.
        const bool hinted =
            FirstPlayHints::One && FirstPlayHints::One->Shown() == FirstPlayHint::TargetSupport;
        ShowWidget(TargetHint, BaseManager::One->GetPrepareSupportInfo() != nullptr && !hinted);
    }
    if (TroopListController::One) {
        TroopListController::One->ShowAffordability();
    }
}

void BattleUIController::_refreshBase() {
    const BaseManager* base = BaseManager::One;
    if (!base) {
        return;
    }
    const int hp = base->GetCurrentHP();
    _baseHealth.Show(hp, base->GetBaseFullHP());
    // A fall from 500 to 480 warns; staying at 480 or being restored to 500 does not. After a
    // restore, 500 is the new value to compare with, so the next loss counts from there.
    if (_lastBaseHP >= 0 && hp < _lastBaseHP && BattleController::One) {
        _alarm.BaseHit(BattleController::One->GetBattlePass());
    }
    _lastBaseHP = hp;
}

void BattleUIController::_refreshBar(HeadTips& tips, TroopEntity& entity, const engine::WorldToScreenFunction& project) {
    engine::GameObject& bar = tips.Owner();
    // Bars are cloned hidden, so the first refresh with a unit is what brings them up.
    if (!bar.ActiveSelf()) {
        bar.SetActive(true);
    }
    if (auto* rect = bar.GetComponent<engine::LayoutRect>()) {
        engine::PlaceAtWorldPoint(*rect, entity.GetTipsPosition(), project);
    }
    tips.SetStarInfo(_getStarSpriteByName(entity.GetStarImageName()), entity.GetStarCount());
    tips.SetWidth(entity.GetBarWidth());
    // A unit that cannot be aimed at has its hit point bar hidden instead of updated; the rest of
    // its head display stays in use.
    if (!entity.IgnoreAim()) {
        tips.SetValue(entity.GetCurrentHP(), entity.GetFullHP());
    } else if (IsWidgetShown(tips.Bar)) {
        ShowWidget(tips.Bar, false);
    }
    tips.SetFlag(entity.GetFlagName());
    tips.ShowUpdate(entity.IsUpdating());
    tips.ShowProducePregress(entity.GetProgressValue());
    tips.ShowIgnoreDamage(entity.IsIgnoreDamage());
}

const std::shared_ptr<const engine::Sprite>& BattleUIController::_getStarSpriteByName(
    const std::string& name) {
    auto found = _starIconDic.find(name);
    // A name is loaded once and then served from the map, because this is asked for every unit bar
    // in every step.
    if (found == _starIconDic.end()) {
        // An absent sprite is cached too; a record naming none has none to look up.
        found = _starIconDic.emplace(name, name.empty() ? nullptr : UiSprite(name)).first;
    }
    return found->second;
}

void BattleUIController::BattleCleanUp() {
    // Stopped before the units go, so no countdown from this battle can complete an upgrade later.
    _stopUpdateTick();
    for (HeadTips* tips : _entityHeartBars) {
        if (tips) {
            engine::GameObject::Destroy(&tips->Owner());
        }
    }
    _entityHeartBars.clear();
    // Fort bars still running go too: their forts are destroyed with the battle, and a bar
    // left over would call back into a fort that no longer exists.
    for (auto& entry : _fortEntityTips) {
        entry.second.Destroy();
    }
    _fortEntityTips.clear();
}

// ---- fort bars ----

BattleUIController::FortTips* BattleUIController::_findFortTips(const FortEntity* fortEntity) {
    // The result points into the list itself and is good only until an entry is added or erased.
    auto found = std::find_if(_fortEntityTips.begin(), _fortEntityTips.end(),
                              [fortEntity](const FortTips& entry) { return entry.first.Is(fortEntity); });
    return found == _fortEntityTips.end() ? nullptr : &*found;
}

void BattleUIController::HoldFortStart(FortEntity* fortEntity, std::function<void()> callback) {
    _fortStart(fortEntity, std::move(callback), true);
}

void BattleUIController::LostFortStart(FortEntity* fortEntity, std::function<void()> callback) {
    _fortStart(fortEntity, std::move(callback), false);
}

void BattleUIController::_fortStart(FortEntity* fortEntity, std::function<void()> callback, bool hold) {
    if (!fortEntity) {
        return;
    }
    const float delay = hold ? fortEntity->GetHoldDelay() : fortEntity->GetLostDelay();
    // Warns only for a fort the player holds. A capture broken off before it completed also
    // arrives here as a loss, but nothing held is at risk then.
    if (!hold && fortEntity->IsHold() && BattleController::One) {
        _alarm.FortLosing(BattleController::One->GetBattlePass());
    }
    if (FortTips* running = _findFortTips(fortEntity)) {
        HeadTipsFortWrap& wrap = running->second;
        if (wrap.IsHoldOrLost() == hold) {
            // A second request of the running kind finishes it at once.
            HeadTipsFortWrap finished = std::move(wrap);
            // The clock was moved out first because erasing destroys the entry that `wrap` refers
            // to. It also has to be off the list before the callback runs, as that may start a new
            // bar for the same fort.
            _fortEntityTips.erase(_fortEntityTips.begin() + (running - _fortEntityTips.data()));
            finished.DoCallback();
            finished.Destroy();
        } else if (hold) {
            // The unit came back or left midway, so the running clock changes direction with the
            // new delay and callback. Null is passed for the bar because the entry was given one
            // when it was made.
            wrap.Hold(nullptr, delay, std::move(callback));
        } else {
            wrap.Lost(nullptr, delay, std::move(callback));
        }
        return;
    }
    HeadTipsFortWrap wrap;
    HeadTips* bar = _newFortBar(*fortEntity, hold ? "FortHeartHold" : "FortHeartLost");
    if (hold) {
        wrap.Hold(bar, delay, std::move(callback));
    } else {
        wrap.Lost(bar, delay, std::move(callback));
    }
    if (bar && bar->ProgressBar) {
        // Set at once, since the clone would otherwise show the template's length until the
        // clock's first step.
        bar->ProgressBar->SetSize(wrap.GetProgress());
    }
    // Added even when no bar could be cloned, so the capture or loss is not dropped for want of a
    // widget.
    _fortEntityTips.emplace_back(engine::Handle<FortEntity>(fortEntity), std::move(wrap));
}

HeadTips* BattleUIController::_newFortBar(FortEntity& fortEntity, const char* name) {
    if (!HeartBarObj) {
        return nullptr;
    }
    engine::GameObject* copy = engine::Templates::Clone(HeartBarObj->Owner(), HeartBarObj->Owner().Parent());
    if (!copy) {
        return nullptr;
    }
    copy->SetName(name);
    copy->SetActive(true);
    auto* tips = copy->GetComponent<HeadTips>();
    if (!tips) {
        return nullptr;
    }
    // The clone carries the unit bar's full set of widgets; a fort uses just the progress bar, so
    // the others are switched off here.
    tips->SetStarInfo(nullptr, 0);  // every star hidden
    ShowWidget(tips->Bar, false);
    ShowWidget(tips->Flag, false);
    ShowWidget(tips->IgnoreDamage, false);
    ShowWidget(tips->Update, false);
    ShowWidget(tips->ProgressBar, true);
    tips->SetWidth(fortEntity.GetBarWidth());
    if (auto* rect = copy->GetComponent<engine::LayoutRect>()) {
        engine::PlaceAtWorldPoint(*rect, fortEntity.GetTipsPosition(), _worldToScreen());
    }
    return tips;
}

void BattleUIController::Walk(engine::StateVisitor& state) const {
    state.Field(_fortEntityTips.size());
    for (const auto& [fort, clock] : _fortEntityTips) {
        const FortEntity* held = fort.Get();
        // A fort that has been destroyed but not yet swept is recorded as a null link, so the
        // number of entries still matches the count written first.
        state.RecordLink(held != nullptr ? held->GetInfo() : nullptr);
        clock.Walk(state);
    }
}

void BattleUIController::_tickFort(float deltaTime) {
    // Bars that are over leave the list first, so their callbacks may start new bars safely.
    std::vector<HeadTipsFortWrap> over;
    for (auto entry = _fortEntityTips.begin(); entry != _fortEntityTips.end();) {
        HeadTipsFortWrap& wrap = entry->second;
        // Tested before IsOver, so a finished clock whose fort has been destroyed is dropped
        // without its callback.
        if (!entry->first) {
            wrap.Destroy();  // the fort is gone: nothing to call back
            entry = _fortEntityTips.erase(entry);
        } else if (wrap.IsOver()) {
            // The test comes before the tick, so a clock that reaches its end in this step stays
            // listed and is called back in the next one. Erasing gives the following entry, hence
            // no increment in this branch.
            over.push_back(std::move(wrap));
            entry = _fortEntityTips.erase(entry);
        } else {
            wrap.Tick(deltaTime);
            ++entry;
        }
    }
    for (HeadTipsFortWrap& wrap : over) {
        // The callback runs while the bar still exists, and the bar is destroyed right after it.
        wrap.DoCallback();
        wrap.Destroy();
    }
}
