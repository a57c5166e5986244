#pragma once
// Scene objects and components.
//
// Life cycle of a component, driven by Scene::Tick:
//   Awake()        at creation (AddComponent, Instantiate), before anything else;
//   Start()        once, before the component's first tick; pending starts run at the
//                  beginning of the next frame in ascending `startOrder`, ties in creation order;
//                  a component created during a Start starts in the same pass (a later batch);
//   FixedUpdate()  every fixed step (kFixedStep seconds, bounded catch-up);
//   Update()       every frame;
//   OnDestroy()    when the object goes.
// Components of an inactive object (SetActive(false) on it or an ancestor) get no ticks, pointer
// events or starts until shown again. Destroy() removes an object from every lookup at once: type
// and tag lookups, physics queries (also later in the same fixed step: a unit killed by the
// first blow is never struck or targeted again), and its ObjectRefs read nullptr; its memory goes
// at the end of the frame, so a handler may destroy its own object safely and raw pointers taken
// this frame stay readable (but should be checked with IsDestroyed()).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/coroutine.h"
#include "platform/ordered_set.h"
#include "platform/scene_host.h"
#include "platform/types.h"

namespace platform {

class Engine;
class GameObject;
class Scene;
class SortingGroup;
class ColliderIndex;
class Collider2D;

class Component {
public:
    virtual ~Component() = default;

    virtual void Awake() {}
    virtual void Start() {}
    // The scene stops calling these on a component that does not override them (the default
    // bodies tell it), so components without ticks cost nothing per frame. An override should
    // not call them.
    virtual void Update(float /*dt*/) { noUpdate_ = true; }
    virtual void FixedUpdate(float /*dt*/) { noFixed_ = true; }
    virtual void OnDestroy() {}
    // Pointer over this object's collider (topmost collider under the pointer, never when the
    // pointer is over the user interface; touches count as pointers).
    virtual void OnPointerEnter() {}
    virtual void OnPointerExit() {}
    virtual void OnPointerDown() {}
    // A named moment of an animation clip played by an Animator on the same object.
    virtual void OnAnimationEvent(std::string_view /*name*/) {}

    GameObject& gameObject() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;
    // The engine's services to the scene (screen size, serials, sound), for the platform's own
    // components that need no more of the engine.
    SceneHost& host() const;
    // This component as a collider or a sorting group (they say so), else null.
    virtual Collider2D* AsCollider() { return nullptr; }
    virtual SortingGroup* AsSortingGroup() { return nullptr; }

    // Timed sequence owned by this component; stopped when the component goes.
    void StartCoroutine(Co co);
    void StopAllCoroutines();

