/*
 * Checks when a scene wakes, starts, updates and destroys its components, how transforms and
 * lookups behave, and how coroutines resume. Recorders write their life-cycle events into one
 * shared journal; a test acts on the scene, advances it with Frames and compares the journal or
 * the update counts. A frame lasts 1/60 s unless a test changes it, so running 29 frames and then
 * one more pins an event to an exact frame.
 */
#include <algorithm>

#include "fixture.h"

namespace platform::test {
namespace {

using Journal = std::vector<std::string>;

struct SceneTest : EngineFixture {
    Journal j;
    Recorder& Make(const std::string& name, int startOrder = 0, GameObject* parent = nullptr) {
        auto& r = scene().CreateObject(name, parent).AddComponent<Recorder>(&j, name);
        // Awake has already run inside AddComponent, but Start waits for a frame, so setting the
        // order here is still in time.
        r.startOrder = startOrder;
        return r;
    }
};

TEST_F(SceneTest, AwakeAtCreationStartsByOrderBeforeFirstUpdateOnce) {
    auto& a = Make("a", 5);
    auto& b = Make("b", -1);
    auto& c = Make("c", 5);
    EXPECT_EQ(j, (Journal{"a.Awake", "b.Awake", "c.Awake"}));
    EXPECT_EQ(a.updates, 0);
    Frames(1);
    // The lowest order starts first; a and c tie at 5 and keep their creation order.
    EXPECT_EQ(j, (Journal{"a.Awake", "b.Awake", "c.Awake", "b.Start", "a.Start", "c.Start"}));
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 1);
    Frames(3);
    EXPECT_EQ(std::count(j.begin(), j.end(), "c.Start"), 1);
    EXPECT_EQ(c.updates, 4);
}

TEST_F(SceneTest, InstantiateAwakesAfterPrefabInCreationOrderAndPlaced) {
    Vec3 seenAtAwake{};
    struct Probe : Component {
        Vec3* out;
        explicit Probe(Vec3* o) : out(o) {}
        void Awake() override { *out = gameObject().Position(); }
    };
    Journal inPrefab;
    auto& root = scene().Instantiate(
        [&](GameObject& r) {
            r.AddComponent<Recorder>(&j, "root");
            auto& child = scene().CreateObject("child", &r);
            child.AddComponent<Recorder>(&j, "child");
            r.AddComponent<Probe>(&seenAtAwake);
            // A copy of the journal taken inside the prefab function: it must be empty, because
            // Awake waits until the whole tree is built and the root is placed.
            inPrefab = j;
        },
        {3, 4, 0}, nullptr, "Army");
    EXPECT_TRUE(inPrefab.empty());
    EXPECT_EQ(j, (Journal{"root.Awake", "child.Awake"}));
    EXPECT_EQ(root.name, "Army");
    EXPECT_EQ(seenAtAwake, (Vec3{3, 4, 0}));
    EXPECT_EQ(root.Find("child")->Position(), (Vec3{3, 4, 0}));
}

TEST_F(SceneTest, ComponentCreatedInStartStartsInSamePass) {
    struct Spawner : Component {
        Journal* j;
        explicit Spawner(Journal* jj) : j(jj) {}
        // The new object is made while starts are being run, and it must still get its Start and
        // first Update in that same frame.
        void Start() override { scene().CreateObject("late").AddComponent<Recorder>(j, "late"); }
    };
    scene().CreateObject("s").AddComponent<Spawner>(&j);
    Frames(1);
    EXPECT_EQ(j, (Journal{"late.Awake", "late.Start"}));
    EXPECT_EQ(scene().FindByName("late")->GetComponent<Recorder>()->updates, 1);
}

TEST_F(SceneTest, InactiveObjectsWaitForStartAndTicks) {
    auto& r = Make("r");
    r.gameObject().SetActive(false);
    Frames(2);
    EXPECT_EQ(j, (Journal{"r.Awake"}));
    EXPECT_EQ(scene().FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<Recorder>(true), &r);
    r.gameObject().SetActive(true);
    EXPECT_EQ(scene().FindObjectOfType<Recorder>(), &r);
    Frames(1);
    EXPECT_EQ(j.back(), "r.Start");
    EXPECT_EQ(r.updates, 1);
    // Moving under a hidden parent hides it from lookups too; a new component shows at once.
    auto& hidden = scene().CreateObject("hidden");
    hidden.SetActive(false);
    r.gameObject().SetParent(&hidden);
    EXPECT_EQ(scene().FindObjectOfType<Recorder>(), nullptr);
    auto& other = Make("other");
    EXPECT_EQ(scene().FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{&other}));
}

