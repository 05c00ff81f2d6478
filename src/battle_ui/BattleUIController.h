#pragma once
// The battle's heads-up display: the counters along the top (funds, population in use, the
// population limit, the enemy's remaining population, or the wave texts of the endless mode),
// the sliding troop panel with its two faces (the troop list, or the selected unit with its
// upgrade button), the confirm/cancel prompt over a defence building being placed, one bar
// over every unit and one capture bar over every fort being taken or lost.
//
// It holds no game rules: the player's base keeps the true funds and population and calls the
// HUD to mirror them; the mirrors are never read back.
//
// Widgets are found by path under the controller's object when it wakes (the canvas object of
// the main scene): "RunningPanel/NormalTop/...", "RunningPanel/TroopPanel/...",
// "RunningPanel/HeadTips/HeartBarObj" and so on (see the main scene). A missing widget is
// logged once by name and the HUD leaves it alone.

#include "battle_ui/BaseHealthBar.h"
#include "battle_ui/BattleAlarm.h"
#include "battle_ui/HeadTipsFortWrap.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Object.h"
#include "engine_interfaces/Routine.h"
#include "engine_interfaces/UI.h"
#include "game_flow/BaseController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TroopEntity;
class FortEntity;
class HeadTips;

class BattleUIController : public BaseController<BattleUIController> {
public:
    // Widgets, in declaration order. Shown / hidden is the object's active flag.
    engine::Button* TroopPanelButton = nullptr;
    engine::Text* CurrentSpaceText = nullptr;
    engine::Text* TotalSpaceText = nullptr;
    engine::Text* CurrentResoucesText = nullptr;
    engine::Text* EnemySpaceRemainText = nullptr;
    engine::LayoutRect* TroopPanel = nullptr;
    engine::GameObject* TroopListPanel = nullptr;
    engine::GameObject* TroopSelectPanel = nullptr;
    engine::Button* MarchButton = nullptr;  ///< shown with the selected unit; no handler
    engine::Button* UpdateButton = nullptr;
    engine::GameObject* UpdateResourceIcon = nullptr;
    engine::Text* UpdateValue = nullptr;
    engine::Image* UpdateMask = nullptr;  ///< filled image; falls from the remaining fraction to 0
    engine::Button* CancelButton = nullptr;
    engine::Button* SkillButton = nullptr;  ///< shown with the selected unit; no handler
    engine::Button* BaseButton = nullptr;
    engine::Text* TroopEntityName = nullptr;

    /// Frames of the production buttons' selection animation (read by TroopItem).
    std::vector<std::shared_ptr<const engine::Sprite>> ItemSelected;
    engine::ScrollBar* TroopEntityExpBar = nullptr;  ///< size = experience fraction
    engine::Text* TroopEntityAttackValue = nullptr;
    std::vector<engine::GameObject*> TroopEntityStars;  ///< at least StarMax (3) icons
    engine::Button* PrepareDefenderCancal = nullptr;
    engine::Button* PrepareDefenderConfirm = nullptr;  ///< its parent is the placement prompt
    std::shared_ptr<const engine::Sprite> NormalConfirmSprite;
    std::shared_ptr<const engine::Sprite> DisableConfirmSprite;
    HeadTips* HeartBarObj = nullptr;  ///< inactive bar template; its parent holds every bar
    std::shared_ptr<const engine::Sprite> Half;     ///< bar handle above 60 % hit points
    std::shared_ptr<const engine::Sprite> Quarter;  ///< above 30 % up to 60 %
    std::shared_ptr<const engine::Sprite> Little;   ///< 30 % or less
    engine::GameObject* NormalTop = nullptr;
    engine::GameObject* EndlessTop = nullptr;
    engine::Text* EndlessCurrentWave = nullptr;
    engine::Text* EndlessNextProduce = nullptr;

