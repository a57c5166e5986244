/*
 * Plays keyframed clips on a game object through a state machine. Build turns authored states and
 * transitions into a definition where names become indices, and an Animator either shares such a
 * definition or builds one from its own lists. Each Update takes at most one transition, advances
 * the clip while firing its events, then writes the clip's tracks to the object and its children.
 * Parameter values sit in one array, the definition's first and then those it does not know. The
 * entries_ counter tells a running Advance that a handler changed the state or the definition.
 */
#include "platform/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/render.h"
#include "platform/ui.h"

namespace platform {

// Interpolates linearly between keys, which must be sorted by time, and holds the end values
// outside them. Keys (0, 0) and (2, 10) give 2.5 at 0.5. An empty curve gives 0, so callers test
// for keys where 0 would be wrong.
float Curve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key &a = keys[i - 1], &b = keys[i];
        // Two keys at the same time make a step: that exact time still gets the first key's value,
        // and anything later starts from the second.
        if (t <= b.time) {
            float span = b.time - a.time;
            return span > 0 ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
        }
    }
    return keys.back().value;
}

// ---- AnimatorDefinition

std::shared_ptr<const AnimatorDefinition> AnimatorDefinition::Build(const AnimatorStates& from) {
    auto d = std::make_shared<AnimatorDefinition>();
    // Returns the id of a name, adding it at first mention; the empty name is -1, no state. A
    // state named only by a transition or as the entry gets an id without a clip, so it can be
    // entered but plays nothing. The three lists must grow together, as one id indexes them all.
    auto state = [&](const std::string& name) -> int {
        if (name.empty()) return -1;
        for (size_t i = 0; i < d->stateNames_.size(); ++i)
            if (d->stateNames_[i] == name) return static_cast<int>(i);
        d->stateNames_.push_back(name);
        d->clips_.emplace_back();
        d->hasClip_.push_back(0);
        return static_cast<int>(d->stateNames_.size() - 1);
    };
    // Kind and name together identify a parameter, so a flag and a float of the same name have
    // separate values.
    auto parameter = [&](Kind kind, const std::string& name) -> int {
        auto& list = d->parameters_;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].kind == kind && list[i].name == name) return static_cast<int>(i);
        list.push_back({kind, name});
        return static_cast<int>(list.size() - 1);
    };
    for (const auto& [name, clip] : from.states) {
        const int id = state(name);
        if (id < 0) continue;  // a clip under the empty name can never be entered
        d->clips_[id] = clip;
        d->hasClip_[id] = 1;
    }
    d->entry_ = state(from.entryState);
    using When = AnimatorTransition::When;
    auto condition = [&](When when, const std::string& name, float threshold) {
        Kind kind = kFloat;
        switch (when) {
        case When::Trigger: kind = kTrigger; break;
        case When::FlagTrue:
        case When::FlagFalse: kind = kFlag; break;
        case When::FloatGreater:
        case When::FloatLess: kind = kFloat; break;
        case When::ClipEnd: return Condition{when, -1, threshold};
        }
        return Condition{when, parameter(kind, name), threshold};
    };
    // Source states are kept aside because the per-state lists can be sized only once every name
    // has its id. Here -1 means any state.
    std::vector<int> fromState;
    for (const AnimatorTransition& t : from.transitions) {
        Transition c;
        c.to = state(t.to);
        c.conditions.push_back(condition(t.when, t.parameter, t.threshold));
        for (const auto& a : t.alsoWhen) c.conditions.push_back(condition(a.when, a.parameter, a.threshold));
        c.anyTrigger = false;
        for (const auto& k : c.conditions) c.anyTrigger |= k.when == When::Trigger;
        fromState.push_back(t.from.empty() ? -1 : state(t.from));
        d->transitions_.push_back(std::move(c));
    }
    // Running totals of child tracks: clips with 3, 0 and 2 children give 0, 3, 3, 5. Each state
    // owns the slots from its offset to the next, and the last entry is the size of the whole
    // array.
    d->trackOffset_.assign(d->stateNames_.size() + 1, 0);
    for (size_t i = 0; i < d->stateNames_.size(); ++i)
        d->trackOffset_[i + 1] = d->trackOffset_[i] + (d->hasClip_[i] ? d->clips_[i].children.size() : 0);
    d->speedParameter_.assign(d->stateNames_.size(), -1);
    for (size_t i = 0; i < d->stateNames_.size(); ++i)
        if (d->hasClip_[i] && !d->clips_[i].speedParameter.empty())
            d->speedParameter_[i] = parameter(kFloat, d->clips_[i].speedParameter);
    // Per state, the transitions that may leave it, in list order. An any-state transition into
    // the state itself only counts when it waits for a trigger.
    d->from_.resize(d->stateNames_.size());
    // The lists store pointers into transitions_, so this must come after the last push, which
    // could move the elements.
    for (size_t k = 0; k < d->transitions_.size(); ++k) {
        const Transition* t = &d->transitions_[k];
        const int f = fromState[k];
        if (f >= 0) {
            d->from_[f].push_back(t);
            continue;
        }
        for (size_t s = 0; s < d->from_.size(); ++s)
            if (t->to != static_cast<int>(s) || t->anyTrigger) d->from_[s].push_back(t);
        // The same rule for an animator that is in no state: without a trigger, a transition to no
        // state would fire again on every Update.
        if (t->to != -1 || t->anyTrigger) d->fromNone_.push_back(t);
    }
    return d;
}

