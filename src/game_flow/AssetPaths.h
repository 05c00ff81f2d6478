#pragma once
// Where the game's resources lie, and the resources that the game code names itself.
//
// The tables name most assets (unit looks, effects, clips, sprites, sounds, maps); the folders
// below say where each kind of name is looked up. The few names the code gives on its own stand
// here too, and Fixed() lists every one of them with its resource kind, so that one check can
// hold all of them against the shipped assets. A resource name written anywhere else in the
// game code escapes that check: add it here instead.

#include "engine_interfaces/Resources.h"

#include <array>
#include <string>
#include <vector>

class AssetPaths {
public:
    // --- folders (each ends in '/') ---
    static inline const std::string TroopTemplates = "Prefabs/Running/Troops/";
    static inline const std::string EffectTemplates = "Prefabs/Running/Effects/";
    static inline const std::string SceneTemplates = "Prefabs/Running/Scenes/";
    static inline const std::string Sprites = "Prefabs/Running/UI/";
    /// Sounds played on audio sources: music, interface and scene sounds, unit sounds.
    static inline const std::string AudioClips = "Prefabs/Running/Audio/";
    /// Short sounds for the native player, looked up with their extension ("Audios/boom.wav").
    static inline const std::string ShortSounds = "Audios/";
    static inline const std::string AnimationClips = "Prefabs/Running/Clips/";
    static inline const std::string AnimatorControllers = "AnimatorController/";
    /// Map scenes by the stage's `Scene` (the engine's scene loader looks there).
    static inline const std::string MapScenes = "Scenes/";
    /// The navigation graph baked from each map scene, under the scene's name.
    static inline const std::string NavigationGraphs = "Graphs/";
    static inline const std::string Tables = "Infos/";

    // --- names the code gives ---
    /// The scene of every controller (resource kind Scene).
    static inline const std::string MainScene = MapScenes + "Main";
    /// The player's base behind the home screen (under MapScenes).
    static inline const std::string HomeScene = "Home";
    /// Template every unit is built on (under TroopTemplates).
    static inline const std::string EntityWraper = "EntityWraper";
    /// Marker of a tap on the ground (under EffectTemplates).
    static inline const std::string TapMarker = "FXN_UI_Click_01";
    /// Marker at a move order's destination (under EffectTemplates).
    static inline const std::string TargetMarker = "FXN_UI_ClickStay_01";
    /// Texture of the move line (a sprite path).
    static inline const std::string MoveLineTexture = Sprites + "BattleMoveLine";
    /// Portrait shown when a record names one that is missing (under Sprites).
    static inline const std::string DefaultPortrait = "TA_icon_13";
    /// Background of every support button (under Sprites).
    static inline const std::string SupportBackground = "Categories_IconBg3";
    /// Frames of the production buttons' selection animation: ItemSelectedFrame + "0" to "5".
    static inline const std::string ItemSelectedFrame = "Item_Selected_";
    static constexpr int ItemSelectedFrames = 6;
    /// Confirm button of a defence building in placement, placeable or not (under Sprites).
    static inline const std::string ConfirmButton = "Btn_Confirm";
    static inline const std::string ConfirmButtonDisabled = "Btn_Confirm_Disable";
    /// Handles of a bar above half, above a quarter, and below (under Sprites).
    static inline const std::string HandleHalf = "Bar_Handle_Green";
    static inline const std::string HandleQuarter = "Bar_Handle_Yellow";
    static inline const std::string HandleLittle = "Bar_Handle_Red";
    /// Result screen pictures (sprite paths).
    static inline const std::string ResultVictory = Sprites + "Result_Victory";
    static inline const std::string ResultFailed = Sprites + "Result_Failed";
    /// Stage tiles of the stage selection: cleared, the next stage, locked, with the marks of
    /// a cleared and a locked stage (under Sprites).
    static inline const std::string StageTile = "Stage_Tile";
    static inline const std::string StageTileNext = "Stage_Tile_Next";
    static inline const std::string StageTileLocked = "Stage_Tile_Locked";
    static inline const std::string ClearedMark = "Icon_Check";
    static inline const std::string LockedMark = "Icon_Lock";
    /// Home music (under AudioClips).
    static inline const std::string HomeMusic = "bgm_home";
    /// Animator controllers of a unit's first, second and third part (under AnimatorControllers).
    static inline const std::array<std::string, 3> PartControllers = {"TroopTankAC01", "TroopTankAC02",
                                                                      "TroopTankAC03"};
    /// Behaviour trees of the player's and the enemy's movable units and of defence buildings.
    static inline const std::string MyMovableTree = "Behaviors/MyMovableBehavior";
    static inline const std::string EnemyMovableTree = "Behaviors/EnemyMovableBehavior";
    static inline const std::string DefenderTree = "Behaviors/DefenderBehavior";

    struct Named {
        std::string path;  ///< full resource path
        engine::ResourceKind kind;
    };
    /// Every name above as a full resource path with its kind.
    static std::vector<Named> Fixed();
};
