/*
 * Runs one card of the battle HUD, which either trains a troop or calls a support. SetInfo chooses
 * the kind, and Init then fills the widgets and hooks the click to _produce or _callSupport. Those
 * ask BaseManager or SupportController for leave, note the run's times and register a timer with
 * TimeSequenceController; StartTick, Tick and EndTick draw the countdown on Mask. Widget
 * visibility doubles as state: a shown Mask means a countdown is running, and a shown
 * SelectAnimation means a support is waiting for its target.
 */
#include "battle_ui/TroopItem.h"

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/SupportController.h"
#include "battle/TimeSequenceController.h"
#include "battle_ui/BattleUIController.h"
#include "battle_ui/FirstPlayHints.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/StateVisitor.h"
#include "game_flow/AssetPaths.h"
#include "shell/AudioController.h"
#include "shell/WidgetLookup.h"
#include "tables/SupportInfo.h"
#include "tables/TroopInfo.h"
#include "units/TroopEntity.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kOwner = "TroopItem";
/// Colour of a price the base cannot pay now.
const engine::Vector4 kShortColor{1.0f, 0.32f, 0.28f, 1.0f};

float BattleClock() { return BattleController::One ? BattleController::One->GetBattlePass() : 0.0f; }

// A count of seconds or a percentage as a designer writes it: 15, 1.5.
std::string Number(float value) {
    // Rounding first hides float noise from products such as HPRate * 100: 14.96 becomes 15.0 and
    // prints as "15", while 1.5 keeps its decimal.
    const float rounded = std::round(value * 10) / 10;
    char text[32];
    std::snprintf(text, sizeof text, rounded == std::floor(rounded) ? "%.0f" : "%.1f", rounded);
    return text;
}

void SetText(engine::Text* text, const std::string& value) {
    if (text) {
        text->SetText(value);
    }
}

}  // namespace

std::string SupportEffectText(const SupportInfo& info) {
    // The TID decides which field of the table row is quoted. Rates are stored as fractions, so an
    // HPRate of 0.25 reads as 25%.
    switch (info.TID) {
        case SupportController::STIDSpace:
            return "人口上限+" + std::to_string(info.Space);
        case SupportController::STIDResource:
            return "资金+" + std::to_string(info.Resource);
        case SupportController::STIDIgnoreBase:
            return "基地无敌" + Number(info.Duration) + "秒";
        case SupportController::STIDSoldierRestore:
            return "步兵回血" + Number(info.HPRate * 100) + "%";
        case SupportController::STIDTankRestore:
            return "车辆回血" + Number(info.HPRate * 100) + "%";
        case SupportController::STIDBuildingRestore:
            return "建筑回血" + Number(info.HPRate * 100) + "%";
        case SupportController::STIDAttack:
            return "伤害+" + Number(info.AttackRate * 100) + "%";
        case SupportController::STIDCallSupport:
            return "炮击" + std::to_string(info.BulletCount) + "发";
        default:
            return "暂无效果";
    }
}

void TroopItem::Awake() { _findWidgets(); }

void TroopItem::OnEnable() {
    // Hiding the button (another tab) ends its routines; a support still waiting for its
    // target takes its animation up again when its tab comes back.
    if (IsWidgetShown(SelectAnimation)) {
        _showSelectAnimation(true);
    }
}

void TroopItem::_findWidgets() {
    if (Produce) {
        return;  // found already: a clone is filled before it is first shown
    }
    const engine::GameObject& root = Owner();
    Produce = Owner().GetComponent<engine::Button>();
    if (!Produce) {
        LogMissingWidget(kOwner, "Button");
    }
    Backround = FindWidget<engine::Image>(root, "Backround", kOwner);
    Header = FindWidget<engine::Image>(root, "Header", kOwner);
    Country = FindWidget<engine::Image>(root, "Country", kOwner);
    CountBG = FindWidget<engine::Image>(root, "CountBG", kOwner);
    CountValue = FindWidget<engine::Text>(root, "CountBG/CountValue", kOwner);
    CostIcon = FindWidget<engine::Image>(root, "CostIcon", kOwner);
    SpaceIcon = FindWidget<engine::Image>(root, "SpaceIcon", kOwner);
    Cost = FindWidget<engine::Text>(root, "Cost", kOwner);
    Space = FindWidget<engine::Text>(root, "Space", kOwner);
    Name = FindWidget<engine::Text>(root, "Name", kOwner);
    SelectAnimation = FindWidget<engine::Image>(root, "SelectAnimation", kOwner);
    Mask = FindWidget<engine::Image>(root, "Mask", kOwner);
    SupportLines = FindWidgetObject(root, "SupportLines", kOwner);
    Effect = FindWidget<engine::Text>(root, "SupportLines/Effect", kOwner);
    CoolDown = FindWidget<engine::Text>(root, "SupportLines/CoolDown", kOwner);
    // The colours set in the template are kept here, before ShowAffordability can tint the texts,
    // so that it can put them back.
    _costColor = Cost ? Cost->GetColor() : _costColor;
    _spaceColor = Space ? Space->GetColor() : _spaceColor;
}

