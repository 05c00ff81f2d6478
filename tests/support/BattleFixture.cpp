/*
 * Sets up the small battle that a test plays and gives the test its ways of driving it. The asset
 * root is written once per process and shared, while services, controllers and table records are
 * made anew for each fixture object. Setup has a fixed order: services and asset root, then
 * controllers, then records, because the records go into the InfoManager that the controllers'
 * step creates. StartBattle, Tap, Spawn and the rest then work through engine statics and the
 * controllers' One pointers, and the destructor puts the former asset root back and uninstalls the
 * services.
 */
#include "support/BattleFixture.h"

#include "app/ComponentSetup.h"
#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/SupportController.h"
#include "battle/TimeSequenceController.h"
#include "battle_ui/BattleDrawPlane.h"
#include "battle_ui/BattleUIController.h"
#include "battle_ui/TroopListController.h"
#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Physics.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/Services.h"
#include "engine_interfaces/Templates.h"
#include "engine_interfaces/Time.h"
#include "game_flow/AssetPaths.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "platform/navigation/BakeNavMeshCommand.h"
#include "platform/settings/JsonSettings.h"
#include "platform/statistics/FileStatisticsSink.h"
#include "shell/AudioController.h"
#include "shell/CameraController.h"
#include "shell/StoryController.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "units/DefenderEntity.h"
#include "units/MovableEntity.h"
#include "units/TroopEntity.h"

#include <sstream>

namespace battle_test {

namespace {

const std::filesystem::path kShippedAssets = ARMORFRONT_SOURCE_ASSETS;

// The single AlwaysFailure node fails on each tick, so a unit running this tree gets no orders
// from it.
const char* const kIdleTree =
    R"(<root BTCPP_format="4"><BehaviorTree ID="Idle"><AlwaysFailure/></BehaviorTree></root>)";

/// A template of one empty node (a visual part, an effect, a look).
std::string EmptyNode(const std::string& name) {
    // The name is pasted in unescaped, so it must hold no quote or backslash.
    return R"({"name": ")" + name + R"("})";
}

// Fills an empty root with the files the fixture records name. A template name used in _addRecords
// needs its file here as well.
void WriteAssets(const testing_support::TempDirectory& root) {
    const std::string wrapper = "Prefabs/Running/Troops/EntityWraper.prefab.json";
    root.Write(wrapper, testing_support::ReadFile(kShippedAssets / wrapper));
    for (const char* part : {"Soldier", "TankBody", "TankTurret", "Tower"}) {
        root.Write(std::string("Prefabs/Running/Troops/") + part + ".prefab.json", EmptyNode(part));
    }
    for (const char* effect : {"FX_Scope", "FX_Boom", "FX_FortHold", "FX_FortKeep", "FX_FortScope"}) {
        root.Write(std::string("Prefabs/Running/Effects/") + effect + ".prefab.json", EmptyNode(effect));
    }
    for (const char* look : {"HQ", "FortNormal", "FortHold"}) {
        root.Write(std::string("Prefabs/Running/Scenes/") + look + ".prefab.json", EmptyNode(look));
    }
    root.Write("Prefabs/Running/Scenes/Crater.prefab.json",
               R"({"name": "Crater", "components": [{"type": "MeshRenderer", "primitive": "disc"}]})");
    // 80 x 120 of open ground: units drive, taps hit the ground. The same ground unbaked is a
    // map without its navigation graph.
    for (const char* field : {"TinyField", "UnbakedField"}) {
        // The box is centred at y = -0.5 and is 1 high, so its top face lies at y = 0, the height
        // of the base, fort and barrack points. It spans x from -40 to 40 and z from -60 to 60,
        // which holds all three.
        root.Write(std::string("Scenes/") + field + ".scene.json", R"({"name": ")" + std::string(field) +
                                                                       R"(", "objects": [
        {"name": "Ground", "layer": "MapBottom", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [80, 1, 120]}]}]})");
    }
    // Baking reads the scene file, so it has to come after the loop above. A failed bake is
    // reported by the expectation in whichever test asked for the root first, and the remaining
    // files are still written.
    std::ostringstream out, err;
    engine::BakeNavMeshCommand("TinyField", root.Path(), out, err);
    EXPECT_EQ(err.str(), "");
    // The units' trees do nothing: every test drives its units itself.
    for (const std::string* tree :
         {&AssetPaths::MyMovableTree, &AssetPaths::EnemyMovableTree, &AssetPaths::DefenderTree}) {
        root.Write(*tree + ".xml", kIdleTree);
    }
}

