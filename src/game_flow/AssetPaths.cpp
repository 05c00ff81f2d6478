/*
 * Builds the list of resources named in code, each a full path paired with the kind of asset
 * expected there. Most entries join a folder constant to a bare name; numbered frames and animator
 * controllers are added by loops after the fixed entries. Each call makes a new list, which the
 * caller owns.
 */
#include "game_flow/AssetPaths.h"

std::vector<AssetPaths::Named> AssetPaths::Fixed() {
    using engine::ResourceKind;
    // MainScene, MoveLineTexture, the two result pictures and the behaviour trees already hold
    // their whole path, so a prefix here would double the folder.
    std::vector<Named> named = {
        {MainScene, ResourceKind::Scene},
        {MapScenes + HomeScene, ResourceKind::Scene},
        {TroopTemplates + EntityWraper, ResourceKind::Prefab},
        {EffectTemplates + TapMarker, ResourceKind::Prefab},
        {EffectTemplates + TargetMarker, ResourceKind::Prefab},
        {MoveLineTexture, ResourceKind::Sprite},
        {Sprites + DefaultPortrait, ResourceKind::Sprite},
        {Sprites + SupportBackground, ResourceKind::Sprite},
        {Sprites + ConfirmButton, ResourceKind::Sprite},
        {Sprites + ConfirmButtonDisabled, ResourceKind::Sprite},
        {Sprites + HandleHalf, ResourceKind::Sprite},
        {Sprites + HandleQuarter, ResourceKind::Sprite},
        {Sprites + HandleLittle, ResourceKind::Sprite},
        {ResultVictory, ResourceKind::Sprite},
        {Sprites + StageTile, ResourceKind::Sprite},
        {Sprites + StageTileNext, ResourceKind::Sprite},
        {Sprites + StageTileLocked, ResourceKind::Sprite},
        {Sprites + ClearedMark, ResourceKind::Sprite},
        {Sprites + LockedMark, ResourceKind::Sprite},
        {ResultFailed, ResourceKind::Sprite},
        {AudioClips + HomeMusic, ResourceKind::Audio},
        {MyMovableTree, ResourceKind::Behavior},
        {EnemyMovableTree, ResourceKind::Behavior},
        {DefenderTree, ResourceKind::Behavior},
    };
    // With ItemSelectedFrames at 6 this adds Item_Selected_0 to Item_Selected_5.
    for (int frame = 0; frame < ItemSelectedFrames; ++frame) {
        named.push_back({Sprites + ItemSelectedFrame + std::to_string(frame), ResourceKind::Sprite});
    }
    for (const std::string& controller : PartControllers) {
        named.push_back({AnimatorControllers + controller, ResourceKind::Animator});
    }
    return named;
}