int AnimatorDefinition::StateId(const std::string& name) const {
    for (size_t i = 0; i < stateNames_.size(); ++i)
        if (stateNames_[i] == name) return static_cast<int>(i);
    return -1;
}

int AnimatorDefinition::ParameterId(Kind kind, const std::string& name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].kind == kind && parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& AnimatorDefinition::StateName(int id) const {
    static const std::string none;
    return id >= 0 && id < static_cast<int>(stateNames_.size()) ? stateNames_[id] : none;
}

// Null both for no state and for a state without a clip; Advance, ApplyTracks and FindParts then
// do nothing.
const AnimationClip* AnimatorDefinition::Clip(int state) const {
    return state >= 0 && state < static_cast<int>(clips_.size()) && hasClip_[state] ? &clips_[state] : nullptr;
}

// ---- Animator: definition and parameters

void Animator::UseDefinition(std::shared_ptr<const AnimatorDefinition> definition) {
    // Must be read before the pointer is moved away. Passing null returns the animator to its own
    // lists, which the next Update builds.
    shared_ = definition != nullptr;
    SetDefinition(std::move(definition));
}

void Animator::Rebuild() {
    if (shared_) return;
    // Update compares only these counts, so an edit that leaves both unchanged takes effect only
    // when Rebuild is called.
    builtStates_ = states.size();
    builtTransitions_ = transitions.size();
    SetDefinition(AnimatorDefinition::Build(*this));
}

void Animator::SetDefinition(std::shared_ptr<const AnimatorDefinition> d) {
    // Parameter values and the current state carry over by name.
    std::vector<std::pair<AnimatorDefinition::Parameter, float>> old;
    // Values below this index belong to the old definition's parameters and the rest to extra_, so
    // the names must be collected before def_ is replaced.
    const size_t own = def_ ? def_->Parameters().size() : 0;
    for (size_t i = 0; i < values_.size(); ++i)
        old.emplace_back(i < own ? def_->Parameters()[i] : extra_[i - own], values_[i]);
    // A copy, because the name lives in the old definition, which the next line may free.
    const std::string state = CurrentState();
    def_ = std::move(d);
    ++layout_;
    ++entries_;  // an event handler that swapped the definition ends the window it fired in
    values_.assign(def_ ? def_->Parameters().size() : 0, 0.0f);
    extra_.clear();
    // Slot puts a value the new definition has no parameter for into extra_, so it survives until
    // a later definition knows the name.
    for (const auto& [p, value] : old) values_[Slot(p.kind, p.name)] = value;
    // time_ is left alone, so a state found again by name plays on from where it was; one that is
    // gone becomes -1.
    current_ = def_ ? def_->StateId(state) : -1;
    clip_ = def_ ? def_->Clip(current_) : nullptr;
    // One flat array holds the child pointers of all states, cut up by TrackOffset; partsFound_
    // marks the states whose share has been looked up.
    parts_.assign(def_ ? def_->TrackOffset(static_cast<int>(def_->StateCount())) : 0, nullptr);
    partsFound_.assign(def_ ? def_->StateCount() : 0, 0);
    FindParts(false);
}