    // Beyond the fields above: the endless top's own funds and population (the same counters
    // as the normal top's), the button that brings the camera back to the base, the hint shown
    // while a bombardment waits for its target, and the attack boost marker of the unit panel.
    engine::Text* EndlessResoucesText = nullptr;
    engine::Text* EndlessSpaceText = nullptr;
    engine::Text* EndlessTotalSpaceText = nullptr;
    engine::Button* HomeButton = nullptr;
    engine::GameObject* TargetHint = nullptr;
    engine::GameObject* TroopEntityBoost = nullptr;  ///< shown while the unit's attack boost runs
    engine::Text* TroopEntityBoostValue = nullptr;   ///< "+30%"

    // Counters: each writes its text at once.

    /// Starts a battle's display: funds, enemy population, population in use 0, the limit
    /// text, the troop panel shown with the troop list (selects the base), the placement
    /// prompt hidden, and the normal or endless top by the run state (LoadNormalBattle /
    /// LoadEndlessBattle; any other state leaves both tops as they are).
    void BattleStart(int resourece, int space, int spaceLimit, int rankLimit);
    void AddResourece(int add);
    /// Funds shown never go below 0.
    void DecResourece(int dec);
    void AddTroopSpace(int space);
    /// Not clamped: the shown population in use may go negative.
    void DecTroopSpace(int space);
    /// The enemy's remaining population never shows below 0.
    void DecEnemySpace(int space);
    void AddStageLimit(int add);
    void SubStageLimit(int sub);
    /// "当前第 <color=#0BFE04>wave</color> 波".
    void SetCurrentWave(int wave);
    /// [s] time to the next wave, written as whole seconds (fraction dropped).
    void SetNextProduce(float time);

    // Troop panel and selection.

    /// Slides the panel to (0, 245) shown or (0, -160) hidden; the button's y scale flips.
    void ShowTroopPanel(bool show);
    /// Shows the panel if the player had collapsed it (a tab was tapped).
    void ExpandTroopPanel();
    /// [pixels] the screen height of the troop panel's top edge while it is shown, wherever
    /// it is now (0 without the panel).
    float ShownPanelTop() const;
    /// Troop list face; only for the headquarters (SpecialTroop_Base), others are ignored.
    void SelectBase(TroopEntity* entity);
    /// Selected-unit face for one of the player's units; nothing for the headquarters.
    void SelectEntity(TroopEntity* entity);
    /// Attack value of the shown unit (its own damage with the boost, not scaled for its
    /// current target) and the boost marker; nothing for any other unit or while the list
    /// shows.
    void SetAttackValue(TroopEntity* entity);
    /// Experience bar and stars of the shown unit; nothing for any other unit.
    void SetTroopEntityExpValueAndStar(TroopEntity* entity);
    /// The upgrade state of `entity`; starts the mask routine while its upgrade runs.
    void ShowTroopUpdate(TroopEntity* entity);
    /// Ends the shown upgrade at once (the unit completed it by experience).
    void UpdateImmediate(TroopEntity* entity);

    // Defence placement prompt.

    /// Shows or hides the prompt; showing allows confirming.
    void ShowPrepareDefenderTips(bool show);
    /// Puts the prompt 50 pixels above the screen projection of `worldPos` (depth 0).
    void SetDefenderPrepareTips(const engine::Vector3& worldPos);
    /// The same at the unit's GetTipsPosition(); nothing for a null unit.
    void SetDefenderPrepareTips(TroopEntity* entity);
    /// Confirm face NormalConfirmSprite (can) or DisableConfirmSprite; confirming follows.
    void SetCanPrepareDefenderProduce(bool can);
    /// Re-places every running fort bar over its fort (the camera moved).
    void SetFortTips();

    // Bars.

