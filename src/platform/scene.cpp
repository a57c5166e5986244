/*
 * Owns a scene's objects, keeps their components in type, name and tag lists, and drives the
 * frame. Tick runs pending starts, fixed steps, the hook after them, updates, coroutines and due
 * delayed destructions, then calls EndOfFrame. Destroying an object marks it and takes it out of
 * the lookups at once, but its memory stays until EndOfFrame, so the raw pointers held by the
 * running loops still point at something. Changes to visibility, parents or the set of objects
 * raise generation_, which also tells RunStarts to look again at starts set aside for hidden
 * objects.
 */
#include "platform/scene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/collider_index.h"

namespace platform {

struct Scene::Impl {
    // Owned objects in creation order; destroyed ones stay until the end of the frame.
    std::vector<std::unique_ptr<GameObject>> objects;
    // By id. An entry goes as soon as its object is destroyed, while `objects` still owns the
    // memory until the end of the frame.
    std::unordered_map<uint64_t, GameObject*> live;
    std::vector<Component*> components;  // creation order
    // The same minus components found not to override FixedUpdate / Update.
    std::vector<Component*> fixedTicks, updateTicks;
    // Raised inside a tick loop and acted on after it: erasing during the loop would shift entries
    // under its index.
    bool pruneFixed = false, pruneUpdate = false;
    std::vector<Component*> pendingStart;
    // Pending starts of components on hidden objects, set aside until the scene next changes
    // shape (showing an object bumps the generation), so a hidden field of thousands does not
    // cost a scan every frame.
    std::vector<Component*> hiddenStarts;
    // The scene's generation when hiddenStarts was last filled; a different value means something
    // may have been shown since.
    uint64_t hiddenStartsGeneration = 0;
    void UnhideStarts() {
        pendingStart.insert(pendingStart.end(), hiddenStarts.begin(), hiddenStarts.end());
        hiddenStarts.clear();
    }
    // Held by pointer in `coroutines`, so an entry keeps its address when a running sequence
    // starts another and the vector grows. `beganFrame` keeps a sequence from being stepped in the
    // frame it began, and `dead` defers its removal to EndOfFrame.
    struct CoEntry {
        Component* owner;
        Co co;
        uint64_t beganFrame;
        bool dead = false;
    };
    std::vector<std::unique_ptr<CoEntry>> coroutines;
    struct Delayed {
        GameObject* object;
        // On the scene's own clock (time_), so it is rebased when the object moves to another
        // scene.
        double due;
    };
    std::vector<Delayed> delayed;
    std::vector<GameObject*> persistent;
    // Instantiate defers Awake until the prefab has run; nested calls keep their own list.
    std::vector<Component*>* awakeLater = nullptr;
    bool anyDestroyed = false;
    bool tearingDown = false;
    std::function<void()> afterFixed;  // the Engine's pointer routing

    // The type lists a concrete component type belongs to (recomputed when a list is added).
    struct Membership {
        // No count of typesVersion reaches this start value in practice, so the first Track of a
        // type works out its lists.
        uint64_t version = ~0ull;
        std::vector<TypeEntry*> lists;
        bool collider = false;
    };
    // By the address of the type's type_info: cheap to hash; a type seen under two addresses
    // just gets two (equal) entries.
    std::unordered_map<const std::type_info*, Membership> memberships;
    uint64_t typesVersion = 0;