// Gives an index into values_. With three parameters in the definition, the second extra one is at
// 3 + 1 = 4.
int Animator::Find(Kind kind, const std::string& name) const {
    const int id = def_ ? def_->ParameterId(kind, name) : -1;
    if (id >= 0) return id;
    const size_t own = def_ ? def_->Parameters().size() : 0;
    for (size_t i = 0; i < extra_.size(); ++i)
        if (extra_[i].kind == kind && extra_[i].name == name) return static_cast<int>(own + i);
    return -1;
}

// Like Find, but adds an unknown parameter with value 0. extra_ and values_ grow together, which
// keeps the new index equal to the one Find computes.
int Animator::Slot(Kind kind, const std::string& name) {
    const int id = Find(kind, name);
    if (id >= 0) return id;
    extra_.push_back({kind, name});
    values_.push_back(0);
    return static_cast<int>(values_.size() - 1);
}

// The getters use Find, not Slot, so asking for an unknown name reads false or 0 and adds nothing.
bool Animator::IsTriggerSet(const std::string& name) const {
    const int id = Find(Kind::kTrigger, name);
    return id >= 0 && values_[id] != 0;
}
bool Animator::GetBool(const std::string& name) const {
    const int id = Find(Kind::kFlag, name);
    return id >= 0 && values_[id] != 0;
}
float Animator::GetFloat(const std::string& name) const {
    const int id = Find(Kind::kFloat, name);
    return id >= 0 ? values_[id] : 0.0f;
}

const std::string& Animator::CurrentState() const {
    static const std::string none;
    return def_ ? def_->StateName(current_) : none;
}

// ---- Animator: playing

void Animator::Start() {
    basePosition_ = gameObject().localPosition;
    baseScale_ = gameObject().localScale;
    ui_ = gameObject().GetComponent<UIElement>();
    if (!shared_) Rebuild();
    // A state already entered or carried over is kept; only an animator without one goes to the
    // entry state.
    if (current_ < 0 && def_) Enter(def_->EntryState());
}

// Starts a state from time 0, also when it is the current one. Raising entries_ stops an Advance
// whose event handler led here.
void Animator::Enter(int state) {
    // Take the old clip's offsets back out so the object returns to its own transform.
    GameObject& o = gameObject();
    if (ui_) {
        ui_->anchoredPosition.x -= appliedOffset_.x;
        ui_->anchoredPosition.y -= appliedOffset_.y;
    } else {
        o.localPosition.x -= appliedOffset_.x;
        o.localPosition.y -= appliedOffset_.y;
    }
    // The clip's scale is a factor on the object's own, so dividing takes it out: 2 shown as 1 at
    // factor 0.5 returns to 2. A factor of 0 has wiped the product, so the scale noted in Start is
    // used instead.
    if (appliedScale_ != 0 && appliedScale_ != 1) {
        o.localScale.x /= appliedScale_;
        o.localScale.y /= appliedScale_;
    } else if (appliedScale_ == 0) {
        o.localScale.x = baseScale_.x;
        o.localScale.y = baseScale_.y;
    }
    appliedOffset_ = {};
    appliedScale_ = 1;
    current_ = state;
    ++entries_;
    time_ = 0;
    // Lets the first Advance include events at time 0, which its window would otherwise leave out.
    entered_ = true;
    passEnded_ = false;
    clip_ = def_ ? def_->Clip(current_) : nullptr;
    shownLabel_.clear();
    FindParts(false);
}

// Looks up the children the current clip moves. With again false, on entry or a new definition, it
// also retries missing parts and forgets the labels shown; with again true, while playing, it only
// renews pointers after the branch changed.
void Animator::FindParts(bool again) {
    if (!clip_) return;
    GameObject& o = gameObject();
    GameObject** parts = parts_.data() + def_->TrackOffset(current_);
    const size_t n = clip_->children.size();
    // The cached pointers may refer to removed objects once the branch version moves, so they must
    // not be used before this check.
    if (o.BranchVersion() != partsVersion_) {
        // A part may be gone: every state looks again.
        std::fill(partsFound_.begin(), partsFound_.end(), 0);
        partsVersion_ = o.BranchVersion();
    }
    if (!partsFound_[current_]) {
        for (size_t i = 0; i < n; ++i) parts[i] = o.Find(clip_->children[i].path);
        partsFound_[current_] = 1;
    } else if (!again) {
        for (size_t i = 0; i < n; ++i)
            if (!parts[i]) parts[i] = o.Find(clip_->children[i].path);
    }
    if (!again) shownLabel_.assign(n, -1);
}

