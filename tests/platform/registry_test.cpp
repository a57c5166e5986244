// Type, name and tag registries kept up to date as the scene changes; weak object references.
#include <algorithm>

#include "fixture.h"
#include "platform/random.h"

namespace platform::test {
namespace {

// SubMarker derives from Marker, so searches for the base type run with derived components in the
// scene. Other is never added to an object and stands for a type with no instances.
struct Marker : Component {};
struct SubMarker : Marker {};
struct Other : Component {};

struct RegistryTest : EngineFixture {};

// Works out visibility from the objects' own flags: one inactive ancestor is enough to hide an
// object. It serves as the reference for ActiveInHierarchy and for the tag lookups.
bool WalkShown(const GameObject& o) {
    for (const GameObject* a = &o; a; a = a->Parent())
        if (!a->ActiveSelf()) return false;
    return true;
}

// Random edits of a scene; after each one the registries must agree with a full walk.
TEST_F(RegistryTest, RegistriesAgreeWithAFullScanThroughRandomEdits) {
    Random rng(7);
    std::vector<ObjectRef<GameObject>> objects;  // weak: destroyed objects are freed every 50 steps
    const char* names[] = {"a", "b", ""};
    for (int step = 0; step < 600; ++step) {
        std::vector<GameObject*> live;
        // Rebuilt at each step, so that pick draws from objects still alive when the step begins.
        for (auto& o : objects)
            if (o) live.push_back(o.Get());
        // Needs a non-empty list. An empty one forces op 0 below, and that case tests for
        // emptiness before picking a parent.
        auto pick = [&]() { return live[rng.RangeExclusive(0, static_cast<int>(live.size()))]; };
        int op = live.empty() ? 0 : rng.Range(0, 8);
        switch (op) {
        // Two of the nine operations create objects and one destroys, which lets the scene grow
        // over the run.
        case 0: case 1: {
            GameObject* parent = !live.empty() && rng.Range(0, 1) ? pick() : nullptr;
            objects.push_back(&scene().CreateObject(names[rng.Range(0, 2)], parent));
            break;
        }
        case 2: pick()->AddComponent<Marker>(); break;
        case 3: pick()->AddComponent<SubMarker>(); break;
        case 4: pick()->SetActive(rng.Range(0, 1) == 1); break;
        // The pick may be the object itself or one of its descendants, so requests that would form
        // a cycle are part of the mix.
        case 5: pick()->SetParent(rng.Range(0, 2) ? pick() : nullptr); break;
        case 6: scene().Destroy(*pick()); break;
        // Tag and name are changed by plain assignment, so the registries have to follow without a
        // separate call.
        case 7: pick()->tag = names[rng.Range(0, 2)]; break;
        case 8: pick()->name = names[rng.Range(0, 2)]; break;
        }
        if (step % 50 == 0) Frames(1);  // frees destroyed objects

        for (bool inactive : {false, true}) {
            // The vectors are compared whole, so the registry must keep the order of the scan as
            // well as its members.
            EXPECT_EQ(scene().FindObjectsOfType<Marker>(inactive), scene().ScanObjectsOfType<Marker>(inactive))
                << "step " << step;
            auto scanSub = scene().ScanObjectsOfType<SubMarker>(inactive);
            EXPECT_EQ(scene().FindObjectOfType<SubMarker>(inactive), scanSub.empty() ? nullptr : scanSub.front());
        }
        for (auto* n : names) {
            // Name lookup returns the lowest id and counts hidden objects, while tag lookup
            // returns shown objects alone.
            GameObject* byName = nullptr;
            std::vector<GameObject*> tagged;
            for (auto* r : scene().Roots()) {
                // An explicit stack visits the tree out of creation order, which is why the tagged
                // objects are sorted by id afterwards.
                std::vector<GameObject*> stack{r};
                while (!stack.empty()) {
                    GameObject* o = stack.back();
                    stack.pop_back();
                    if ((!byName || o->Id() < byName->Id()) && o->name == n) byName = o;
                    if (o->tag == n && WalkShown(*o)) tagged.push_back(o);
                    for (auto* ch : o->Children()) stack.push_back(ch);
                }
            }
            std::sort(tagged.begin(), tagged.end(), [](auto* a, auto* b) { return a->Id() < b->Id(); });
            EXPECT_EQ(scene().FindByName(n), byName) << "step " << step << " name " << n;
            EXPECT_EQ(scene().FindAllWithTag(n), tagged) << "step " << step << " tag " << n;
            EXPECT_EQ(scene().FindWithTag(n), tagged.empty() ? nullptr : tagged.front());
        }
        for (auto* o : live) {
            if (o->IsDestroyed()) continue;
            ASSERT_EQ(o->ActiveInHierarchy(), WalkShown(*o)) << "step " << step << " op " << op;
        }
    }
}

TEST_F(RegistryTest, CachedListFollowsShowAndHideWithoutARescan) {
    auto& a = scene().CreateObject("a");
    auto& m = a.AddComponent<Marker>();
    const auto& list = scene().CachedObjectsOfType<Marker>();
    ASSERT_EQ(list.size(), 1u);
    // No frame runs between hiding and asking again, so the cached list must react to SetActive
    // itself.
    a.SetActive(false);
    EXPECT_TRUE(scene().CachedObjectsOfType<Marker>().empty());
    EXPECT_EQ(scene().FindObjectOfType<Marker>(true), &m);
    a.SetActive(true);
    EXPECT_EQ(scene().CachedObjectsOfType<Marker>(), std::vector<Marker*>{&m});
    EXPECT_EQ(scene().FindObjectOfType<Other>(), nullptr);
}

TEST_F(RegistryTest, WeakReferenceHeldAcrossTheFrameItsObjectIsFreed) {
    auto& o = scene().CreateObject("unit");
    auto& m = o.AddComponent<Marker>();
    ObjectRef<Marker> ref = &m;
    // A reference to a component converts to one of its base type and goes empty together with it.
    ObjectRef<Component> base = ref;
    ObjectRef<GameObject> obj = &o;
    ASSERT_EQ(ref.Get(), &m);
    scene().Destroy(o);
    // References read as empty straight after Destroy, before the memory is released.
    EXPECT_FALSE(ref);
    EXPECT_EQ(base.Get(), nullptr);
    EXPECT_EQ(obj.Get(), nullptr);
    // Refers compares identity and still matches after Get has begun to return null.
    EXPECT_TRUE(ref.Refers(&m));
    Frames(2);  // the object's memory is gone now; the reference must not reach it
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(ObjectRef<Marker>(nullptr));
}

TEST_F(RegistryTest, WeakReferenceSurvivesSceneChangeOnlyForPersistentObjects) {
    auto& keep = scene().CreateObject("keep");
    auto& gone = scene().CreateObject("gone");
    ObjectRef<GameObject> k = &keep, g = &gone;
    // Must come before the scene change. The marked object is carried over at the same address and
    // is found by name in the new scene, while the unmarked one goes with the old.
    scene().DontDestroyOnLoad(keep);
    engine->NewScene("Next");
    EXPECT_EQ(k.Get(), &keep);
    EXPECT_EQ(scene().FindByName("keep"), &keep);
    EXPECT_EQ(g.Get(), nullptr);
}

}  // namespace
}  // namespace platform::test