// Gives the values that the troop records share; _addRecords then edits what differs. Cost, Space
// and Traning are not set here, so a record that is not edited keeps the defaults of TroopInfo for
// them. The -1 ids stand for no linked record.
TroopInfo MakeTroop(int id, int bid, int tid, int star, const std::string& prefab,
                    const std::string& prefab1 = "", const std::string& prefab2 = "") {
    TroopInfo troop;
    troop.ID = id;
    troop.BID = bid;
    troop.TID = tid;
    troop.Star = star;
    troop.Name = "troop" + std::to_string(id);
    troop.Prefab = prefab;
    troop.Prefab1 = prefab1;
    troop.Prefab2 = prefab2;
    troop.Radius = 1;
    troop.HP = 100;
    troop.Move = 5;
    troop.Roration = 360;
    troop.UpRoration = 90;
    troop.Range = 10;
    troop.Interval = 1;
    troop.HitID = -1;
    troop.AttackID = -1;
    troop.EffectID = -1;
    troop.ClipsID = -1;
    troop.SoundID = -1;
    return troop;
}

EffectInfo MakeEffect(int id, const std::string& name, float duration) {
    EffectInfo effect;
    effect.ID = id;
    effect.Name = name;
    effect.Duration = duration;
    return effect;
}

// Each stage made here points at produce record 1, attachment 1 and final story 1, so _addRecords
// must add all three. ProduceSpaceMin and ProduceSpaceMax are both 6, which leaves no spread in
// that range and keeps tests repeatable.
StageInfo MakeStage(int id, int stageType) {
    StageInfo stage;
    stage.ID = id;
    stage.Name = "stage" + std::to_string(id);
    stage.Scene = "TinyField";
    stage.StageType = stageType;
    stage.Level = 1;
    stage.SpaceLimit = 20;
    stage.Resources = 100;
    stage.Earnings = 3;
    stage.StageSpace = 20;
    stage.StartDelay = 10;
    stage.ProduceInterval = 30;
    stage.BaseProduceID = 1;
    stage.ProduceSpaceMin = 6;
    stage.ProduceSpaceMax = 6;
    stage.RaidSpace = 4;
    stage.RaidCD = 15;
    stage.Finally = 5;
    stage.PrepareStoryID = -1;
    stage.FinalStoryID = 1;
    stage.AttachmentID = 1;
    return stage;
}

// Order repeats the id, so supports sorted by either come out alike. The -1 links are overwritten
// only for the bombardment.
SupportInfo MakeSupport(int id, int tid, int traning) {
    SupportInfo support;
    support.ID = id;
    support.Order = id;
    support.TID = tid;
    support.Name = "support" + std::to_string(id);
    support.Traning = traning;
    support.ScopeEffectID = -1;
    support.AttackEffectID = -1;
    support.AttackID = -1;
    support.SoundID = -1;
    return support;
}

// Each row belongs to the endless stage and uses produce record 1. WaveStart and WaveEnd are the
// first and last wave that the row covers, so equal values mean one wave.
EndlessInfo Wave(int id, int waveStart, int waveEnd, int space, int cycleMin, int cycleMax) {
    EndlessInfo wave;
    wave.ID = id;
    wave.StageID = kEndlessStage;
    wave.WaveStart = waveStart;
    wave.WaveEnd = waveEnd;
    wave.Space = space;
    wave.CycleMin = cycleMin;
    wave.CycleMax = cycleMax;
    wave.ProduceID = 1;
    return wave;
}

void RegisterOnce() {
    // A function-local static is initialised on the first call only, so the comma expression
    // registers the components once per process however many fixtures are built.
    static const bool registered = (RegisterGameComponents(), true);
    (void)registered;
}

template <class T>
T* AddController(const char* name) {
    return engine::GameObject::Create(name)->AddComponent<T>();
}

}  // namespace