// Waiting starts: a hidden one shown by a Start of the same pass starts in that pass; a disabled
// one starts once enabled (nothing else changes in the scene); a hidden one destroyed while it
// waits is simply gone.
TEST_F(SceneTest, WaitingStartsRunOnceShownOrEnabled) {
    auto& hiddenRec = Make("hidden");
    hiddenRec.gameObject().SetActive(false);
    auto& doomed = Make("doomed");
    doomed.gameObject().SetActive(false);
    auto& off = Make("off");
    off.enabled = false;
    Frames(3);
    struct Shower : Component {
        GameObject* target;
        explicit Shower(GameObject* t) : target(t) {}
        void Start() override { target->SetActive(true); }
    };
    scene().CreateObject("shower").AddComponent<Shower>(&hiddenRec.gameObject());
    scene().Destroy(doomed.gameObject());
    // Cleared after Destroy so that the doomed object's OnDestroy note goes too; a Start from it
    // would then stand out.
    j.clear();
    Frames(1);
    EXPECT_EQ(j, (Journal{"hidden.Start"}));
    off.enabled = true;
    Frames(1);
    EXPECT_EQ(j.back(), "off.Start");
}

TEST_F(SceneTest, FixedStepsOverOddFrameDurationsAndCatchUpBound) {
    struct Case { float frame; int frames; int fixedSteps; };
    // 1/60 s: 50 steps a second; 0.05 s: 2.5 steps a frame; 0.5 s: 25 due but 8 per frame at most.
    for (Case c : {Case{1.0f / 60, 60, 50}, Case{0.05f, 10, 25}, Case{0.013f, 100, 65}, Case{0.3f, 3, 24}}) {
        backend->SetFrameSeconds(c.frame);
        auto& r = Make("f");
        Frames(c.frames);
        // The first frame runs Start, then steps: every frame's time counts.
        EXPECT_EQ(r.fixed, c.fixedSteps) << "frame " << c.frame;
        engine->NewScene("again");
    }
}

TEST_F(SceneTest, TransformHierarchyAndFind) {
    auto& a = scene().CreateObject("a");
    auto& b = scene().CreateObject("b", &a);
    auto& c = scene().CreateObject("c", &b);
    a.localPosition = {10, 0, 0};
    a.localScale = {2, 2, 1};
    b.localPosition = {1, 1, 0};
    c.localPosition = {1, 0, 0};
    // b lands at (10 + 2 x 1, 2 x 1) = (12, 2), and c adds its own offset scaled by 2, giving (14,
    // 2).
    EXPECT_EQ(c.Position(), (Vec3{14, 2, 0}));
    EXPECT_EQ(c.WorldScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(a.Find("b/c"), &c);
    EXPECT_EQ(a.Find("b/x"), nullptr);
    EXPECT_EQ(a.FindDeep("c"), &c);
    // Detaching keeps the world place, so the local position has to be rewritten to (14, 2).
    c.SetParent(nullptr);
    EXPECT_EQ(c.Position(), (Vec3{14, 2, 0}));
    EXPECT_TRUE(b.Children().empty());
    a.SetParent(&b);  // a cycle is refused
    EXPECT_EQ(a.Parent(), nullptr);
}

TEST_F(SceneTest, DestroyNowIsGoneEverywhereWithChildren) {
    auto& p = Make("parent");
    auto& ch = Make("child", 0, &p.gameObject());
    p.gameObject().tag = "Army";
    ch.gameObject().tag = "Army";
    Frames(1);
    // Taken before Destroy so that the object itself can still be asked whether it is gone.
    GameObject& po = p.gameObject();
    scene().Destroy(po);
    EXPECT_EQ(scene().FindObjectOfType<Recorder>(), nullptr);
    EXPECT_TRUE(scene().FindObjectsOfType<Recorder>(true).empty());
    EXPECT_EQ(scene().FindByName("child"), nullptr);
    EXPECT_EQ(scene().FindWithTag("Army"), nullptr);
    EXPECT_TRUE(scene().Roots().empty());
    EXPECT_TRUE(po.IsDestroyed());  // memory still valid until the end of the frame
    // Both OnDestroy calls happen inside Destroy, not at the end of the frame; the count after the
    // next frame shows that the child's is not repeated.
    EXPECT_EQ(std::count(j.begin(), j.end(), "parent.OnDestroy") + std::count(j.begin(), j.end(), "child.OnDestroy"), 2);
    Frames(1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "child.OnDestroy"), 1);
}