    // Objects by name and by tag, in creation order.
    struct StringHash {
        using is_transparent = void;
        // Together with is_transparent this lets find() take a string_view without building a
        // std::string for the lookup.
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, OrderedSet<GameObject>, StringHash, std::equal_to<>>;
    Index byName, byTag;
    // The returned pointer survives later insertions, since unordered_map keeps its elements in
    // place when it rehashes. A bucket whose last object leaves stays in the map, empty.
    OrderedSet<GameObject>* Bucket(Index& index, std::string_view key, bool create) {
        auto it = index.find(key);
        if (it != index.end()) return &it->second;
        if (!create) return nullptr;
        return &index.emplace(std::string(key), OrderedSet<GameObject>{}).first->second;
    }
};

namespace {
bool Live(const Component* c) { return !c->gameObject().IsDestroyed(); }
// Whether a component may run now: enabled, shown and not destroyed. The loops ask again right
// before each call, because an earlier component in the same pass may have changed the answer.
bool Ticks(const Component* c) {
    const GameObject& o = c->gameObject();
    return c->enabled && o.ActiveInHierarchy() && !o.IsDestroyed();
}
// A zero scale cannot be undone by division, so the value passes through unchanged: SafeDiv(3, 0)
// is 3.
float SafeDiv(float a, float b) { return b != 0 ? a / b : a; }
}  // namespace

// ---------------------------------------------------------------- Component

Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }
SceneHost& Component::host() const { return object_->scene().host(); }
void Component::StartCoroutine(Co co) { object_->scene().AddCoroutine(this, std::move(co)); }
void Component::StopAllCoroutines() { object_->scene().StopCoroutines(this); }

// ---------------------------------------------------------------- GameObject

ObjectName& ObjectName::Set(std::string_view s) {
    // Writing the same value again neither raises the branch versions nor touches the index.
    if (std::string_view(*this) == s) return *this;
    if (owner_ && !isTag_) owner_->TouchBranch();
    // The old entry must go before the text changes: Index reads its key from the current string,
    // so afterwards it would look in the new name's bucket and leave the object listed under the
    // old one.
    if (owner_) owner_->Index(isTag_, false);
    assign(s);
    if (owner_) owner_->Index(isTag_, true);
    return *this;
}
ObjectName& ObjectName::operator=(std::string&& s) {
    if (std::string_view(*this) == std::string_view(s)) return *this;
    if (owner_ && !isTag_) owner_->TouchBranch();
    if (owner_) owner_->Index(isTag_, false);
    std::string::operator=(std::move(s));
    if (owner_) owner_->Index(isTag_, true);
    return *this;
}
ObjectName& ObjectName::operator+=(std::string_view s) {
    if (s.empty()) return *this;
    if (owner_ && !isTag_) owner_->TouchBranch();
    if (owner_) owner_->Index(isTag_, false);
    append(s);
    if (owner_) owner_->Index(isTag_, true);
    return *this;
}

// The back pointers let a later assignment to `name` or `tag` re-index the object by itself. Until
// Register gives it an id, Index ignores it.
GameObject::GameObject(Scene& scene, std::string name_) : name(std::move(name_)), scene_(&scene) {
    name.owner_ = this;
    tag.owner_ = this;
    tag.isTag_ = true;
}
GameObject::~GameObject() {
    if (cell_) *cell_ = nullptr;
}

// Raises the version here and on each ancestor, so a holder of any object above can notice a
// change below it by comparing one number.
void GameObject::TouchBranch() {
    for (GameObject* a = this; a; a = a->parent_) ++a->branchVersion_;
}

const std::shared_ptr<GameObject*>& GameObject::LiveCell() const {
    // Made on first request and shared from then on. Asked of an object already destroyed, it
    // holds nullptr from the start.
    if (!cell_) cell_ = std::make_shared<GameObject*>(destroyed_ ? nullptr : const_cast<GameObject*>(this));
    return cell_;
}

// Adds or removes the object under its current name or tag. The id is the key within a bucket, and
// ids rise with creation, which gives the buckets their creation order.
void GameObject::Index(bool isTag, bool add) {
    if (id_ == 0 || destroyed_) return;  // not registered yet, or gone from every lookup
    auto& index = isTag ? scene_->impl_->byTag : scene_->impl_->byName;
    const std::string& key = isTag ? tag : name;
    if (isTag && key.empty()) return;  // untagged: FindWithTag("") walks the objects instead
    if (add) {
        scene_->impl_->Bucket(index, key, true)->Insert(id_, this);
    } else if (auto* b = scene_->impl_->Bucket(index, key, false)) {
        b->Erase(id_);
    }
}

// Keeps shown_ equal to "active, and the parent is shown" throughout the subtree. The early return
// depends on that holding below already, so code that changes active_ or parent_ has to call this
// afterwards. Only the shown lists are updated; the lists of all components do not depend on
// visibility.
void GameObject::RefreshShown(bool parentShown) {
    bool now = parentShown && active_;
    if (now == shown_) return;  // the subtree below already agrees
    shown_ = now;
    if (!destroyed_) scene_->TrackObject(*this, false, true, now);
    for (auto* ch : children_) ch->RefreshShown(now);
}

void GameObject::RefreshGroup(SortingGroup* inherited) {
    // An object's own group hides the inherited one from its subtree, so the nearest group wins.
    // As in RefreshShown, an unchanged value ends the walk.
    SortingGroup* g = ownGroup_ ? ownGroup_ : inherited;
    if (g == group_) return;
    group_ = g;
    for (auto* ch : children_) ch->RefreshGroup(g);
}

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Turns (x, y) by `deg` degrees counter-clockwise.
Vec3 Turn(Vec3 v, float deg) {
    // Skips the trigonometry, and with it any rounding, for the unrotated case.
    if (deg == 0) return v;
    float c = std::cos(deg * kDegToRad), s = std::sin(deg * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

GameObject::Pose GameObject::WorldPose() const {
    if (!parent_) return {localPosition, localScale, rotation};
    return PoseUnder(parent_->WorldPose());
}

// Scales the local position, turns it, then adds the parent's position. Under a parent at (10, 0)
// with scale 2 and rotation 90, local (1, 0) becomes (2, 0), then (0, 2), then (10, 2). Scales
// multiply per axis and rotations add up.
GameObject::Pose GameObject::PoseUnder(const Pose& p) const {
    Vec3 local{localPosition.x * p.scale.x, localPosition.y * p.scale.y, localPosition.z * p.scale.z};
    return {p.position + Turn(local, p.rotation),
            {localScale.x * p.scale.x, localScale.y * p.scale.y, localScale.z * p.scale.z},
            p.rotation + rotation};
}

namespace {
// Bit for bit: -0 and 0 give different poses' signs, and a NaN never equals itself.
bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }
bool SameBits(const GameObject::Pose& a, const GameObject::Pose& b) {
    return SameBits(a.position, b.position) && SameBits(a.scale, b.scale) && SameBits(a.rotation, b.rotation);
}
}  // namespace

// Brings the parent up to date for this pass first, then compares the inputs kept from the last
// calculation with the present ones. Local fields are public and written directly, so comparing
// them is how a change is noticed. The pose is worked out again only when an input differs.
const GameObject::Pose& GameObject::CheckPassPose(uint64_t pass) const {
    PoseCache& c = poseCache_;
    const GameObject* p = parent_;
    const Pose* parentPose = p ? &p->PassPose(pass) : nullptr;
    // Versions are counted per object, so equal numbers under two different parents mean nothing;
    // that is why SetParent clears poseValid_.
    const uint64_t parentVersion = p ? p->poseVersion_ : 0;
    if (!poseValid_ || c.parentVersion != parentVersion || !SameBits(c.localPosition, localPosition) ||
        !SameBits(c.localScale, localScale) || !SameBits(c.rotation, rotation)) {
        const Pose now = parentPose ? PoseUnder(*parentPose) : Pose{localPosition, localScale, rotation};
        // The version rises only when the result differs in some bit. If an object and its parent
        // move in ways that cancel out, its children see the same version and keep their cached
        // poses.
        if (!poseValid_ || !SameBits(now, c.pose)) ++poseVersion_;
        c.pose = now;
        c.localPosition = localPosition;
        c.localScale = localScale;
        c.rotation = rotation;
        c.parentVersion = parentVersion;
        poseValid_ = true;
    }
    posePass_ = pass;
    return c.pose;
}

Vec3 GameObject::Position() const {
    if (!parent_) return localPosition;
    return WorldPose().position;
}

// Undoes PoseUnder in reverse order: subtract the parent's position, turn back, divide by its
// scale. With the parent at (10, 0), scale 2 and rotation 90, world (10, 2) gives (0, 2), then (2,
// 0), then local (1, 0).
void GameObject::SetPosition(Vec3 world) {
    if (!parent_) { localPosition = world; return; }
    Pose p = parent_->WorldPose();
    Vec3 d = Turn(world - p.position, -p.rotation);
    localPosition = {SafeDiv(d.x, p.scale.x), SafeDiv(d.y, p.scale.y), SafeDiv(d.z, p.scale.z)};
}

Vec3 GameObject::WorldScale() const {
    if (!parent_) return localScale;
    Vec3 s = parent_->WorldScale();
    return {localScale.x * s.x, localScale.y * s.y, localScale.z * s.z};
}

float GameObject::WorldRotation() const {
    return parent_ ? parent_->WorldRotation() + rotation : rotation;
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPosition) {
    if (parent == parent_) return;
    // A parent in another scene, one already destroyed, or one inside this object's own subtree
    // leaves everything as it was, without a report.
    if (parent) {
        if (parent->scene_ != scene_ || parent->destroyed_) return;
        for (auto* a = parent; a; a = a->parent_)
            if (a == this) return;  // would make a cycle
    }
    // Taken before the links change, as these values come from walking the old parents.
    Vec3 worldPos = Position(), worldScale = WorldScale();
    float worldRot = WorldRotation();
    TouchBranch();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    poseValid_ = false;  // the pose was worked out under the old parent
    if (parent_) parent_->children_.push_back(this);
    ++scene_->generation_;
    // A root has no parent to hide it, so it counts as having a shown one.
    RefreshShown(parent_ ? parent_->shown_ : true);
    RefreshGroup(parent_ ? parent_->group_ : nullptr);
    // Otherwise the local values stay and the object jumps to wherever they lead under the new
    // parent. Here they are recalculated: world scale 2 under a parent of scale 4 becomes local
    // 0.5, and world rotation 30 under a parent at 90 becomes -60.
    if (keepWorldPosition) {
        Vec3 ps = parent_ ? parent_->WorldScale() : Vec3{1, 1, 1};
        localScale = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
        rotation = worldRot - (parent_ ? parent_->WorldRotation() : 0.0f);
        SetPosition(worldPos);
    }
}

// Follows names separated by slashes from this object's children down; hidden objects count. Empty
// parts are skipped, so "a//b" equals "a/b", and a path with no names gives nullptr. At each level
// the first match is final: if the first "a" has no "b", a second "a" is not tried.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (auto* ch : at->children_)
            if (!ch->destroyed_ && ch->name == part) { next = ch; break; }
        if (!next) return nullptr;
        at = next;
    }
    return at == this ? nullptr : const_cast<GameObject*>(at);
}