    int startOrder = 0;  // lower starts first
    bool enabled = true;
    bool IsStarted() const { return started_; }
    uint64_t Serial() const { return serial_; }  // creation order, engine-wide
    // A user-interface element (UIElement or derived) or a Canvas: the interface's walks read
    // these, not a cast.
    bool IsUIElement() const { return uiElement_; }
    bool IsCanvas() const { return isCanvas_; }

protected:
    bool uiElement_ = false;  // set by UIElement's constructor
    bool isCanvas_ = false;   // set by Canvas's constructor

private:
    friend class GameObject;
    friend class Scene;
    GameObject* object_ = nullptr;
    bool started_ = false;
    bool noUpdate_ = false, noFixed_ = false;
    uint64_t serial_ = 0;
};

// A template of scene objects: fills a freshly created root (components, children).
// Instantiate runs it, places the root, then runs Awake on every new component in creation order.
using Prefab = std::function<void(GameObject& root)>;

// An object's name or tag: a string that tells the scene's index when it is assigned, so
// lookups by name and tag need not walk every object. Assign (=, +=) to change it; editing the
// characters in place is not seen by the index.
class ObjectName : public std::string {
public:
    ObjectName() = default;
    explicit ObjectName(std::string s) : std::string(std::move(s)) {}
    ObjectName(const ObjectName& o) : std::string(o) {}  // a copy belongs to no object
    ObjectName& operator=(const ObjectName& o) { return Set(std::string_view(o)); }
    ObjectName& operator=(const std::string& s) { return Set(std::string_view(s)); }
    ObjectName& operator=(std::string&& s);
    ObjectName& operator=(std::string_view s) { return Set(s); }
    ObjectName& operator=(const char* s) { return Set(std::string_view(s)); }
    ObjectName& operator+=(std::string_view s);
    const std::string& str() const { return *this; }

private:
    friend class GameObject;
    ObjectName& Set(std::string_view s);
    GameObject* owner_ = nullptr;
    bool isTag_ = false;
};

// Objects start on a cache line, with what the battle and animation steps read and write of
// every object (the transform, the parent, the flags) in that first line.
class alignas(64) GameObject {
public:
    struct Pose {
        Vec3 position, scale;
        float rotation;  // degrees
    };
    // Local transform relative to the parent: world position = parent world position +
    // (local position * parent world scale) turned by the parent's world rotation.
    Vec3 localPosition{};
    Vec3 localScale{1, 1, 1};
    float rotation = 0;  // degrees about z, local

private:
    GameObject* parent_ = nullptr;
    bool active_ = true;
    bool shown_ = true;  // active_ here and on every ancestor
    bool destroyed_ = false;
    mutable bool poseValid_ = false;  // PassPose: poseCache_ holds a worked-out pose (SetParent clears it)
    uint32_t branchVersion_ = 0;
    // PassPose, the rest of the first line: the pass that last checked the pose (0: none yet)
    // and the pose's version.
    mutable uint64_t posePass_ = 0;
    mutable uint64_t poseVersion_ = 0;
    // PassPose, the second line: the world pose and what it was worked out from.
    struct PoseCache {
        Pose pose{};
        Vec3 localPosition{}, localScale{};
        float rotation = 0;
        uint64_t parentVersion = 0;
    };
    mutable PoseCache poseCache_;
    // The third line begins with what drawing reads of every object besides its pose.
    uint64_t id_ = 0;
    SortingGroup* ownGroup_ = nullptr;
    SortingGroup* group_ = nullptr;

public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    ObjectName name;
    ObjectName tag;

    Vec3 Position() const;  // world
    void SetPosition(Vec3 world);
    Vec3 WorldScale() const;
    float WorldRotation() const;  // degrees, sum of the chain
    Pose WorldPose() const;  // all three in one walk up the chain
    Pose PoseUnder(const Pose& parentPose) const;  // WorldPose, given the parent's
    // WorldPose for one pass that changes no transform (drawing a frame): each object's pose is
    // checked once per `pass` (a number that is new for every pass, never 0) and worked out
    // again only when its own local transform, its parent or its parent's pose changed since it
    // was last worked out, so a frame where little moves costs little. The same numbers as
    // WorldPose.
    const Pose& PassPose(uint64_t pass) const {
        if (posePass_ == pass && poseValid_) return poseCache_.pose;  // checked already in this pass
        return CheckPassPose(pass);
    }
    // Changes whenever PassPose finds this object's world pose different from the one before (a
    // child compares it with the one its own pose was worked out under; a child never outlives
    // its parent, and SetParent makes it work its pose out afresh).
    uint64_t PoseVersion() const { return poseVersion_; }

    GameObject* Parent() const { return parent_; }
    void SetParent(GameObject* parent, bool keepWorldPosition = true);
    const std::vector<GameObject*>& Children() const { return children_; }
    // Direct child by name, or a path "a/b/c" of names below this object. nullptr if absent.
    GameObject* Find(std::string_view path) const;
    // Changes whenever this object or one below it is destroyed, re-parented or renamed, so a
    // caller that keeps what Find returned knows when to look again.
    uint32_t BranchVersion() const { return branchVersion_; }
    // First object with that name in the whole subtree (depth first), this object included.
    GameObject* FindDeep(std::string_view name);