// The first call creates and fills the folder, and later calls return the same path. `root` is
// declared before `written` because WriteAssets needs the folder to exist. Tests must not write
// here, since the next test would see the change; OwnAssetRoot is for that.
const std::filesystem::path& FixtureAssetRoot() {
    static const testing_support::TempDirectory root;
    static const bool written = (WriteAssets(root), true);
    (void)written;
    return root.Path();
}

// The initialisers lean on the order of declaration in the class: `data` comes before the settings
// and statistics that use its path, and `world` exists before the body creates objects. The former
// asset root is read here, before the body replaces it.
BattleFixture::BattleFixture()
    : settings(std::make_unique<engine::JsonSettings>(data.Path())),
      statistics(std::make_unique<engine::FileStatisticsSink>(data.Path())),
      _previousRoot(engine::Resources::Shared().Root()) {
    // Services gets raw pointers while the fixture keeps ownership, so the destructor has to
    // uninstall them before the members are destroyed.
    engine::Services::Install(settings.get(), nullptr, statistics.get());
    RegisterOnce();
    // The layer matrix is process-wide and other suites change it: each battle sets the game's.
    GameController::DefineLayers();
    // The caches are cleared along with the change of root, or a template or tree read from
    // another root could be served under the same name.
    engine::Resources::SetShared(FixtureAssetRoot());
    engine::Templates::ClearCache();
    engine::BehaviorTree::ClearAssetCache();
    _addControllers();
    _addRecords();
    // The start-up screens are not part of a battle: the first frame opens the logo, whose
    // routine is stopped at once.
    world.StepFrame(0.02);
    UIController::One->StopAllRoutines();
}

// Makes the private copy on the first call and returns the same folder afterwards. Call it before
// loading the assets a test adds or changes, because only loads after the switch look in the copy.
const std::filesystem::path& BattleFixture::OwnAssetRoot() {
    if (!_ownAssets) {
        _ownAssets = std::make_unique<testing_support::TempDirectory>();
        // The target folder already exists, so the recursive copy puts the contents of the shared
        // root straight into it, including whatever the bake wrote there.
        std::filesystem::copy(FixtureAssetRoot(), _ownAssets->Path(),
                              std::filesystem::copy_options::recursive);
        engine::Resources::SetShared(_ownAssets->Path());
        engine::Templates::ClearCache();
        engine::BehaviorTree::ClearAssetCache();
    }
    return _ownAssets->Path();
}

// The body runs before the members are destroyed, so the shared root no longer points at
// _ownAssets when that folder is deleted, and the services are uninstalled while the settings and
// statistics still exist.
BattleFixture::~BattleFixture() {
    engine::Templates::ClearCache();
    engine::Resources::SetShared(_previousRoot);
    engine::Services::Uninstall();
}

// Creates the objects that a battle looks up through One pointers. InfoManager must be among them
// before _addRecords runs, as that method dereferences InfoManager::One.
void BattleFixture::_addControllers() {
    engine::GameObject* flow = engine::GameObject::Create("GameController");
    flow->AddComponent<InfoManager>();
    flow->AddComponent<PlayerData>();
    flow->AddComponent<GameController>();
    AddController<AudioController>("AudioController");
    // The story box sits on the shell's story panel, where the shell finds it.
    engine::GameObject* shell = engine::GameObject::Create("UIController");
    engine::GameObject* storyPanel = engine::GameObject::Create("StoryPanel", shell);
    storyPanel->SetActive(false);
    storyPanel->AddComponent<StoryController>();
    shell->AddComponent<UIController>();
    AddController<BattleUIController>("BattleUIController");
    AddController<TroopListController>("TroopListController");
    AddController<BattleDrawPlane>("BattleDrawPlane");
    // The battle camera looks straight down on the field from 100 units up.
    engine::GameObject* camera = engine::GameObject::Create("MainCamera");
    camera->GetTransform().SetPosition(engine::Vector3(0, 100, 0));
    camera->GetTransform().SetEulerAngles(engine::Vector3(90, 0, 0));
    // Tap projects through Camera::Main(), so this camera has to be the main one.
    camera->AddComponent<engine::Camera>()->SetMain(true);
    camera->AddComponent<CameraController>();
    AddController<BaseManager>("BaseManager");
    AddController<SupportController>("SupportController");
    AddController<TimeSequenceController>("TimeSequenceController");
    engine::GameObject* battle = engine::GameObject::Create("BattleController");
    // The flag is cleared before any frame has run, so the tree does not start by itself when its
    // object becomes enabled.
    battle->AddComponent<engine::BehaviorTree>()->startWhenEnabled = false;
    battle->AddComponent<BattleController>();
}