// Depth first, starting with this object itself, so a match deep under the first child comes
// before the second child. Hidden objects are found too.
GameObject* GameObject::FindDeep(std::string_view n) {
    if (destroyed_) return nullptr;
    if (name == n) return this;
    for (auto* ch : children_)
        if (auto* f = ch->FindDeep(n)) return f;
    return nullptr;
}

namespace {
void StopSubtreeCoroutines(GameObject& o) {
    for (auto& c : o.Components()) o.scene().StopCoroutines(c.get());
    for (auto* ch : o.Children()) StopSubtreeCoroutines(*ch);
}
}  // namespace

void GameObject::SetActive(bool active) {
    if (active == active_) return;
    bool wasShown = ActiveInHierarchy();
    active_ = active;
    // Lets RunStarts reconsider starts that were put aside while this subtree was hidden.
    ++scene_->generation_;
    RefreshShown(parent_ ? parent_->shown_ : true);
    // Hiding an object ends the timed sequences below it, as the usual engines do.
    if (wasShown && !active) StopSubtreeCoroutines(*this);
}

// Awake comes last, when the component already has its owner and serial and is in the scene's
// lists, so it can find itself and its siblings. While a prefab is being run, the call is queued
// for Instantiate instead.
void GameObject::Attach(std::unique_ptr<Component> c, std::type_index) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->serial_ = scene_->host().NextSerial();
    components_.push_back(std::move(c));
    // The first group attached to an object is the one that counts; a later one on the same object
    // changes nothing here.
    if (auto* g = raw->AsSortingGroup(); g && !ownGroup_) {
        ownGroup_ = g;
        RefreshGroup(parent_ ? parent_->group_ : nullptr);
    }
    scene_->RegisterComponent(raw);
    if (scene_->impl_->awakeLater)
        scene_->impl_->awakeLater->push_back(raw);
    else
        raw->Awake();
}

