#pragma once
// Animation controllers: float, flag and trigger parameters choose among states; a state plays a
// clip that drives simple tracks of its object and calls named operations at marked moments
// (Component::OnAnimationEvent on every component of the object).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform {

class UIElement;

// Scalar curve: keys (time, value), linear between keys, clamped outside them.
struct Curve {
    struct Key { float time, value; };
    std::vector<Key> keys;
    float Evaluate(float t) const;
};

// A rig part's track: the part (a path below the animated object, "body/armR") gets its local
// position, rotation and, through its SpriteResolver, its sprite label from the clip while the
// state plays. An empty curve leaves that property alone.
struct ChildTrack {
    std::string path;
    Curve x{}, y{}, rotation{};
    struct LabelKey { float time; std::string label; };
    std::vector<LabelKey> labels{};  // by time; the last key at or before the play head shows
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    // Tracks of the animated object (each optional): uniform scale, local position offset, tint
    // alpha of a Sprite. On a user-interface object the offset moves its anchoredPosition
    // (reference pixels) and the alpha tints its Image or Label.
    Curve scale, offsetX, offsetY, alpha;
    struct Event { float time; std::string name; };
    std::vector<Event> events;  // called once per pass when the play head crosses them, by time
    std::vector<ChildTrack> children{};
    // The state's play rate: speed x the float parameter `speedParameter` when one is named
    // (a unit's run or attack rate) x the Animator's own speed.
    float speed = 1;
    std::string speedParameter{};
};

struct AnimatorTransition {
    std::string from;  // state name, "" = any state
    std::string to;
    // Condition: a trigger fired, a flag equal to `flagValue`, or a float above/below a value.
    // ClipEnd: a clip that does not loop has reached its end; a looping one has finished a pass.
    enum class When { Trigger, FlagTrue, FlagFalse, FloatGreater, FloatLess, ClipEnd } when;
    std::string parameter;
    float threshold = 0;
    // Further conditions that must all hold as well; every trigger among them is consumed.
    struct Condition {
        When when;
        std::string parameter;
        float threshold = 0;
    };
    std::vector<Condition> alsoWhen{};
};

// What an animator is made of, as authored: states by name, transitions in priority order, the
// state it enters at start.
struct AnimatorStates {
    std::map<std::string, AnimationClip> states;  // state name -> clip
    std::vector<AnimatorTransition> transitions;
    std::string entryState;
};

// The same, built once into an immutable form with states and parameters by index, so that many
// animators of one kind (every unit of a type) share one copy: each animator then keeps only its
// own play state and parameter values.
class AnimatorDefinition {
public:
    static std::shared_ptr<const AnimatorDefinition> Build(const AnimatorStates& from);

    enum Kind { kFloat, kFlag, kTrigger };
    struct Condition {
        AnimatorTransition::When when;
        int parameter;  // index of the parameter; -1 for ClipEnd
        float threshold;
    };
    struct Transition {
        int to;
        bool anyTrigger;                   // any of its conditions is a trigger
        std::vector<Condition> conditions;  // all must hold; the first is the main one
    };
    struct Parameter {
        Kind kind;
        std::string name;
    };

    // -1 when the definition does not know the name.
    int StateId(const std::string& name) const;
    int ParameterId(Kind kind, const std::string& name) const;
    const std::string& StateName(int id) const;
    const AnimationClip* Clip(int state) const;  // null for a state named only by a transition
    size_t StateCount() const { return stateNames_.size(); }
    const std::vector<Parameter>& Parameters() const { return parameters_; }
    int EntryState() const { return entry_; }
    // The float parameter scaling the state's rate, -1 for none.
    int SpeedParameter(int state) const { return speedParameter_[state]; }
    // The transitions that may leave `state` (-1: none entered yet), in priority order.
    const std::vector<const Transition*>& From(int state) const {
        return state < 0 ? fromNone_ : from_[state];
    }
    // The child tracks of every state in one list: state s has those from TrackOffset(s) to
    // TrackOffset(s + 1).
    size_t TrackOffset(int state) const { return trackOffset_[state]; }

private:
    std::vector<std::string> stateNames_;
    std::vector<AnimationClip> clips_;
    std::vector<char> hasClip_;
    std::vector<int> speedParameter_;
    std::vector<size_t> trackOffset_;
    std::vector<Transition> transitions_;
    std::vector<std::vector<const Transition*>> from_;
    std::vector<const Transition*> fromNone_;
    std::vector<Parameter> parameters_;
    int entry_ = -1;
};

