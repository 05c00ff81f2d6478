/*
 * Plays the object tree through small worlds: looking up components, transforms, hook order,
 * updates, fixed steps, scenes, handles and pooled names. Each test makes a World first, because
 * GameObject::Create and SceneManager are static and are not handed one. Changes then take effect
 * either at once, as with DestroyNow and SetActive, or in world.StepFrame, which runs starts,
 * updates and fixed steps and completes deferred destruction and scene requests. Probe records
 * which hooks ran and how often, while Marker is a bare component to search for. Handles show
 * whether an object is still there without touching a pointer that may be dead.
 */
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/Time.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include <string>
#include <vector>

using engine::GameObject;
using engine::Vector3;

namespace {

// Records its life so the order of hooks can be checked.
struct Probe : engine::Component {
    // The flags ask the base for both frame and fixed updates. The log is borrowed, so it must
    // live until the probe's last hook; without one the probe only counts.
    explicit Probe(std::vector<std::string>* log = nullptr, std::string tag = "")
        : engine::Component(engine::kFrameUpdate | engine::kFixedUpdate), log(log), tag(std::move(tag)) {}
    void Awake() override { Note("awake"); }
    void Start() override { Note("start"); }
    // Updates are counted and not noted, so the log holds the one-time and on/off hooks alone and
    // can be compared whole.
    void Update(float) override { ++updates; }
    void FixedUpdate(float) override { ++fixedUpdates; }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void Note(const std::string& what) {
        if (log) {
            log->push_back(tag + what);
        }
    }
    std::vector<std::string>* log;
    std::string tag;
    int updates = 0;
    int fixedUpdates = 0;
};

struct Marker : engine::Component {};

// Compares each axis within 1e-4, since a rotation by 90 degrees in floats leaves tiny remainders
// where the exact result is 0.
bool Near(const Vector3& a, const Vector3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

}  // namespace

TEST(ObjectTree, ComponentsAreFoundOnSelfChildrenAndParents) {
    engine::World world;
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child", root);
    GameObject* grandchild = GameObject::Create("grandchild", child);
    Marker* onGrandchild = grandchild->AddComponent<Marker>();
    Probe* onRoot = root->AddComponent<Probe>();

    EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), onGrandchild);
    EXPECT_EQ(grandchild->GetComponentInParent<Probe>(), onRoot);
    // The path starts below the object it is asked of, so root's own name is not part of it.
    EXPECT_EQ(root->FindByPath("child/grandchild"), grandchild);
    EXPECT_EQ(root->FindByPath("child/nobody"), nullptr);

    // Only child is switched off; grandchild keeps its own flag but is skipped because an object
    // above it is inactive.
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr) << "inactive children are skipped";
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), onGrandchild);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 1u);
}

TEST(ObjectTree, WorldTransformFollowsParents) {
    engine::World world;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    // The child's offset is turned first and the parent's position added after: (0,0,2) becomes
    // (2,0,0), and with (10,0,0) that makes (12,0,0).
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    child->GetTransform().SetLocalPosition({0, 0, 2});

    // A quarter turn about y turns forward (z) toward +x.
    EXPECT_TRUE(Near(child->GetTransform().Position(), {12, 0, 0}));
    EXPECT_TRUE(Near(child->GetTransform().Forward(), {1, 0, 0}));

    parent->GetTransform().SetLocalPosition({0, 0, 0});
    EXPECT_TRUE(Near(child->GetTransform().Position(), {2, 0, 0})) << "a moved parent moves the child";

    // Without a parent, local and world values are the same, so the quarter turn that came from
    // the parent must now appear in the child's own angles.
    child->SetParent(nullptr, true);
    EXPECT_TRUE(Near(child->GetTransform().Position(), {2, 0, 0})) << "keepWorld keeps the world position";
    EXPECT_TRUE(Near(child->GetTransform().LocalEulerAngles(), {0, 90, 0}));
}