    /// A hidden clone of HeartBarObj for a unit joining the battle.
    void AddEntityTips();
    /// Destroys the first bar (bars and units match by index only); nothing when none.
    void RemoveEntityTips();
    /// One fixed step: every unit's bar refreshed over it, then the fort bars advanced; the
    /// base's bar, the attack of the shown unit, the cards' prices and the target hint follow.
    /// A base that lost hit points since the last step is warned of (BattleAlarm).
    void Heart(float deltaTime);
    /// Starts, reverses or finishes a fort's capture bar; `callback` runs when it completes.
    void HoldFortStart(FortEntity* fortEntity, std::function<void()> callback);
    /// Starts, reverses or finishes a fort's loss bar.
    void LostFortStart(FortEntity* fortEntity, std::function<void()> callback);
    /// Destroys every head bar and every fort bar still running (their forts go with the
    /// battle).
    void BattleCleanUp();

    /// The bars in unit order (tests and the drawing).
    const std::vector<HeadTips*>& EntityHeartBars() const { return _entityHeartBars; }
    /// Number of fort bars running.
    int FortBarCount() const { return static_cast<int>(_fortEntityTips.size()); }

    /// The mask routine's state, for tests: true while it runs.
    bool IsUpdateTicking() const { return _updateTicking; }
    const BaseHealthBar& GetBaseHealthBar() const { return _baseHealth; }
    const BattleAlarm& GetAlarm() const { return _alarm; }

    /// Walks the fort clocks (which decide captures and losses), each with its fort's record,
    /// in the order they run; the rest of the HUD only shows the battle.
    void Walk(engine::StateVisitor& state) const;

protected:
    void InAwake() override;

private:
    void _findWidgets();
    void _attachButtons();
    void _showTroopPanelClick();
    void _backTroopListPanelClick();
    void _troopMoveCancel();
    void _updateTroopClick();
    void _cancalPrepareDefender();
    void _confirmPrepareDefender();
    void _lookAtHomeClick();
    /// The base's bar, and the warning when it lost hit points since the last step.
    void _refreshBase();

    void _writeResource();
    void _writeTroopSpace();
    void _writeEnemySpace();
    void _writeSpaceLimit();
    /// True when `entity` is the unit the selected-unit face shows.
    bool _isShown(TroopEntity* entity) const;
    void _stopUpdateTick();
    engine::Routine _coUpdateTick(engine::Handle<TroopEntity> entity, float amount);
    /// After an upgrade: the next cost and a normal button, or the grey button.
    void _finishUpdateButton(TroopEntity& entity);
    void _setUpdateButtonGrey(bool grey);

    void _refreshBar(HeadTips& tips, TroopEntity& entity, const engine::WorldToScreenFunction& project);
    using FortTips = std::pair<engine::Handle<FortEntity>, HeadTipsFortWrap>;
    FortTips* _findFortTips(const FortEntity* fortEntity);
    /// HoldFortStart (hold) and LostFortStart, which mirror each other.
    void _fortStart(FortEntity* fortEntity, std::function<void()> callback, bool hold);
    void _tickFort(float deltaTime);
    HeadTips* _newFortBar(FortEntity& fortEntity, const char* name);
    /// The cached sprite (kept for the controller's life, so the reference stays good).
    const std::shared_ptr<const engine::Sprite>& _getStarSpriteByName(const std::string& name);
    /// The main camera's projection for PlaceAtWorldPoint, to be used before the frame ends.
    engine::WorldToScreenFunction _worldToScreen() const;

    engine::Vector2 _hidePos{0, -160};
    engine::Vector2 _showPos{0, 245};
    bool _showTroopPanel = true;
    int _enemySpace = 0;
    int _troopSpace = 0;
    int _resource = 0;
    int _spaceLimit = 0;
    int _rankLimit = 0;
    engine::RoutineId _updateCoroutine;
    bool _updateTicking = false;  ///< _coUpdateTick runs (it may end before its id is stored)
    bool _prepareDenfenderProduce = false;
    std::vector<HeadTips*> _entityHeartBars;
    BaseHealthBar _baseHealth;
    BattleAlarm _alarm;
    int _lastBaseHP = -1;  ///< the base's hit points at the last step; -1 before the first
    std::map<std::string, std::shared_ptr<const engine::Sprite>> _starIconDic;
    /// Running fort bars in the order their forts first asked (callbacks run in this order).
    std::vector<FortTips> _fortEntityTips;
};
