/*
 * Two ways of getting components onto objects meet here. The first ties names to C++ types, so
 * that templates and scenes, which are data, can ask for a component by its string; GameApp's
 * constructor runs it before any scene is built. The second bypasses the names and adds the few
 * components table loading needs straight to one object, which lets the table tools work without
 * the main scene. Registering creates no component: instances appear when a scene is instantiated
 * or AddComponent is called.
 */
#include "app/ComponentSetup.h"

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/FortEntity.h"
#include "battle/SupportController.h"
#include "battle/TimeSequenceController.h"
#include "battle_ui/BattleDrawPlane.h"
#include "battle_ui/BattleUIController.h"
#include "battle_ui/DrawCircle.h"
#include "battle_ui/FirstPlayHints.h"
#include "battle_ui/HeadTips.h"
#include "battle_ui/StripScrollHint.h"
#include "battle_ui/TroopCircle.h"
#include "battle_ui/TroopItem.h"
#include "battle_ui/TroopListController.h"
#include "engine_interfaces/Animator.h"
#include "engine_interfaces/Audio.h"
#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Lines.h"
#include "engine_interfaces/MeshRenderer.h"
#include "engine_interfaces/Navigation.h"
#include "engine_interfaces/Particles.h"
#include "engine_interfaces/Physics.h"
#include "engine_interfaces/Templates.h"
#include "engine_interfaces/UI.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "game_flow/SDKController.h"
#include "game_flow/SceneMarkers.h"
#include "shell/AudioController.h"
#include "shell/CameraController.h"
#include "shell/CanvasScalerUtil.h"
#include "shell/GameResultPanel.h"
#include "shell/GameTips.h"
#include "shell/HomeBackScene.h"
#include "shell/LoadingTip.h"
#include "shell/ParticlePlay.h"
#include "shell/PauseMenu.h"
#include "shell/SceneCameraView.h"
#include "shell/ShowFPS.h"
#include "shell/StageProgressCard.h"
#include "shell/StageSelectList.h"
#include "shell/StoryController.h"
#include "shell/SupportItem.h"
#include "shell/SupportUIController.h"
#include "shell/TestCameraController.h"
#include "shell/Tips.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"
#include "units/BulletMove.h"
#include "units/HitBox.h"
#include "units/behavior/BehaviorTasks.h"

// The engine's groups come first, each through its own function, then the behavior tasks, then the
// game's types one by one. A new game component that scene data should name needs its header
// included above and a line here. Without that line the code still compiles, and the gap shows
// only when data asks for the name.
void RegisterGameComponents() {
    engine::RegisterAnimationComponents();
    engine::RegisterAudioComponents();
    engine::RegisterBehaviorComponents();
    engine::RegisterCameraComponents();
    engine::RegisterLineComponents();
    engine::RegisterMeshComponents();
    engine::RegisterNavigationComponents();
    engine::RegisterParticleComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterUIComponents();
    // The behavior tasks keep their own list beside their definitions, so a new task is added
    // there and not below.
    RegisterBehaviorTasks();
    using engine::ComponentRegistry;
    // The template argument is checked by the compiler, but the string is only a key that has to
    // match the data letter for letter. Renaming a class may leave its string alone; changing the
    // string means changing every template and scene that uses it. Keys must also stay unique,
    // since two types under one name could not both be found.
    ComponentRegistry::Register<GameController>("GameController");
    ComponentRegistry::Register<PlayerData>("PlayerData");
    ComponentRegistry::Register<SDKController>("SDKController");
    // In a full run the loader comes from the scene and not from AddTableLoaderComponents. That is
    // why GameApp::BuildMainScene tests NetLoader::One for null before giving it the HTTP client.
    ComponentRegistry::Register<NetLoader>("NetLoader");
    ComponentRegistry::Register<InfoManager>("InfoManager");
    // The headless commands take this controller's LoadBattle object becoming active as the sign
    // that the home screen is reached, so they depend on the main scene resolving this name.
    ComponentRegistry::Register<UIController>("UIController");
    ComponentRegistry::Register<AudioController>("AudioController");
    ComponentRegistry::Register<CameraController>("CameraController");
    ComponentRegistry::Register<SceneCameraView>("SceneCameraView");
    ComponentRegistry::Register<HomeBackScene>("HomeBackScene");
    ComponentRegistry::Register<StageProgressCard>("StageProgressCard");
    ComponentRegistry::Register<LoadingTip>("LoadingTip");
    ComponentRegistry::Register<StageSelectList>("StageSelectList");
    ComponentRegistry::Register<TestCameraController>("TestCameraController");
    ComponentRegistry::Register<BattleController>("BattleController");
    ComponentRegistry::Register<BaseManager>("BaseManager");
    ComponentRegistry::Register<SupportController>("SupportController");
    ComponentRegistry::Register<TimeSequenceController>("TimeSequenceController");
    ComponentRegistry::Register<FortEntity>("FortEntity");
    ComponentRegistry::Register<DontDestroy>("DontDestroy");
    ComponentRegistry::Register<SelectBox>("SelectBox");
    ComponentRegistry::Register<MapBase>("MapBase");
    ComponentRegistry::Register<MapBarrack>("MapBarrack");
    ComponentRegistry::Register<MapPrepare>("MapPrepare");
    ComponentRegistry::Register<SceneLoader>("SceneLoader");
    // The spelling is part of the key. Correcting it here alone would cut off any scene that names
    // the component this way.
    ComponentRegistry::Register<NavMeshSuface>("NavMeshSuface");
    ComponentRegistry::Register<Tips>("Tips");
    ComponentRegistry::Register<BattleUIController>("BattleUIController");
    ComponentRegistry::Register<TroopListController>("TroopListController");
    ComponentRegistry::Register<TroopItem>("TroopItem");
    ComponentRegistry::Register<FirstPlayHints>("FirstPlayHints");
    ComponentRegistry::Register<StripScrollHint>("StripScrollHint");
    ComponentRegistry::Register<HeadTips>("HeadTips");
    ComponentRegistry::Register<BattleDrawPlane>("BattleDrawPlane");
    ComponentRegistry::Register<TroopCircle>("TroopCircle");
    ComponentRegistry::Register<DrawCircle>("DrawCircle");
    ComponentRegistry::Register<CanvasScalerUtil>("CanvasScalerUtil");
    ComponentRegistry::Register<GameResultPanel>("GameResultPanel");
    ComponentRegistry::Register<StoryController>("StoryController");
    ComponentRegistry::Register<PauseMenu>("PauseMenu");
    ComponentRegistry::Register<GameTips>("GameTips");
    ComponentRegistry::Register<ShowFPS>("ShowFPS");
    ComponentRegistry::Register<ParticlePlay>("ParticlePlay");
    ComponentRegistry::Register<SupportItem>("SupportItem");
    ComponentRegistry::Register<SupportUIController>("SupportUIController");
    ComponentRegistry::Register<HitBox>("HitBox");
    ComponentRegistry::Register<BulletMove>("BulletMove");
}

// GameApp::BuildTableLoaders uses NetLoader::One immediately after this call, so adding the loader
// must already have set that pointer. The registry is added along with it because the table
// commands read their results from InfoManager::One.
void AddTableLoaderComponents(engine::GameObject& object) {
    object.AddComponent<InfoManager>();
    object.AddComponent<AudioController>();
    // Added last, when the registry and the audio controller are already on the object.
    object.AddComponent<NetLoader>();
}