void Animator::Fire(const std::string& event) {
    GameObject& o = gameObject();
    const size_t n = o.Components().size();  // components a handler adds wait for the next event
    for (size_t i = 0; i < n; ++i) {
        if (o.IsDestroyed()) return;  // a handler removed the object
        o.Components()[i]->OnAnimationEvent(event);
    }
}

void Animator::ApplyTracks() {
    const AnimationClip* clip = clip_;
    if (!clip) return;
    GameObject& o = gameObject();
    // Offsets and scale are applied as changes, so the game may still move the object itself.
    if (!clip->offsetX.keys.empty() || !clip->offsetY.keys.empty()) {
        // Only the difference from the last offset is added: going from 3 to 5 moves the object by
        // 2. An axis without keys evaluates to 0.
        Vec2 off{clip->offsetX.Evaluate(time_), clip->offsetY.Evaluate(time_)};
        Vec2 delta{off.x - appliedOffset_.x, off.y - appliedOffset_.y};
        if (ui_) {
            ui_->anchoredPosition.x += delta.x;
            ui_->anchoredPosition.y += delta.y;
        } else {
            o.localPosition.x += delta.x;
            o.localPosition.y += delta.y;
        }
        appliedOffset_ = off;
    }
    if (!clip->scale.keys.empty()) {
        float s = clip->scale.Evaluate(time_);
        // Rescales by the ratio of new to old factor, so 0.5 to 1 doubles the scale. After a
        // factor of 0 there is no ratio, and the base scale is the starting point.
        if (appliedScale_ != 0) {
            o.localScale.x *= s / appliedScale_;
            o.localScale.y *= s / appliedScale_;
        } else {
            o.localScale.x = baseScale_.x * s;
            o.localScale.y = baseScale_.y * s;
        }
        appliedScale_ = s;
    }
    if (!clip->alpha.keys.empty()) {
        // Unlike offset and scale, alpha is overwritten, and only on the first of sprite, image or
        // label that the object has.
        float a = clip->alpha.Evaluate(time_);
        if (auto* sp = o.GetComponent<Sprite>())
            sp->color.a = a;
        else if (auto* im = o.GetComponent<Image>())
            im->color.a = a;
        else if (auto* l = o.GetComponent<Label>())
            l->color.a = a;
    }
    if (clip->children.empty()) return;
    if (o.BranchVersion() != partsVersion_) FindParts(true);
    GameObject* const* partsOf = parts_.data() + def_->TrackOffset(current_);
    const size_t parts = clip->children.size();
    for (size_t i = 0; i < parts; ++i) {
        GameObject* part = partsOf[i];
        if (!part) continue;
        const ChildTrack& t = clip->children[i];
        // Child tracks set absolute values; a track without keys leaves that value to the game.
        if (!t.x.keys.empty()) part->localPosition.x = t.x.Evaluate(time_);
        if (!t.y.keys.empty()) part->localPosition.y = t.y.Evaluate(time_);
        if (!t.rotation.keys.empty()) part->rotation = t.rotation.Evaluate(time_);
        int key = -1;
        // Picks the last label whose time has come, so labels must be sorted by time: with 0, 0.2
        // and 0.4, time 0.3 picks index 1.
        for (size_t k = 0; k < t.labels.size() && t.labels[k].time <= time_; ++k) key = static_cast<int>(k);
        if (key < 0 && !t.labels.empty()) key = 0;  // before the first key: the first label
        // The resolver is called only when the label changes, not on every frame.
        if (key >= 0 && key != shownLabel_[i]) {
            shownLabel_[i] = key;
            if (auto* r = part->GetComponent<SpriteResolver>()) r->SetCategoryAndLabel(r->category, t.labels[key].label);
        }
    }
}