// ---------------------------------------------------------------- Scene

Scene::Scene(Engine& engine, SceneHost& host, std::string name)
    : engine_(&engine), host_(&host), name_(std::move(name)), impl_(std::make_unique<Impl>()) {}

Scene::~Scene() {
    impl_->tearingDown = true;
    // Roots returns a copy, so OnDestroy handlers can create or destroy objects without disturbing
    // this walk.
    for (auto* r : Roots()) DestroyNow(*r);
    impl_->coroutines.clear();  // frames first: their locals may point into components
    impl_->objects.clear();
}

void Scene::Register(GameObject* object) {
    // The id has to be set before indexing, because Index ignores objects whose id is 0.
    object->id_ = host_->NextSerial();
    impl_->live[object->id_] = object;
    object->Index(false, true);
    object->Index(true, true);
}

// The component joins both tick lists whatever its type; those found to have nothing to do there
// are pruned after their first call. On an object already destroyed it is kept out of the type
// lists, which must never return it.
void Scene::RegisterComponent(Component* c) {
    ++generation_;
    impl_->components.push_back(c);
    impl_->fixedTicks.push_back(c);
    impl_->updateTicks.push_back(c);
    impl_->pendingStart.push_back(c);
    if (!c->gameObject().destroyed_) {
        Track(c, true, c->gameObject().shown_, true);
    }
}

ColliderIndex& Scene::Colliders() const {
    if (!colliders_) colliders_ = std::make_unique<ColliderIndex>();
    return *colliders_;
}

size_t Scene::NextTypeSlot() {
    // Atomic: engines on several threads (the simulator's games) meet their types at once.
    static std::atomic<size_t> next{0};
    return next.fetch_add(1);
}

// Builds the lists for a type asked for the first time: sets[1] takes all live components that
// match, sets[0] the shown ones. Raising typesVersion makes Track recalculate each concrete type's
// memberships, which would otherwise miss the new entry. Entries are held by pointer, so resizing
// types_ does not move those that memberships refer to.
Scene::TypeEntry& Scene::NewTypeEntry(size_t slot, bool (*matches)(const Component*)) const {
    if (types_.size() <= slot) types_.resize(slot + 1);
    auto& e = types_[slot];
    e = std::make_unique<TypeEntry>();
    e->matches = matches;
    for (auto* c : impl_->components) {
        if (!Live(c) || !matches(c)) continue;
        e->sets[1].Insert(c->serial_, c);
        if (c->gameObject().shown_) e->sets[0].Insert(c->serial_, c);
    }
    ++impl_->typesVersion;
    return *e;
}