TEST(ObjectTree, HooksRunInOrderAndInactiveObjectsWaitToWake) {
    engine::World world;
    std::vector<std::string> log;
    GameObject* hidden = GameObject::Create("hidden");
    // Switched off before the probe is added; on an active object Awake would not be held back.
    hidden->SetActive(false);
    Probe* probe = hidden->AddComponent<Probe>(&log);
    EXPECT_TRUE(log.empty()) << "no Awake while inactive";

    hidden->SetActive(true);
    world.StepFrame(0.02);
    hidden->SetActive(false);
    // Destroyed before the comparison so that "destroy" is in the log. The log is also declared
    // after the world and dies before it, so a probe left to the world would write to a dead
    // vector.
    GameObject::DestroyNow(hidden);
    EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable", "start", "disable", "destroy"}));
    (void)probe;
}

TEST(ObjectTree, DestroyIsDeferredAndHandlesReadNoneAfterwards) {
    engine::World world;
    GameObject* target = GameObject::Create("target");
    GameObject* later = GameObject::Create("later");
    engine::Handle<GameObject> handle(target);
    engine::Handle<GameObject> laterHandle(later);

    GameObject::Destroy(target);
    // The delay runs in scaled time from this call, made at time 0.
    GameObject::Destroy(later, 0.5f);
    EXPECT_TRUE(handle) << "still there until the end of the frame";
    EXPECT_TRUE(target->IsDestroying());
    world.StepFrame(0.1);
    EXPECT_FALSE(handle);
    EXPECT_TRUE(laterHandle);

    // A new object may reuse the slot; the old handle must not see it.
    GameObject* reuse = GameObject::Create("reuse");
    EXPECT_FALSE(handle);
    EXPECT_NE(handle.Get(), reuse);

    world.RunUntil([&] { return !laterHandle; }, 100);
    // The 0.1 s frame above counts toward the delay, so the object goes near 0.5 and not 0.6.
    EXPECT_NEAR(engine::World::Current().GetClock().scaledTime, 0.5, 0.02);
}

TEST(ObjectTree, UpdatesStopWhileInactiveOrDisabled) {
    engine::World world;
    GameObject* object = GameObject::Create("object");
    Probe* probe = object->AddComponent<Probe>();
    world.StepFrame(0.02);  // Start, then the first Update
    EXPECT_EQ(probe->updates, 1);
    probe->SetEnabled(false);
    world.StepFrame(0.02);
    object->SetActive(false);
    // Enabled again, but under an inactive object: the frame before tested the component's flag,
    // this one tests the object's. Neither may add an update, so the count stays 1 until both are
    // on.
    probe->SetEnabled(true);
    world.StepFrame(0.02);
    EXPECT_EQ(probe->updates, 1);
    object->SetActive(true);
    world.StepFrame(0.02);
    EXPECT_EQ(probe->updates, 2);
}

TEST(ObjectTree, FixedStepsFollowScaledTime) {
    engine::World world;
    Probe* probe = GameObject::Create("object")->AddComponent<Probe>();
    // A frame of no length starts the probe without using up any fixed time.
    world.StepFrame(0.0);  // let it start
    struct Case {
        float timeScale;
        double frame;
        int frames;
        int expectedSteps;
    };
    // A fixed step is 0.02 s, so 0.1 s gives 5. At half speed a 0.02 s frame adds only 0.01 s, so
    // 4 frames give 2 steps, which needs the remainder to be carried from frame to frame. The
    // capped case comes last because it leaves half a step over, which would count toward a
    // following case.
    for (const Case& c : {Case{1, 0.1, 1, 5}, Case{0, 0.1, 10, 0}, Case{0.5, 0.02, 4, 2}, Case{1, 1.0, 1, 12}}) {
        engine::Time::SetTimeScale(c.timeScale);
        const int before = probe->fixedUpdates;
        for (int i = 0; i < c.frames; ++i) {
            world.StepFrame(c.frame);
        }
        // A one-second frame is capped to 0.25 s: 12.5 steps' worth, so 12 now.
        EXPECT_EQ(probe->fixedUpdates - before, c.expectedSteps) << "time scale " << c.timeScale;
    }
}