// Fills the tables directly, without parsing table files. Records that hold pointers to others
// come after their targets: effects before the fort, troops and the fort before the attachment.
void BattleFixture::_addRecords() {
    InfoManager& tables = *InfoManager::One;
    tables.AllTroopDic.TryAdd(1000, MakeTroop(1000, 100, 1000, 0, "HQ"));
    tables.AllTroopDic.TryAdd(kInfantry, MakeTroop(kInfantry, TroopEntity::BIDSolider, 1, 0, "Soldier"));
    tables.AllTroopDic.TryAdd(kTank, MakeTroop(kTank, TroopEntity::BIDTank, 2, 0, "TankBody", "TankTurret"));
    tables.AllTroopDic.TryAdd(kTankStar1,
                              MakeTroop(kTankStar1, TroopEntity::BIDTank, 2, 1, "TankBody", "TankTurret"));
    // The empty string is the second part and "TankTurret" the third, which makes the gap this
    // record is for.
    tables.AllTroopDic.TryAdd(
        kBrokenRecord, MakeTroop(kBrokenRecord, TroopEntity::BIDArmored, 4, 0, "TankBody", "", "TankTurret"));
    tables.AllTroopDic.TryAdd(kTower, MakeTroop(kTower, TroopEntity::BIDDefender, 5, 0, "Tower"));
    tables.AllTroopDic.TryAdd(kEnemySmall, MakeTroop(kEnemySmall, TroopEntity::BIDSolider, 11, 0, "Soldier"));
    tables.AllTroopDic.TryAdd(kEnemyLarge, MakeTroop(kEnemyLarge, TroopEntity::BIDSolider, 12, 0, "Soldier"));
    // At returns a const reference, so the cast is what lets the stored record be changed in
    // place. An id must have been added above before it is edited.
    auto edit = [&tables](int id) -> TroopInfo& { return const_cast<TroopInfo&>(tables.AllTroopDic.At(id)); };
    // The same 500 is given as TroopHP in the attachment's base below; change the two together.
    edit(1000).HP = 500;
    edit(1000).Space = 0;
    edit(kInfantry).Cost = 10;
    edit(kInfantry).Space = 2;
    edit(kInfantry).Traning = 5;
    edit(kTank).Cost = 40;
    edit(kTank).Space = 4;
    edit(kTankStar1).Cost = 50;
    edit(kTankStar1).Traning = 10;
    edit(kBrokenRecord).Cost = 30;
    edit(kBrokenRecord).Space = 3;
    edit(kTower).Cost = 60;
    edit(kTower).Space = 1;
    edit(kEnemySmall).Space = 3;
    edit(kEnemyLarge).Space = 5;

    // Record -1 gives the -1 effect ids of the helper records something to resolve to. Its empty
    // name means that no effect template stands behind it.
    tables.EffectDic.TryAdd(-1, MakeEffect(-1, "", 0));
    tables.EffectDic.TryAdd(1, MakeEffect(1, "FX_Scope", 0));
    tables.EffectDic.TryAdd(2, MakeEffect(2, "FX_Boom", 1));
    tables.EffectDic.TryAdd(3, MakeEffect(3, "FX_FortHold", 1));
    tables.EffectDic.TryAdd(4, MakeEffect(4, "FX_FortKeep", 0));
    tables.EffectDic.TryAdd(5, MakeEffect(5, "FX_FortScope", 0));

    // The keys are TIDs, not troop ids, so key 2 covers both kTank and kTankStar1. With the
    // bombardment's damage of 10, infantry takes 10 x 1.5 = 15 and the headquarters 10. The enemy
    // infantry have TIDs 11 and 12 and so have no entry here.
    AttackInfo attack;
    attack.ID = 1;
    attack.Map.TryAdd(1, 1.5f);     // infantry
    attack.Map.TryAdd(2, 0.25f);    // tanks: 0.25 x 10 = 2.5 rounds to 2
    attack.Map.TryAdd(1000, 1.0f);  // the headquarters
    tables.AttackDic.TryAdd(1, std::move(attack));

    FortInfo fort;
    fort.ID = 1;
    fort.PrefabName = "FortNormal";
    fort.HoldPrefabName = "FortHold";
    fort.Scope = 5;
    fort.WaitForHold = 2;
    fort.WaitForLost = 3;
    fort.Resources = 4;
    fort.SpaceLimit = 6;
    // The fort keeps the addresses of stored effect records, so those records must stay in the
    // table as long as the fort does.
    fort.HoldEffectInfo = &tables.EffectDic.At(3);
    fort.KeepEffectInfo = &tables.EffectDic.At(4);
    fort.ScopeEffectInfo = &tables.EffectDic.At(5);
    // The attachment needs the address of the stored record, which TryAdd returns; the local
    // `fort` has been moved from.
    const FortInfo* fortRecord = tables.FortDic.TryAdd(1, std::move(fort));

    AttachmentInfo attachment;
    attachment.ID = 1;
    attachment.Base.TroopInfo = &tables.AllTroopDic.At(1000);
    attachment.Base.TroopHP = 500;
    attachment.Base.TroopPosition = kBasePosition;
    attachment.PreparePoints = {engine::Vector3(5, 0, -10), engine::Vector3(-5, 0, -10)};
    attachment.BarrackPoints = {kBarrackPoint};
    attachment.Forts.push_back(FortInAttachment{fortRecord, kFortPosition, engine::Vector3(0)});
    tables.AttachmentDic.TryAdd(1, std::move(attachment));

    RankInfo rank;
    rank.ID = 0;
    rank.Resources = 50;
    rank.Space = 5;
    rank.Earnings = 2;
    rank.BaseHP = 100;
    tables.RankDic.TryAdd(0, rank);

    TroopProduceInfo produce;
    // The first list is the header row, whose columns after "ID" are troop ids; the text is one
    // data row. "1,1,1" therefore reads as record 1 with a 1 under both 11 and 12, which admits
    // both enemy troops.
    produce.Parse({"ID", std::to_string(kEnemySmall), std::to_string(kEnemyLarge)}, "1,1,1");
    tables.TroopProduceDic.TryAdd(1, std::move(produce));

    // The list holds pointers to the records in StageDic, and its order is the stage index: index
    // 0 is stage 1 and index 1 is stage 2. The endless stage goes into StageDic alone, so normal
    // play cannot reach it by index.
    tables.NormalStageList.push_back(tables.StageDic.TryAdd(1, MakeStage(1, 0)));
    StageInfo opening = MakeStage(2, 0);
    opening.PrepareStoryID = 1;
    tables.NormalStageList.push_back(tables.StageDic.TryAdd(2, opening));
    tables.StageDic.TryAdd(kEndlessStage, MakeStage(kEndlessStage, 1));

    // One story serves both as the opening of stage 2 and as the FinalStoryID of every stage from
    // MakeStage.
    StoryInfo story;
    story.ID = 1;
    story.CloseButton = 1;
    story.SoundID = -1;
    tables.StoryDic.TryAdd(1, story);

    tables.SupportDic.TryAdd(kSpaceSupport, MakeSupport(kSpaceSupport, SupportController::STIDSpace, 30));
    tables.SupportDic.TryAdd(kFundsSupport, MakeSupport(kFundsSupport, SupportController::STIDResource, 20));
    SupportInfo bombardment = MakeSupport(kBombardment, SupportController::STIDCallSupport, 25);
    // These ids lead to FX_Scope, FX_Boom and the factors of attack 1 added above, and "Crater" to
    // the template from WriteAssets. Renaming one end breaks the link.
    bombardment.ScopeEffectID = 1;
    bombardment.AttackEffectID = 2;
    bombardment.FirstBulletDelay = 1;
    bombardment.BulletInterval = 0.5f;
    bombardment.BulletCount = 3;
    bombardment.Scope = 2;
    bombardment.Range = 4;
    bombardment.Damage = 10;
    bombardment.AttackID = 1;
    bombardment.BulletCrater = "Crater";
    tables.SupportDic.TryAdd(kBombardment, bombardment);
    tables.SupportDic.TryAdd(kNoEffectSupport,
                             MakeSupport(kNoEffectSupport, SupportController::STIDRandom, 10));

    tables.EndlessDic.TryAdd(1, Wave(1, 1, 1, 3, 10, 15));
    tables.EndlessDic.TryAdd(2, Wave(2, 2, 2, 5, 20, 21));
    tables.EndlessDic.TryAdd(3, Wave(3, 3, 3, 8, 30, 31));
    // The wave lists are derived from EndlessDic, so this must come after the last row is added. A
    // test that changes the rows later has to build the lists again.
    BuildEndlessWaveLists(tables.EndlessDic, tables.EndlessExpanDic);
}