void TroopItem::SetInfo(const TroopInfo* info) {
    // Only records the row and the kind; nothing on the card changes until Init. A null row makes
    // Init log an error and leave the card as it was.
    _info = info;
    _support = 0;
}

void TroopItem::SetInfo(const SupportInfo* info) {
    _supportInfo = info;
    _support = 1;
}

void TroopItem::Init() {
    _findWidgets();
    if (_support == 0 && _info) {
        _initTroop();
    } else if (_support == 1 && _supportInfo) {
        _initSupport();
    } else {
        engine::Log::Error("need trrop or support info");
        return;
    }
    // A card filled again starts idle, whatever its last run left on screen.
    ShowWidget(Mask, false);
    _producing = false;
    _showSelectAnimation(false);
}

void TroopItem::_initTroop() {
    SetText(Space, std::to_string(_info->Space));
    SetText(Cost, std::to_string(_info->Cost));
    _setPortrait(_info->Header);
    ShowWidget(CostIcon, true);
    ShowWidget(SpaceIcon, true);
    if (Backround) {
        Backround->LoadSprite(AssetPaths::Sprites + _info->Background);
    }
    ShowWidget(Country, false);
    if (Produce) {
        // The old listener goes first, so repeated Init calls leave a single handler; otherwise
        // one click would run _produce more than once.
        Produce->RemoveListener(_clickToken);
        _clickToken = Produce->AddListener([this] { _produce(); });
    }
    ShowWidget(Name, true);
    SetText(Name, _info->Name);
    ShowWidget(SupportLines, false);
}

void TroopItem::_initSupport() {
    ShowWidget(Space, false);
    ShowWidget(Cost, false);
    _setPortrait(_supportInfo->Header);
    if (Backround) {
        Backround->LoadSprite(AssetPaths::Sprites + AssetPaths::SupportBackground);
    }
    ShowWidget(Country, false);
    ShowWidget(CostIcon, false);
    ShowWidget(SpaceIcon, false);
    if (Produce) {
        Produce->RemoveListener(_clickToken);
        _clickToken = Produce->AddListener([this] { _callSupport(); });
    }
    ShowWidget(Name, true);
    SetText(Name, _supportInfo->Name);
    ShowWidget(SupportLines, true);
    SetText(Effect, SupportEffectText(*_supportInfo));
    SetText(CoolDown, std::to_string(_supportInfo->Traning) + "秒");
}

void TroopItem::ShowAffordability(bool funds, bool space) {
    if (Cost) {
        Cost->SetColor(funds ? _costColor : kShortColor);
    }
    if (Space) {
        Space->SetColor(space ? _spaceColor : kShortColor);
    }
}

void TroopItem::_setPortrait(const std::string& header) {
    if (!Header) {
        return;
    }
    // A portrait that fails to load is replaced by the default one. The native size is taken
    // afterwards, from whichever sprite ended up in place.
    if (!Header->LoadSprite(AssetPaths::Sprites + header)) {
        Header->LoadSprite(AssetPaths::Sprites + AssetPaths::DefaultPortrait);
    }
    Header->SetNativeSize();
}

float TroopItem::_traning() const {
    if (_info) {
        return static_cast<float>(_info->Traning);
    }
    return _supportInfo ? static_cast<float>(_supportInfo->Traning) : 0.0f;
}

void TroopItem::_startRun() {
    _producing = true;
    _startProduce = BattleClock();
    // On the battle clock: a run begun at 40 s with a training time of 15 s ends at 55 s.
    _endProduce = _startProduce + _traning();
}

void TroopItem::_produce() {
    if (AudioController::One) {
        AudioController::One->PlayButton();
    }
    const bool defender = _info->BID == TroopEntity::BIDDefender;
    // A click during the countdown means calling the order off, so this comes before CanProduce,
    // which is for new orders only.
    if (IsWidgetShown(Mask)) {
        if (defender) {
            return;  // a building under construction cannot be called off from here
        }
        // Calling off has three parts: the card's own state, the timer, and the order held by
        // BaseManager. StopAll covers only the first, so the other two calls have to go with it.
        StopAll();
        TimeSequenceController::One->Remove(this);
        BaseManager::One->ProduceCancel(_info->ID);
        return;
    }
    if (!BaseManager::One->CanProduce(_info->ID)) {
        return;
    }
    engine::Log::Debug("produce = " + std::to_string(_info->BID));
    // A defence building starts no run and is not charged here: the card is handed to BaseManager,
    // and the countdown begins with StartDefenderProduce.
    if (defender) {
        BaseManager::One->DefenderProduce(_info->ID, this);
        return;
    }
    _startRun();
    BaseManager::One->ProduceCharge(_info->ID, _traning());
    StartProduceTickDefault();
    // Reached only by an accepted, non-defender order, so refused clicks and cancellations do not
    // complete the hint.
    FirstPlayHints::Done(FirstPlayHint::TrainUnit);
}