TEST(ObjectTree, DontDestroyOnLoadSurvivesSceneUnload) {
    engine::World world;
    // The builder does not name the scene when it creates; the object must still land in the scene
    // being built, which the count of roots below checks.
    engine::SceneManager::SetSceneBuilder([](engine::Scene&) {
        GameObject::Create("ground");
        return true;
    });
    auto load = engine::SceneManager::LoadSceneAdditiveAsync("Map_Test");
    EXPECT_FALSE(load->IsDone());
    world.StepFrame(0.02);
    ASSERT_TRUE(load->IsDone());
    engine::Scene* map = engine::SceneManager::FindScene("Map_Test");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->Roots().size(), 1u);
    engine::Handle<GameObject> ground(map->Roots()[0].get());

    // Makes the map the scene that new objects join. Otherwise kept would not belong to it, and
    // surviving its unload would prove nothing.
    engine::SceneManager::SetActiveScene(map);
    GameObject* kept = GameObject::Create("kept");
    engine::SceneManager::DontDestroyOnLoad(kept);
    engine::Handle<GameObject> keptHandle(kept);

    auto unload = engine::SceneManager::UnloadSceneAsync("Map_Test");
    world.StepFrame(0.02);
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FALSE(ground);
    EXPECT_TRUE(keptHandle);
    // The unloaded map was the active scene, so the main scene has to take its place.
    EXPECT_EQ(engine::SceneManager::ActiveScene(), &world.MainScene());
}

TEST(ObjectTree, AnAdditiveLoadBuildsAtOnceAndAnUnloadTakesTheEarliestOfAName) {
    engine::World world;
    int built = 0;
    engine::SceneManager::SetSceneBuilder([&built](engine::Scene&) {
        // The number in the name tells the copies apart, as both scenes are called Home.
        GameObject::Create("ground" + std::to_string(++built));
        return true;
    });
    ASSERT_TRUE(engine::SceneManager::LoadSceneAdditive("Home"));
    engine::Scene* first = engine::SceneManager::FindScene("Home");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->Roots().size(), 1u);
    EXPECT_EQ(engine::SceneManager::ActiveScene(), &world.MainScene()) << "the active scene stays";
    engine::Handle<GameObject> firstGround(first->Roots()[0].get());

    // Shown, hidden and shown again within one frame: the new copy stands, the old one goes.
    auto unload = engine::SceneManager::UnloadSceneAsync("Home");
    // Loaded while the unload is still pending, so for a moment two scenes bear the name. The
    // unload must take the one that stood when it was asked for.
    ASSERT_TRUE(engine::SceneManager::LoadSceneAdditive("Home"));
    world.StepFrame(0.02);
    EXPECT_TRUE(unload->Succeeded());
    EXPECT_FALSE(firstGround);
    engine::Scene* second = engine::SceneManager::FindScene("Home");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->Roots().size(), 1u);
    EXPECT_EQ(second->Roots()[0]->Name(), "ground2");

    engine::LogCapture log;
    // A builder that returns false makes the load fail, and the failure is logged with the scene's
    // name.
    engine::SceneManager::SetSceneBuilder([](engine::Scene&) { return false; });
    EXPECT_FALSE(engine::SceneManager::LoadSceneAdditive("Broken"));
    EXPECT_TRUE(log.Contains("scene Broken could not be loaded"));
}

// Lists hold their first element inline and move to the heap beyond it; destroying, moving and
// adding objects across that border must keep the order and lose nothing.
TEST(ObjectTree, ChildrenAndComponentsKeepTheirOrderThroughAdditionsAndRemovals) {
    engine::World world;
    GameObject* root = GameObject::Create("root");
    std::vector<GameObject*> children;
    for (int i = 0; i < 6; ++i) {
        children.push_back(GameObject::Create("c" + std::to_string(i), root));
    }
    auto names = [root] {
        std::string joined;
        for (const auto& child : root->Children()) {
            joined += child->Name() + " ";
        }
        return joined;
    };
    // Removes the first child and then one from the middle, and the move of c5 takes the last, so
    // each place in the list is tried. Of c0 to c5 this leaves c1, c2 and c4.
    GameObject::DestroyNow(children[0]);
    GameObject::DestroyNow(children[3]);
    children[5]->SetParent(children[1]);
    EXPECT_EQ(names(), "c1 c2 c4 ");
    EXPECT_EQ(children[1]->FindChild("c5"), children[5]);
    // c5 hangs below c1 by now and moves out with it, so its scene is checked too.
    children[1]->SetParent(nullptr);  // a root again, in the scene it was in
    EXPECT_EQ(children[5]->GetScene(), root->GetScene());
    GameObject::DestroyNow(children[2]);
    GameObject::DestroyNow(children[4]);
    EXPECT_TRUE(root->Children().empty());
    // The emptied list must be able to fill again.
    GameObject::Create("again", root);
    EXPECT_EQ(names(), "again ");

    Marker* first = root->AddComponent<Marker>();
    Probe* second = root->AddComponent<Probe>();
    // The elements of a braced list are evaluated left to right, so more[0] is added before
    // more[1]. The order checked below relies on that.
    std::vector<Marker*> more = {root->AddComponent<Marker>(), root->AddComponent<Marker>()};
    EXPECT_EQ(root->GetComponent<Marker>(), first);
    EXPECT_EQ(root->GetComponent<Probe>(), second);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{first, more[0], more[1]}));
}