void Scene::Track(Component* c, bool allList, bool shownList, bool add) {
    // Matching is done once per concrete type and version, not per component, so `matches` must
    // depend on the type alone.
    auto& m = impl_->memberships[&typeid(*c)];
    if (m.version != impl_->typesVersion) {
        m.lists.clear();
        for (auto& e : types_)
            if (e && e->matches(c)) m.lists.push_back(e.get());
        m.version = impl_->typesVersion;
        m.collider = c->AsCollider() != nullptr;
    }
    // Tells an existing collider index about the newcomer, so that queries later in the same pass
    // can find it.
    if (m.collider && shownList && add && colliders_) colliders_->NoteAdded(c->AsCollider());
    for (auto* e : m.lists) {
        // Set 0 is the shown list, set 1 the list of all. Hiding an object arrives as (false,
        // true, false) and erases from set 0 only.
        for (int k = 0; k < 2; ++k) {
            if (!(k == 0 ? shownList : allList)) continue;
            if (add)
                e->sets[k].Insert(c->serial_, c);
            else
                e->sets[k].Erase(c->serial_);
        }
    }
}

void Scene::TrackObject(GameObject& o, bool allList, bool shownList, bool add) {
    if (!allList && !shownList) return;
    for (auto& c : o.components_) Track(c.get(), allList, shownList, add);
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    ++generation_;
    impl_->objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* o = impl_->objects.back().get();
    Register(o);
    // A parent from another scene or one already destroyed is ignored and the object becomes a
    // root. Visibility and group are simply copied, since a new object has no components or
    // children to update.
    if (parent && parent->scene_ == this && !parent->destroyed_) {
        o->parent_ = parent;
        parent->children_.push_back(o);
        o->shown_ = parent->shown_;
        o->group_ = parent->group_;
    }
    return *o;
}

GameObject& Scene::Instantiate(const Prefab& prefab, Vec3 position, GameObject* parent, std::string name,
                               float rotation) {
    // Collects the components the prefab attaches, so that their Awake runs only once the name,
    // rotation and position are final. A nested Instantiate swaps in a list of its own and wakes
    // its components before returning to the outer prefab.
    std::vector<Component*> fresh;
    auto* outer = impl_->awakeLater;
    impl_->awakeLater = &fresh;
    GameObject& root = CreateObject(name.empty() ? "GameObject" : name, parent);
    if (prefab) prefab(root);
    // Restored before the Awake calls: a component attached by one of them then wakes at once, or
    // joins the outer prefab's list when nested.
    impl_->awakeLater = outer;
    if (!name.empty()) root.name = std::move(name);
    root.rotation = rotation;
    root.SetPosition(position);
    // One Awake may destroy objects whose components come later in the list.
    for (auto* c : fresh)
        if (Live(c)) c->Awake();
    return root;
}

void Scene::Destroy(GameObject& object, float delay) {
    if (object.destroyed_ || object.scene_ != this) return;
    // A zero or negative delay destroys at once. Asking twice is harmless: whichever entry falls
    // due first does the work, and the other is dropped once the object is marked.
    if (delay > 0) {
        impl_->delayed.push_back({&object, time_ + delay});
        return;
    }
    DestroyNow(object);
}

void Scene::DestroyNow(GameObject& object) {
    if (object.destroyed_) return;
    // Mark the whole subtree first so handlers below no longer find any of it.
    std::vector<GameObject*> gone;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed_) continue;
        // These removals must come before destroyed_ is set, because Index does nothing for a
        // destroyed object and would leave it in its buckets.
        o->Index(false, false);
        o->Index(true, false);
        TrackObject(*o, true, o->shown_, false);
        o->destroyed_ = true;
        if (o->cell_) *o->cell_ = nullptr;
        impl_->live.erase(o->id_);
        gone.push_back(o);
        // Pushed in reverse so that children come off the stack in order: for A and B, B is pushed
        // first and A is handled first. OnDestroy thus runs on a parent before its children,
        // siblings in order.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    object.TouchBranch();
    if (object.parent_ && !impl_->tearingDown) {
        auto& sib = object.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &object), sib.end());
    }
    auto& per = impl_->persistent;
    per.erase(std::remove(per.begin(), per.end(), &object), per.end());
    impl_->anyDestroyed = true;
    ++generation_;
    for (auto* o : gone) {
        // Counts by index and reads the size again each time, because an OnDestroy may attach
        // another component and make the vector grow.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            // Stopped before OnDestroy; the handler cannot start new ones, since AddCoroutine
            // refuses an owner that is destroyed.
            StopCoroutines(c);
            c->OnDestroy();
        }
    }
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    if (tag.empty()) {
        for (auto& o : impl_->objects)
            if (!o->destroyed_ && o->tag.empty() && o->shown_) return o.get();
        return nullptr;
    }
    GameObject* found = nullptr;
    if (auto* b = impl_->Bucket(impl_->byTag, tag, false))
        b->ForEach([&](GameObject* o) { return o->shown_ ? (found = o, true) : false; });
    return found;
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    if (tag.empty()) {
        for (auto& o : impl_->objects)
            if (!o->destroyed_ && o->tag.empty() && o->shown_) out.push_back(o.get());
        return out;
    }
    if (auto* b = impl_->Bucket(impl_->byTag, tag, false))
        b->ForEach([&](GameObject* o) {
            if (o->shown_) out.push_back(o);
            return false;
        });
    return out;
}