    bool ActiveSelf() const { return active_; }
    // Shown: this object and every ancestor active (kept up to date, no walk).
    bool ActiveInHierarchy() const { return shown_; }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }
    // The nearest SortingGroup on this object or an ancestor (kept up to date), or nullptr.
    SortingGroup* SortingGroupOf() const { return group_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c), std::type_index(typeid(T)));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = true) const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : children_) {
            if (ch->destroyed_ || (!includeInactive && !ch->active_)) continue;
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = true) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    Scene& scene() const { return *scene_; }
    uint64_t Id() const { return id_; }
    // Shared cell that holds this object until it is destroyed, then nullptr (ObjectRef).
    const std::shared_ptr<GameObject*>& LiveCell() const;

private:
    friend class Scene;
    friend class ObjectName;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* ch : children_) {
            if (ch->destroyed_ || (!includeInactive && !ch->active_)) continue;
            ch->CollectInChildren<T>(out, includeInactive);
        }
    }
    void Attach(std::unique_ptr<Component> c, std::type_index type);
    void Index(bool isTag, bool add);
    void RefreshShown(bool parentShown);
    void RefreshGroup(SortingGroup* inherited);

    Scene* scene_;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    void TouchBranch();  // this object's and every ancestor's BranchVersion
    const Pose& CheckPassPose(uint64_t pass) const;
    mutable std::shared_ptr<GameObject*> cell_;
};

// A typed weak reference to a scene object or a component: Get() is nullptr from the moment the
// object is destroyed (Scene::Destroy, or its scene going), and a freed object is never
// reachable through it, so it may be held across frames. Copies are cheap.
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(T* p) {  // NOLINT: converts like a pointer
        if (!p) return;
        if constexpr (std::is_base_of_v<GameObject, T>)
            cell_ = p->LiveCell();
        else
            cell_ = p->gameObject().LiveCell();
        ptr_ = p;
    }
    ObjectRef(T& p) : ObjectRef(&p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ObjectRef(const ObjectRef<U>& o) : cell_(o.cell_), ptr_(o.ptr_) {}  // NOLINT

    T* Get() const { return cell_ && *cell_ ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }  // NOLINT: reads like the pointer it replaces
    void Reset() { cell_.reset(); ptr_ = nullptr; }
    // Same target, whether or not it still lives.
    bool Refers(const T* p) const { return ptr_ == p && p != nullptr; }

private:
    template <class U>
    friend class ObjectRef;
    std::shared_ptr<GameObject*> cell_;
    T* ptr_ = nullptr;
};

class Scene {
public:
    static constexpr float kFixedStep = 0.02f;
    static constexpr int kMaxFixedStepsPerFrame = 8;  // catch-up bound

    // `host` is the same engine, seen through its services to the scene.
    Scene(Engine& engine, SceneHost& host, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    Engine& engine() const { return *engine_; }
    SceneHost& host() const { return *host_; }

    // A new empty object (Awake of components added later runs as they are added).
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // A new object built by the prefab, placed at world `position` under `parent`.
    GameObject& Instantiate(const Prefab& prefab, Vec3 position, GameObject* parent = nullptr,
                            std::string name = {}, float rotation = 0);
    // Gone from every lookup now; freed at the end of the frame (or after `delay` seconds).
    void Destroy(GameObject& object, float delay = 0);

    // Lookups by type read registries kept up to date as components are added, objects shown,
    // hidden or destroyed (creation order); includeInactive also sees hidden objects.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        return static_cast<T*>(Types<T>().sets[includeInactive ? 1 : 0].First());
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        return CachedObjectsOfType<T>(includeInactive);
    }
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    // First live object with that name anywhere in the scene.
    GameObject* FindByName(std::string_view name) const;
    // Live root objects in creation order.
    std::vector<GameObject*> Roots() const;
    // Live object by GameObject::Id(), nullptr when destroyed or unknown.
    GameObject* FindById(uint64_t id) const;

    // One frame: pending starts, fixed steps, pointer events, updates, timed sequences,
    // delayed destruction. Called by the Engine.
    void Tick(float frameDt);
    // One fixed step of every ticking component (Tick runs these; benchmarks time one alone).
    void RunFixedStep();

    // Physics queries read collider bounds taken at the start of each fixed step and of the
    // Update pass (see physics.h); this retakes them now (after teleporting objects mid-step).
    void SyncTransforms() { ++queryEpoch_; }
    uint64_t QueryEpoch() const { return queryEpoch_; }
    bool InQueryPass() const { return inQueryPass_; }
    ColliderIndex& Colliders() const;