// Handles are backed by slots in pages; thousands of objects span several pages, and freed
// slots handed out again must not answer for the objects that held them before.
TEST(ObjectTree, HandlesStayTrueAcrossThousandsOfObjectsAndReusedSlots) {
    engine::World world;
    std::vector<engine::Handle<GameObject>> handles;
    for (int i = 0; i < 10000; ++i) {
        handles.emplace_back(GameObject::Create("o" + std::to_string(i)));
    }
    // Destroys every second object, leaving 5000 freed slots scattered among living ones.
    for (size_t i = 0; i < handles.size(); i += 2) {
        GameObject::DestroyNow(handles[i].Get());
    }
    std::vector<engine::Handle<GameObject>> newcomers;
    // As many newcomers as there are freed slots, so that old slots can be handed out again while
    // the old handles are still held.
    for (int i = 0; i < 5000; ++i) {
        newcomers.emplace_back(GameObject::Create("n" + std::to_string(i)));
    }
    int wrong = 0;
    for (size_t i = 0; i < handles.size(); ++i) {
        const bool alive = i % 2 == 1;
        // Counts a handle that disagrees with its object's fate, or one that leads to another
        // object. The name is read only when the object should be alive and the handle says so;
        // the order of the tests keeps a dead handle from being followed.
        wrong += static_cast<bool>(handles[i]) != alive ||
                 (alive && handles[i]->Name() != "o" + std::to_string(i));
    }
    for (size_t i = 0; i < newcomers.size(); ++i) {
        wrong += !newcomers[i] || newcomers[i]->Name() != "n" + std::to_string(i);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ObjectTree, NamesLeaveThePoolWithTheirLastBearer) {
    engine::World world;
    // All counts are taken relative to this one, so names already pooled do not matter. The two
    // bodies add one name and the numbered objects 100, hence 101.
    const size_t before = GameObject::PooledNameCount();
    GameObject* body = GameObject::Create("Body");
    GameObject* twin = GameObject::Create("Body");
    std::vector<GameObject*> numbered;
    for (int i = 0; i < 100; ++i) {
        numbered.push_back(GameObject::Create("entity_" + std::to_string(i)));
    }
    EXPECT_EQ(GameObject::PooledNameCount(), before + 101) << "a shared name is pooled once";

    for (GameObject* object : numbered) {
        GameObject::DestroyNow(object);
    }
    EXPECT_EQ(GameObject::PooledNameCount(), before + 1);

    GameObject::DestroyNow(body);
    EXPECT_EQ(twin->Name(), "Body") << "the name stays while another object bears it";
    // twin is the last bearer here, so letting go of the old name before taking the new one could
    // lose the text in between.
    twin->SetName("Body");
    EXPECT_EQ(twin->Name(), "Body") << "renaming to the same name keeps it";
    twin->SetName("Hull");
    EXPECT_EQ(twin->Name(), "Hull");
    // Hull came in and Body went out, so the count is the same as before the renaming.
    EXPECT_EQ(GameObject::PooledNameCount(), before + 1) << "the old name left with its last bearer";
    GameObject::DestroyNow(twin);
    EXPECT_EQ(GameObject::PooledNameCount(), before);
}