// Unlike the tag lookups this also returns hidden objects; among equal names the earliest created
// is chosen.
GameObject* Scene::FindByName(std::string_view name) const {
    auto* b = impl_->Bucket(impl_->byName, name, false);
    return b ? b->First() : nullptr;
}

GameObject* Scene::FindById(uint64_t id) const {
    auto it = impl_->live.find(id);
    return it == impl_->live.end() ? nullptr : it->second;
}

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> out;
    for (auto& o : impl_->objects)
        if (!o->destroyed_ && !o->parent_) out.push_back(o.get());
    return out;
}

std::vector<Component*> Scene::AllComponents(bool includeInactive) const {
    std::vector<Component*> out;
    out.reserve(impl_->components.size());
    for (auto* c : impl_->components)
        if (Live(c) && (includeInactive || c->gameObject().ActiveInHierarchy())) out.push_back(c);
    return out;
}

void Scene::DontDestroyOnLoad(GameObject& object) {
    if (object.destroyed_) return;
    // Keeps its place in the world while leaving its parent. Its own children stay attached and
    // travel with it.
    if (object.parent_) object.SetParent(nullptr, true);  // only roots travel
    auto& per = impl_->persistent;
    if (std::find(per.begin(), per.end(), &object) == per.end()) per.push_back(&object);
}

void Scene::AddCoroutine(Component* owner, Co co) {
    // A sequence of a destroyed or hidden owner is dropped without running its first part.
    if (!owner || !Live(owner) || !owner->gameObject().ActiveInHierarchy()) return;
    auto entry = std::make_unique<Impl::CoEntry>(Impl::CoEntry{owner, std::move(co), frames_});
    // Kept because Begin may start further sequences and make the vector grow; the entry itself
    // does not move.
    Impl::CoEntry* e = entry.get();
    impl_->coroutines.push_back(std::move(entry));
    // Runs to its first suspension now; it may stop itself or destroy its owner meanwhile.
    if (!e->co.Begin()) e->dead = true;
}

void Scene::StopCoroutines(Component* owner) {
    // Only marked here: the sequence may be the caller; frames go when nothing runs them.
    for (auto& e : impl_->coroutines)
        if (e->owner == owner) e->dead = true;
}

void Scene::RunStarts() {
    // Starts created by a Start join the same pass in a later batch (bounded against loops).
    auto& im = *impl_;
    for (int batch = 0; batch < 64; ++batch) {
        if (!im.hiddenStarts.empty() && im.hiddenStartsGeneration != generation_) im.UnhideStarts();
        if (im.pendingStart.empty()) break;
        std::vector<Component*> ready, waiting;
        for (auto* c : im.pendingStart) {
            // Dropped from the list for good: the component is gone or has already started.
            if (!Live(c) || c->started_) continue;
            if (Ticks(c))
                ready.push_back(c);
            else if (!c->gameObject().ActiveInHierarchy())
                im.hiddenStarts.push_back(c);
            else
                waiting.push_back(c);  // disabled: `enabled` may change at any time
        }
        // Stamped before any Start runs. If one of them shows an object, the generation moves on
        // and the next batch brings the set-aside starts back.
        im.hiddenStartsGeneration = generation_;
        // Replaced before the Starts run as well, because components they attach are appended to
        // this list.
        im.pendingStart = std::move(waiting);
        if (ready.empty()) break;
        std::stable_sort(ready.begin(), ready.end(), [](Component* a, Component* b) {
            // Lower startOrder first, then the order of creation. It applies within one batch: a
            // component attached by a Start waits for the next batch however low its startOrder.
            return a->startOrder != b->startOrder ? a->startOrder < b->startOrder : a->serial_ < b->serial_;
        });
        for (auto* c : ready) {
            // An earlier Start in this batch may have hidden, disabled or destroyed it. If it is
            // still alive, it goes back to wait for a later batch.
            if (!Ticks(c) || c->started_) {
                if (Live(c) && !c->started_) impl_->pendingStart.push_back(c);
                continue;
            }
            c->started_ = true;
            c->Start();
        }
    }
}

void Scene::RunFixedStep() {
    ++queryEpoch_;  // queries of this step read bounds taken now
    inQueryPass_ = true;
    auto& list = impl_->fixedTicks;
    // Components attached during the step land beyond this count and wait for the next one.
    // Nothing is erased while the loop runs, so indices stay right even if the vector reallocates.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c->noFixed_) continue;
        if (c->started_ && Ticks(c)) {
            c->FixedUpdate(kFixedStep);
            if (c->noFixed_) impl_->pruneFixed = true;
        }
    }
    inQueryPass_ = false;
    if (impl_->pruneFixed) {
        impl_->pruneFixed = false;
        list.erase(std::remove_if(list.begin(), list.end(), [](Component* c) { return c->noFixed_; }), list.end());
    }
}