// The component's own Update is still running when its object is destroyed, so the memory must
// outlast the call. The second Destroy, from OnDestroy, must not start the destruction again.
TEST_F(SceneTest, DestroyOwnObjectInsideUpdateIsSafe) {
    struct SelfDestruct : Component {
        void Update(float) override { scene().Destroy(gameObject()); }
        void OnDestroy() override { scene().Destroy(gameObject()); }  // twice: ignored
    };
    scene().CreateObject("x").AddComponent<SelfDestruct>();
    Frames(2);
    EXPECT_EQ(scene().FindByName("x"), nullptr);
}

TEST_F(SceneTest, DelayedDestroyUsesSceneTime) {
    auto& r = Make("r");
    scene().Destroy(r.gameObject(), 0.5f);
    // 0.5 s is 30 frames of 1/60 s: the object is still there after 29 and gone after the next.
    Frames(29);
    EXPECT_NE(scene().FindByName("r"), nullptr);
    Frames(1);
    EXPECT_EQ(scene().FindByName("r"), nullptr);
    EXPECT_EQ(j.back(), "r.OnDestroy");
}

Co Sequence(Journal* j, float wait) {
    j->push_back("begin");
    co_await NextFrame{};
    j->push_back("frame");
    co_await WaitSeconds{wait};
    j->push_back("waited");
}

TEST_F(SceneTest, CoroutinesRunToFirstWaitThenPerFrame) {
    auto& r = Make("r");
    Frames(1);
    // The body runs up to its first co_await inside StartCoroutine, so "begin" is written before
    // another frame passes.
    r.StartCoroutine(Sequence(&j, 0.5f));
    EXPECT_EQ(j.back(), "begin");
    Frames(1);
    EXPECT_EQ(j.back(), "frame");
    // The wait counts from the frame that wrote "frame": 29 more frames fall short of 0.5 s and
    // the 30th reaches it.
    Frames(29);
    EXPECT_EQ(j.back(), "frame");
    Frames(1);
    EXPECT_EQ(j.back(), "waited");
}

Co Outer(Journal* j) {
    j->push_back("outer");
    co_await Sequence(j, 0.1f);
    j->push_back("outer done");
}

TEST_F(SceneTest, AwaitedSequenceRunsToItsEndFirst) {
    auto& r = Make("r");
    r.StartCoroutine(Outer(&j));
    // The awaited sequence begins at once, without a frame in between, so "begin" already follows
    // "outer".
    EXPECT_EQ(j.back(), "begin");
    Frames(1);
    EXPECT_EQ(j.back(), "frame");
    Frames(6);  // 0.1 s: the nested wait ends and the caller goes on in the same frame
    EXPECT_EQ(j.back(), "outer done");
    EXPECT_EQ(std::count(j.begin(), j.end(), "waited"), 1);
}

TEST_F(SceneTest, CoroutinesStopWithOwner) {
    auto& a = Make("a");
    auto& b = Make("b");
    a.StartCoroutine(Sequence(&j, 0.1f));
    b.StartCoroutine(Sequence(&j, 0.1f));
    // Drops the two "begin" notes. Destroying one owner and hiding the other must each stop its
    // coroutine before the next step, and 20 frames would be ample for both to finish.
    j.clear();
    scene().Destroy(a.gameObject());
    b.gameObject().SetActive(false);
    Frames(20);
    EXPECT_EQ(std::count(j.begin(), j.end(), "frame"), 0);
}

TEST_F(SceneTest, CoroutineStoppingItselfMidRun) {
    struct Stopper : Component {
        Journal* j;
        explicit Stopper(Journal* jj) : j(jj) {}
        Co Run() {
            co_await NextFrame{};
            // Stopping must not free the coroutine while its body is still running, as the next
            // line reads a member through it. The stop takes effect at the following co_await.
            StopAllCoroutines();
            j->push_back("after stop");  // still runs to the next suspension
            co_await NextFrame{};
            j->push_back("never");
        }
    };
    auto& s = scene().CreateObject("s").AddComponent<Stopper>(&j);
    s.StartCoroutine(s.Run());
    Frames(3);
    EXPECT_EQ(j, (Journal{"after stop"}));
}

TEST_F(SceneTest, FindByIdAndLookupsSkipDestroyed) {
    auto& o = scene().CreateObject("o");
    uint64_t id = o.Id();
    EXPECT_EQ(scene().FindById(id), &o);
    scene().Destroy(o);
    // The id stops resolving within the same frame, although the object's memory lasts until the
    // frame ends.
    EXPECT_EQ(scene().FindById(id), nullptr);
}

}  // namespace
}  // namespace platform::test