// Any value other than LoadEndlessBattle takes the normal route. A failed ASSERT leaves only this
// method, so the calling test carries on unless it checks HasFatalFailure. The 1000 bounds the
// wait, so a load that never finishes fails instead of hanging.
void BattleFixture::StartBattle(RunState loading) {
    RunState started = RunState::NormalBattleStart;
    if (loading == RunState::LoadEndlessBattle) {
        GameController::One->LoadEndlessBattle();
        started = RunState::EndlessBattleStart;
    } else {
        GameController::One->LoadNormalBattle();
    }
    ASSERT_TRUE(world.RunUntil([started] { return GameController::One->CurrentState == started; }, 1000));
}

void BattleFixture::LeaveBattle() {
    BattleController::One->BattleOver();
    // Only "TinyField" is watched, the scene MakeStage gives its stages. For a stage moved to
    // another scene the condition would hold at once, and the test would need a wait of its own.
    ASSERT_TRUE(world.RunUntil([] { return engine::SceneManager::FindScene("TinyField") == nullptr; }, 100));
}

void BattleFixture::Steps(int frames) {
    for (int i = 0; i < frames; ++i) {
        world.StepFrame(engine::Clock::kFixedDelta);
    }
}

// Counts battle time, not frames, so the number of frames depends on the time scale: one second
// takes about 50 steps of 0.02 s at normal speed. The clock may pass the end by part of a step.
// The battle must not be paused on the way.
void BattleFixture::RunSeconds(float seconds) {
    const float end = BattleController::One->GetBattlePass() + seconds;
    ASSERT_GT(engine::Time::TimeScale(), 0) << "the battle is paused: its clock would never get there";
    while (BattleController::One->GetBattlePass() < end) {
        Steps(1);
    }
}