// Authored animators (the fields of AnimatorStates) are built into their own definition at
// Start, and again at the next Update whenever states or transitions were added or removed; after
// editing a clip or transition in place call Rebuild(). An animator given a shared definition
// (UseDefinition) plays that one and ignores its own fields.
class Animator : public Component, public AnimatorStates {
public:
    using Kind = AnimatorDefinition::Kind;
    float speed = 1;  // play-rate multiplier

    // Plays `definition` (shared, immutable) from now on.
    void UseDefinition(std::shared_ptr<const AnimatorDefinition> definition);
    void Rebuild();
    const AnimatorDefinition* Definition() const { return def_.get(); }

    void SetTrigger(const std::string& name) { values_[Slot(Kind::kTrigger, name)] = 1; }
    void ResetTrigger(const std::string& name) { values_[Slot(Kind::kTrigger, name)] = 0; }
    void SetBool(const std::string& name, bool value) { values_[Slot(Kind::kFlag, name)] = value; }
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value) { values_[Slot(Kind::kFloat, name)] = value; }
    float GetFloat(const std::string& name) const;
    bool IsTriggerSet(const std::string& name) const;

    // A parameter named once by a caller that sets it every step: its index is looked up on the
    // first use and again after the definition changed (a name the definition does not use gets a
    // slot of this animator's own).
    struct Parameter {
        const char* name;
        int id = -1;
        uint32_t layout = 0;
    };
    void SetTrigger(Parameter& p) { values_[Id(Kind::kTrigger, p)] = 1; }
    void ResetTrigger(Parameter& p) { values_[Id(Kind::kTrigger, p)] = 0; }
    void SetBool(Parameter& p, bool value) { values_[Id(Kind::kFlag, p)] = value; }
    void SetFloat(Parameter& p, float value) { values_[Id(Kind::kFloat, p)] = value; }

    const std::string& CurrentState() const;
    int CurrentStateIndex() const { return current_; }  // in Definition(); -1: none
    float StateTime() const { return time_; }

    // Asks for the memory an Update will read (a loop over many animators calls these a few
    // animators ahead): the animator's values and part list, then the current state's parts.
    void PrefetchState() const {
        __builtin_prefetch(values_.data());
        if (clip_) __builtin_prefetch(parts_.data() + def_->TrackOffset(current_));
    }
    void PrefetchParts() const {
        if (!clip_) return;
        GameObject* const* p = parts_.data() + def_->TrackOffset(current_);
        for (size_t i = 0, n = clip_->children.size(); i < n; ++i)
            if (p[i]) __builtin_prefetch(p[i]);
    }

    void Start() override;
    void Update(float dt) override;

private:
    // What every step reads, together.
    std::shared_ptr<const AnimatorDefinition> def_;
    const AnimationClip* clip_ = nullptr;  // of current_
    int current_ = -1;
    float time_ = 0;
    bool entered_ = false;          // events at time 0 of a fresh state still fire
    bool passEnded_ = false;        // the last advance finished a pass (ClipEnd of a loop)
    bool shared_ = false;           // def_ came from UseDefinition
    uint32_t partsVersion_ = 0;     // the object's BranchVersion when parts_ were looked up
    // Parameter values: the definition's parameters first, then this animator's own names.
    std::vector<float> values_;
    // The rig parts of every state's child tracks (TrackOffset), looked up on the state's first
    // entry and again after the object's branch changed; a missing part is looked for again on
    // every entry.
    std::vector<GameObject*> parts_;
    std::vector<char> partsFound_;  // per state
    std::vector<int> shownLabel_;   // per child track of the current state: the label key last applied
    Vec2 appliedOffset_{};          // track offsets currently added to the object
    float appliedScale_ = 1;        // track scale currently multiplied in
    UIElement* ui_ = nullptr;       // the object's rect, when it is a user-interface element
    uint64_t entries_ = 0;          // counts Enter (a handler may change the state)
    uint32_t layout_ = 1;           // counts definition changes (Parameter indices)

    std::vector<AnimatorDefinition::Parameter> extra_;  // names beyond the definition's
    Vec3 basePosition_{};
    Vec3 baseScale_{1, 1, 1};
    size_t builtStates_ = 0, builtTransitions_ = 0;  // sizes of the authored fields at the last build

    void SetDefinition(std::shared_ptr<const AnimatorDefinition> d);
    int Slot(Kind kind, const std::string& name);
    int Find(Kind kind, const std::string& name) const;
    int Id(Kind kind, Parameter& p) {
        if (p.layout != layout_) {
            p.id = Slot(kind, p.name);
            p.layout = layout_;
        }
        return p.id;
    }
    void Enter(int state);
    void FindParts(bool again);  // of the current state's child tracks
    void Advance(float dt);
    void ApplyTracks();
    void Fire(const std::string& event);
    bool Holds(const AnimatorDefinition::Condition& c) const;
};

}  // namespace platform