    float Time() const { return static_cast<float>(time_); }  // seconds since the scene began
    float FixedTime() const { return static_cast<float>(fixedTime_); }
    uint64_t FrameCount() const { return frames_; }

    // Components in creation order (live objects only); used by the lookups above.
    std::vector<Component*> AllComponents(bool includeInactive) const;
    // FindObjectsOfType<T>() without a copy: valid until the next change of the scene (an
    // object or component added or destroyed, shown or hidden); do not hold it across such calls.
    template <class T>
    const std::vector<T*>& CachedObjectsOfType(bool includeInactive = false) const {
        struct View { uint64_t version = ~0ull; std::vector<T*> items; };
        TypeEntry& e = Types<T>();
        const int k = includeInactive ? 1 : 0;
        if (!e.views[k]) e.views[k] = std::make_shared<View>();
        auto* v = static_cast<View*>(e.views[k].get());
        if (v->version != e.sets[k].Version()) {
            v->items.clear();
            e.sets[k].ForEach([&](Component* c) { v->items.push_back(static_cast<T*>(c)); return false; });
            v->version = e.sets[k].Version();
        }
        return v->items;
    }
    // Visits the components of type T (shown objects, or all live ones) in creation order
    // without building a list; `fn(T*)` must not change the scene.
    template <class T, class Fn>
    void ForEachObjectOfType(Fn&& fn, bool includeInactive = false) const {
        Types<T>().sets[includeInactive ? 1 : 0].ForEach([&](Component* c) { fn(static_cast<T*>(c)); return false; });
    }
    uint64_t Generation() const { return generation_; }
    // Registry of one component type (internal; the lookups above read it).
    struct TypeEntry {
        bool (*matches)(const Component*) = nullptr;
        OrderedSet<Component> sets[2];       // [0] on shown objects, [1] on every live object
        std::shared_ptr<void> views[2];      // CachedObjectsOfType lists
    };
    template <class T>
    std::vector<T*> ScanObjectsOfType(bool includeInactive) const {
        std::vector<T*> out;
        for (auto* c : AllComponents(includeInactive))
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    // Object that survives a change of scene (moved to the next scene by the Engine).
    void DontDestroyOnLoad(GameObject& object);

    // internal (Component::StartCoroutine)
    void AddCoroutine(Component* owner, Co co);
    void StopCoroutines(Component* owner);

private:
    struct Impl;
    friend class GameObject;
    friend class Engine;
    void Register(GameObject* object);
    void RegisterComponent(Component* c);
    template <class T>
    static bool IsA(const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }
    static size_t NextTypeSlot();
    template <class T>
    TypeEntry& Types() const {
        static const size_t slot = NextTypeSlot();
        if (slot < types_.size() && types_[slot]) return *types_[slot];
        return NewTypeEntry(slot, &IsA<T>);
    }
    TypeEntry& NewTypeEntry(size_t slot, bool (*matches)(const Component*)) const;
    // Registry upkeep: a component enters or leaves the lists of its types.
    void Track(Component* c, bool allList, bool shownList, bool add);
    void TrackObject(GameObject& o, bool allList, bool shownList, bool add);

    void DestroyNow(GameObject& object);
    void RunStarts();
    void EndOfFrame();
    // Scene change: the persistent objects (with their components, sequences and delayed
    // destruction) move into `next`.
    void MovePersistentTo(Scene& next);
    void SetAfterFixedStep(std::function<void()> hook);  // the Engine's pointer routing

    Engine* engine_;
    SceneHost* host_;
    std::string name_;
    double time_ = 0, fixedTime_ = 0, accumulator_ = 0;  // double: long sessions keep precision
    uint64_t frames_ = 0;
    uint64_t generation_ = 0;  // bumped on every change of shape
    mutable std::vector<std::unique_ptr<TypeEntry>> types_;  // by NextTypeSlot
    mutable std::unique_ptr<ColliderIndex> colliders_;
    uint64_t queryEpoch_ = 1;
    bool inQueryPass_ = false;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