void Scene::Tick(float frameDt) {
    if (frameDt < 0) frameDt = 0;
    ++frames_;
    time_ += frameDt;
    // Before the steps and updates, which skip any component that has not started.
    RunStarts();

    accumulator_ += frameDt;
    int steps = 0;
    constexpr double kEps = 1e-6;  // summed float frame times land a hair under a step
    // With a step of 0.02, for example, 0.05 seconds run two steps and carry 0.01 over to the next
    // frame. The loop stops at the bound even when more time is waiting.
    while (accumulator_ + kEps >= kFixedStep && steps < kMaxFixedStepsPerFrame) {
        accumulator_ -= kFixedStep;
        fixedTime_ += kFixedStep;
        ++steps;
        RunFixedStep();
    }
    // Time beyond the catch-up bound is dropped so a stall does not snowball.
    if (steps == kMaxFixedStepsPerFrame && accumulator_ >= kFixedStep)
        accumulator_ = std::fmod(accumulator_, static_cast<double>(kFixedStep));
    // The tolerance can let a step run slightly early and leave the rest just below zero.
    if (accumulator_ < 0) accumulator_ = 0;

    // Called between the two passes, when inQueryPass_ is off, so physics queries made here test
    // every collider.
    if (impl_->afterFixed) impl_->afterFixed();

    // Objects may have moved in the steps or the hook, so the queries of the updates need bounds
    // of their own.
    ++queryEpoch_;
    inQueryPass_ = true;
    auto& updates = impl_->updateTicks;
    const size_t n = updates.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updates[i];
        if (c->noUpdate_) continue;
        if (c->started_ && Ticks(c)) {
            c->Update(frameDt);
            if (c->noUpdate_) impl_->pruneUpdate = true;
        }
    }
    inQueryPass_ = false;
    if (impl_->pruneUpdate) {
        impl_->pruneUpdate = false;
        updates.erase(std::remove_if(updates.begin(), updates.end(), [](Component* c) { return c->noUpdate_; }),
                      updates.end());
    }

    // Sequences started during this loop lie beyond the count. They have run their first part
    // already, as has any other begun this frame, which the beganFrame test skips.
    const size_t nc = impl_->coroutines.size();
    for (size_t i = 0; i < nc; ++i) {
        Impl::CoEntry* e = impl_->coroutines[i].get();
        if (e->dead || e->beganFrame == frames_) continue;
        if (!Live(e->owner) || !e->owner->gameObject().ActiveInHierarchy()) { e->dead = true; continue; }
        if (!e->co.Step(frameDt)) e->dead = true;
    }

    // Works on a copy with the list emptied, because DestroyNow runs OnDestroy handlers that may
    // ask for delayed destruction themselves; those requests go into the fresh list and are kept.
    auto delayed = impl_->delayed;
    impl_->delayed.clear();
    for (auto& d : delayed) {
        if (d.object->destroyed_) continue;
        // The margin makes up for rounding in the summed clock: due at 1.0 with the time at
        // 0.9999995 is destroyed now, not a frame later.
        if (d.due <= time_ + 1e-6)
            DestroyNow(*d.object);
        else
            impl_->delayed.push_back(d);
    }
    EndOfFrame();
}

// Frees what the frame marked. Coroutine frames go first, as their locals may refer to components.
// Then each list drops its pointers to destroyed objects while those can still be read, since Live
// looks into the object, and only then are the objects themselves deleted.
void Scene::EndOfFrame() {
    auto& cos = impl_->coroutines;
    cos.erase(std::remove_if(cos.begin(), cos.end(), [](auto& e) { return e->dead; }), cos.end());
    if (!impl_->anyDestroyed) return;
    impl_->anyDestroyed = false;
    if (colliders_) colliders_->Invalidate();  // it may point at objects freed below
    for (auto* list : {&impl_->components, &impl_->fixedTicks, &impl_->updateTicks})
        list->erase(std::remove_if(list->begin(), list->end(), [](Component* c) { return !Live(c); }), list->end());
    auto& pend = impl_->pendingStart;
    pend.erase(std::remove_if(pend.begin(), pend.end(), [](Component* c) { return !Live(c); }), pend.end());
    auto& hid = impl_->hiddenStarts;
    hid.erase(std::remove_if(hid.begin(), hid.end(), [](Component* c) { return !Live(c); }), hid.end());
    auto& del = impl_->delayed;
    del.erase(std::remove_if(del.begin(), del.end(), [](auto& d) { return d.object->destroyed_; }), del.end());
    auto& objs = impl_->objects;
    // Move the dead out first: their destructors must not see a half-erased vector.
    std::vector<std::unique_ptr<GameObject>> dead;
    for (auto& o : objs)
        if (o->destroyed_) dead.push_back(std::move(o));
    objs.erase(std::remove(objs.begin(), objs.end(), nullptr), objs.end());
    dead.clear();
}

}  // namespace platform