// The parameter hides the fixture's member `world` in this method. No frame is run here, so a test
// steps the world itself before it looks for effects that need one.
void BattleFixture::Tap(const engine::Vector3& world) {
    const engine::Vector3 screen = engine::Camera::Main()->WorldToScreenPoint(world);
    const engine::Vector2 point(screen.x, screen.y);
    engine::Gestures::TouchDown(0, point);
    engine::Gestures::TouchUp(0, point);
}

TroopEntity* BattleFixture::Spawn(int troopId, bool my, const engine::Vector3& position) {
    TroopEntity* unit = BattleController::One->LoadTroopEntity(Troop(troopId), my);
    // ASSERT_NE needs a function returning void, so the failure is recorded with EXPECT_NE and the
    // null is returned for the caller to handle.
    EXPECT_NE(unit, nullptr) << "troop " << troopId;
    if (unit == nullptr) {
        return nullptr;
    }
    // The unit is placed before it is registered, so the managers never hold it at the position it
    // was built at.
    unit->Owner().GetTransform().SetPosition(position);
    if (my) {
        BaseManager::One->_addTroop(unit);
    } else {
        // An enemy has to be entered twice, in the barracks manager's own list and with the battle
        // controller; a unit of the player's goes through the base manager instead.
        BattleController::One->GetBarracksManager()->Troops.push_back(unit);
        BattleController::One->AddTroops(unit);
    }
    return unit;
}

// These lookups return references into the live tables, so a change made through Tables() shows up
// in them.
const StageInfo& BattleFixture::Stage(int id) const {
    return InfoManager::One->StageDic.At(id);
}
const TroopInfo& BattleFixture::Troop(int id) const {
    return InfoManager::One->AllTroopDic.At(id);
}
const SupportInfo& BattleFixture::Support(int id) const {
    return InfoManager::One->SupportDic.At(id);
}
InfoManager& BattleFixture::Tables() const {
    return *InfoManager::One;
}

}  // namespace battle_test