void Animator::Advance(float dt) {
    const AnimationClip* clip = clip_;
    if (!clip) return;
    const int rateParameter = def_->SpeedParameter(current_);
    float rate = speed * clip->speed * (rateParameter < 0 ? 1.0f : values_[rateParameter]);
    // Written this way to catch NaN as well as negative rates; a clip stands still rather than
    // running backwards.
    if (!(rate > 0)) rate = 0;
    // The minimum keeps the pass loop and fmod below from working with a length of zero.
    float len = std::max(clip->length, 1e-4f);
    const bool loop = clip->loop;
    const uint64_t entry = entries_;
    float from = time_, to = time_ + dt * rate;
    passEnded_ = false;
    // Read and cleared before any event fires, because a handler that enters a state sets the flag
    // again for the next Advance.
    bool inclusiveStart = entered_;
    entered_ = false;
    // Every event in the window, in time order (ties in list order). A handler may change the
    // state or destroy the object: then the window ends there.
    auto fireBetween = [&](float a, float b, bool withA) {
        // Scans the list afresh for the earliest event after the last one fired, so a handler may
        // edit it. The window excludes its start unless withA is set: after [0, 0.1] comes (0.1,
        // 0.2], and an event at 0.1 fires once.
        float lastTime = 0;
        int lastIndex = -1;
        for (;;) {
            int next = -1;
            const auto& ev = clip->events;
            for (int k = 0; k < static_cast<int>(ev.size()); ++k) {
                float t = ev[k].time;
                if (!(withA ? t >= a : t > a) || t > b) continue;
                if (lastIndex >= 0 && (t < lastTime || (t == lastTime && k <= lastIndex))) continue;
                if (next < 0 || t < ev[next].time) next = k;
            }
            if (next < 0) return true;
            lastTime = ev[next].time;
            lastIndex = next;
            const std::string name = ev[next].name;  // the handler may edit the list
            Fire(name);
            // Must come before the next scan: if the definition was swapped, the clip may be gone
            // with it.
            if (gameObject().IsDestroyed() || entries_ != entry) return false;
        }
    };
    if (!loop) {
        to = std::min(to, len);
        // Stored before events fire, since a handler that enters another state resets time_ to 0
        // and that must stand.
        time_ = to;
        fireBetween(from, to, inclusiveStart);
        return;
    }
    // Each pass fires its events once, so a long frame fires every moment it passes, in order.
    bool incl = inclusiveStart;
    constexpr float kEps = 1e-5f;  // summed float frame times land a hair short of the end
    // With length 0.5, a step from 0.4 to 1.1 fires (0.4, 0.5], then [0, 0.5], and leaves [0, 0.1]
    // for the call at the end.
    for (int pass = 0; pass < 100 && to + kEps >= len; ++pass) {
        if (!fireBetween(from, len, incl)) return;
        to = std::max(to - len, 0.0f);
        from = 0;
        incl = true;  // the new pass begins at 0
        passEnded_ = true;
    }
    // Reached only when the limit of 100 passes ran out; the remaining passes are folded away
    // without firing their events.
    if (to >= len) to = std::fmod(to, len);
    time_ = to;
    fireBetween(from, to, incl);
}

bool Animator::Holds(const AnimatorDefinition::Condition& c) const {
    using When = AnimatorTransition::When;
    switch (c.when) {
    case When::Trigger:
    case When::FlagTrue: return values_[c.parameter] != 0;
    case When::FlagFalse: return values_[c.parameter] == 0;
    case When::FloatGreater: return values_[c.parameter] > c.threshold;
    case When::FloatLess: return values_[c.parameter] < c.threshold;
    // A looping clip counts as ended only after an Advance that completed a pass, and the next
    // Advance clears that. Update tests transitions before advancing, so it sees the previous
    // frame's result. Without a clip this never holds.
    case When::ClipEnd: return clip_ && (clip_->loop ? passEnded_ : time_ >= clip_->length - 1e-5f);
    }
    return false;
}

void Animator::Update(float dt) {
    using When = AnimatorTransition::When;
    // Authored states or transitions added or removed since the last build.
    if (!shared_ && (!def_ || states.size() != builtStates_ || transitions.size() != builtTransitions_)) Rebuild();
    if (!def_) return;
    // First matching transition in list order; a trigger is consumed only by the one it fires.
    for (const AnimatorDefinition::Transition* tr : def_->From(current_)) {
        bool go = true;
        for (size_t i = 0; go && i < tr->conditions.size(); ++i) go = Holds(tr->conditions[i]);
        if (!go) continue;
        for (const auto& c : tr->conditions)
            if (c.when == When::Trigger) values_[c.parameter] = 0;
        Enter(tr->to);
        // Needed because Enter has changed current_, and the list being walked belongs to the
        // state just left.
        break;
    }
    Advance(dt);
    // An event handler may have destroyed the object during Advance.
    if (!gameObject().IsDestroyed()) ApplyTracks();
}

}  // namespace platform
