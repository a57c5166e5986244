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
// events or starts until shown again. Destroy() removes an object from every lookup at once; its
// memory goes at the end of the frame, so a handler may destroy its own object safely.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/coroutine.h"
#include "platform/types.h"

namespace platform {

class Engine;
class GameObject;
class Scene;

class Component {
public:
    virtual ~Component() = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update(float /*dt*/) {}
    virtual void FixedUpdate(float /*dt*/) {}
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

    // Timed sequence owned by this component; stopped when the component goes.
    void StartCoroutine(Co co);
    void StopAllCoroutines();

    int startOrder = 0;  // lower starts first
    bool enabled = true;
    bool IsStarted() const { return started_; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* object_ = nullptr;
    bool started_ = false;
    uint64_t serial_ = 0;
};

// A template of scene objects: fills a freshly created root (components, children).
// Instantiate runs it, places the root, then runs Awake on every new component in creation order.
using Prefab = std::function<void(GameObject& root)>;

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag;

    // Local transform relative to the parent; world = parent world + local * parent scale.
    Vec3 localPosition{};
    Vec3 localScale{1, 1, 1};
    float rotation = 0;  // degrees about z, local

    Vec3 Position() const;  // world
    void SetPosition(Vec3 world);
    Vec3 WorldScale() const;
    float WorldRotation() const;  // degrees, sum of the chain (positions are not rotated)

    GameObject* Parent() const { return parent_; }
    void SetParent(GameObject* parent, bool keepWorldPosition = true);
    const std::vector<GameObject*>& Children() const { return children_; }
    // Direct child by name, or a path "a/b/c" of names below this object. nullptr if absent.
    GameObject* Find(std::string_view path) const;
    // First object with that name in the whole subtree (depth first), this object included.
    GameObject* FindDeep(std::string_view name);

    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }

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

private:
    friend class Scene;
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

    Scene* scene_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool destroyed_ = false;
    uint64_t id_ = 0;
};

class Scene {
public:
    static constexpr float kFixedStep = 0.02f;
    static constexpr int kMaxFixedStepsPerFrame = 8;  // catch-up bound

    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    Engine& engine() const { return *engine_; }

    // A new empty object (Awake of components added later runs as they are added).
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // A new object built by the prefab, placed at world `position` under `parent`.
    GameObject& Instantiate(const Prefab& prefab, Vec3 position, GameObject* parent = nullptr,
                            std::string name = {}, float rotation = 0);
    // Gone from every lookup now; freed at the end of the frame (or after `delay` seconds).
    void Destroy(GameObject& object, float delay = 0);

    // Lookups of shown objects come from a per-type cache (see CachedObjectsOfType).
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        if (!includeInactive) {
            const auto& all = CachedObjectsOfType<T>();
            return all.empty() ? nullptr : all.front();
        }
        for (auto* c : AllComponents(true))
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        if (!includeInactive) return CachedObjectsOfType<T>();
        return ScanObjectsOfType<T>(true);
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

    float Time() const { return static_cast<float>(time_); }  // seconds since the scene began
    float FixedTime() const { return static_cast<float>(fixedTime_); }
    uint64_t FrameCount() const { return frames_; }

    // Components in creation order (live objects only); used by the lookups above.
    std::vector<Component*> AllComponents(bool includeInactive) const;
    // FindObjectsOfType<T>() kept until the scene changes shape (objects or components added or
    // destroyed, shown or hidden, re-parented). For hot queries (physics); do not hold the
    // reference across calls that may change the scene.
    template <class T>
    const std::vector<T*>& CachedObjectsOfType() const {
        struct Entry { uint64_t generation = ~0ull; std::vector<T*> items; };
        auto& slot = typeCache_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<Entry>();
        auto* e = static_cast<Entry*>(slot.get());
        if (e->generation != generation_) {
            e->items = ScanObjectsOfType<T>(false);
            e->generation = generation_;
        }
        return e->items;
    }
    uint64_t Generation() const { return generation_; }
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

    void DestroyNow(GameObject& object);
    void RunStarts();
    void EndOfFrame();
    // Scene change: the persistent objects (with their components, sequences and delayed
    // destruction) move into `next`.
    void MovePersistentTo(Scene& next);
    void SetAfterFixedStep(std::function<void()> hook);  // the Engine's pointer routing

    Engine* engine_;
    std::string name_;
    double time_ = 0, fixedTime_ = 0, accumulator_ = 0;  // double: long sessions keep precision
    uint64_t frames_ = 0;
    uint64_t generation_ = 0;  // bumped on every change of shape
    mutable std::unordered_map<std::type_index, std::shared_ptr<void>> typeCache_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