void TroopItem::_callSupport() {
    SupportController& supports = *SupportController::One;
    const bool targeted = _supportInfo->TID == SupportController::STIDCallSupport;
    // A second click while the target is still open withdraws the call. It is tested before Mask
    // and CanSupport so that withdrawing does not depend on either.
    if (targeted && IsWidgetShown(SelectAnimation)) {
        StopAll();
        TimeSequenceController::One->Remove(this);
        // StopAll ends the frame routine but leaves the image visible; unless it is hidden here,
        // the next click would be taken for another withdrawal.
        _showSelectAnimation(false);
        supports.CallAttackCancel(*_supportInfo);
        return;
    }
    if (IsWidgetShown(Mask) || !supports.CanSupport(*_supportInfo)) {
        return;
    }
    engine::Log::Debug("support = " + std::to_string(_supportInfo->ID));
    _startRun();
    if (targeted) {
        // The card itself is passed along only for a targeted support, whose countdown is not
        // started here.
        supports.CallSupport(*_supportInfo, this);
        _showSelectAnimation(true);  // the cool-down starts once the target is chosen
        return;
    }
    supports.CallSupport(*_supportInfo);
    StartProduceTickDefault();
}

void TroopItem::StartProduceTickDefault() {
    // A targeted support stops waiting once its countdown starts. Hiding the animation also lets
    // the next click be judged by Mask instead of being taken as a withdrawal.
    if (_selectAnimationCoroutine) {
        _showSelectAnimation(false);
    }
    TimeSequenceController::One->AddTroopProduceTimer(this, _traning());
}

void TroopItem::StartDefenderProduce() {
    // The times are noted at this point, not at the click, so the run covers the building time
    // alone.
    _startRun();
    StartProduceTickDefault();
}

void TroopItem::StartTick() {
    ShowWidget(Mask, true);
    if (Mask) {
        Mask->SetFillAmount(1);
    }
}

void TroopItem::Tick(float progress) {
    if (Mask) {
        // The mask shrinks as the run advances: a progress of 0.25 leaves 0.75 of it covered.
        Mask->SetFillAmount(1 - progress);
    }
}

void TroopItem::EndTick() {
    // Only an ordinary troop is handed over here. A support card has no troop row, and a defender
    // went through DefenderProduce, so both merely lose their mask.
    if (_info && _info->BID != TroopEntity::BIDDefender) {
        BaseManager::One->ProduceNow(*_info);
    }
    ShowWidget(Mask, false);
    _producing = false;
}

void TroopItem::Walk(engine::StateVisitor& state) const {
    state.RecordLink(_info);
    state.RecordLink(_supportInfo);
    // Only the run is walked; mask, animation and click listener belong to the display and are
    // left out.
    state.Field(_producing);
    state.Field(_startProduce);
    state.Field(_endProduce);
}

void TroopItem::StopAll() {
    StopAllRoutines();
    // The handle is emptied along with the routines, because StartProduceTickDefault reads a set
    // handle as an animation still running. The timer in TimeSequenceController is not touched;
    // callers remove it themselves.
    _selectAnimationCoroutine = {};
    _producing = false;
    ShowWidget(Mask, false);
}

void TroopItem::_showSelectAnimation(bool on) {
    if (on) {
        ShowWidget(SelectAnimation, true);
        // Any earlier loop is stopped first, so that two routines never write sprites to the same
        // image.
        StopRoutine(_selectAnimationCoroutine);
        _selectAnimationCoroutine = StartRoutine(_coShowSelectAnimation(), "_coShowSelectAnimation");
        return;
    }
    ShowWidget(SelectAnimation, false);
    if (_selectAnimationCoroutine) {
        StopRoutine(_selectAnimationCoroutine);
        _selectAnimationCoroutine = {};
    }
}

engine::Routine TroopItem::_coShowSelectAnimation() {
    const BattleUIController* hud = BattleUIController::One;
    // An empty frame list has to end the routine here, since the loop below divides by its size.
    if (!hud || hud->ItemSelected.empty() || !SelectAnimation) {
        co_return;
    }
    const std::vector<std::shared_ptr<const engine::Sprite>>& frames = hud->ItemSelected;
    // Has no end of its own and runs until the routine is stopped. Three frames go 0, 1, 2, 0,
    // each held for 1 / _frame seconds.
    for (size_t frame = 0;; frame = (frame + 1) % frames.size()) {
        SelectAnimation->SetSprite(frames[frame]);
        co_await engine::WaitSeconds{1.0f / static_cast<float>(_frame)};
    }
}