namespace platform {

// Replaces any earlier hook. It belongs to this scene and does not travel with persistent objects.
void Scene::SetAfterFixedStep(std::function<void()> hook) { impl_->afterFixed = std::move(hook); }

// Hands the persistent roots and their subtrees over with their components, pending starts,
// sequences and delayed destructions. Objects keep their addresses, ids and serials, so pointers
// to them stay valid; only ownership and the lists change. No Awake, Start or OnDestroy is called
// by the move itself.
void Scene::MovePersistentTo(Scene& next) {
    auto& src = *impl_;
    auto& dst = *next.impl_;
    // With nothing set aside on either side, moving pendingStart carries all the waiting starts;
    // the next RunStarts sorts out the hidden ones again.
    src.UnhideStarts();
    dst.UnhideStarts();
    std::vector<GameObject*> moving;
    for (auto* root : src.persistent) {
        if (root->destroyed_) continue;
        std::vector<GameObject*> stack{root};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            moving.push_back(o);
            for (auto* ch : o->children_) stack.push_back(ch);
        }
        dst.persistent.push_back(root);
    }
    src.persistent.clear();
    if (moving.empty()) return;
    if (colliders_) colliders_->Invalidate();
    if (next.colliders_) next.colliders_->Invalidate();
    ++generation_;
    ++next.generation_;
    // A linear search for each object and component asked about, so the cost grows with the
    // scene's size times the number moving.
    auto isMoving = [&](const GameObject* o) { return std::find(moving.begin(), moving.end(), o) != moving.end(); };
    for (auto& up : src.objects) {
        if (!up || up->destroyed_ || !isMoving(up.get())) continue;
        GameObject* o = up.get();
        // Removed while scene_ still names the old scene and added again after it changes, because
        // Index always works on the maps of the object's current scene.
        o->Index(false, false);
        o->Index(true, false);
        TrackObject(*o, true, o->shown_, false);
        o->scene_ = &next;
        o->Index(false, true);
        o->Index(true, true);
        next.TrackObject(*o, true, o->shown_, true);
        src.live.erase(o->id_);
        dst.live[o->id_] = o;
        // Leaves an empty slot in src.objects, cleared after the loop so that the vector does not
        // change under it.
        dst.objects.push_back(std::move(up));
    }
    src.objects.erase(std::remove(src.objects.begin(), src.objects.end(), nullptr), src.objects.end());
    auto moveComps = [&](std::vector<Component*>& from, std::vector<Component*>& to) {
        for (auto* c : from)
            if (isMoving(&c->gameObject())) to.push_back(c);
        from.erase(std::remove_if(from.begin(), from.end(), [&](Component* c) { return isMoving(&c->gameObject()); }),
                   from.end());
    };
    moveComps(src.components, dst.components);
    moveComps(src.fixedTicks, dst.fixedTicks);
    moveComps(src.updateTicks, dst.updateTicks);
    moveComps(src.pendingStart, dst.pendingStart);
    for (auto& e : src.coroutines) {
        if (!e || e->dead || !isMoving(&e->owner->gameObject())) continue;
        // The two scenes count frames separately. Taking the new scene's count lets the sequence
        // continue in that scene's next Tick, which raises the count before comparing.
        e->beganFrame = next.frames_;
        dst.coroutines.push_back(std::move(e));
    }
    src.coroutines.erase(std::remove(src.coroutines.begin(), src.coroutines.end(), nullptr), src.coroutines.end());
    // Keeps the remaining delay on the new clock: due at 12 when this scene is at 10 leaves 2, so
    // with the next scene at 3 it becomes 5.
    for (auto& d : src.delayed)
        if (isMoving(d.object)) dst.delayed.push_back({d.object, d.due - time_ + next.time_});
    src.delayed.erase(std::remove_if(src.delayed.begin(), src.delayed.end(), [&](auto& d) { return isMoving(d.object); }),
                      src.delayed.end());
    // Keep creation order in the new scene (ids and serials come from one engine-wide counter).
    std::stable_sort(dst.objects.begin(), dst.objects.end(), [](auto& a, auto& b) { return a->id_ < b->id_; });
    // Moved components were appended at the end; without sorting, older ones would tick after the
    // new scene's own.
    auto bySerial = [](Component* a, Component* b) { return a->serial_ < b->serial_; };
    std::stable_sort(dst.components.begin(), dst.components.end(), bySerial);
    std::stable_sort(dst.fixedTicks.begin(), dst.fixedTicks.end(), bySerial);
    std::stable_sort(dst.updateTicks.begin(), dst.updateTicks.end(), bySerial);
    std::stable_sort(dst.pendingStart.begin(), dst.pendingStart.end(), bySerial);
}

}  // namespace platform
