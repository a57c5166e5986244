#pragma once
// Animation controllers: float, flag and trigger parameters choose among states; a state plays a
// clip that drives simple tracks of its object and calls named operations at marked moments
// (Component::OnAnimationEvent on every component of the object).
#include <functional>
#include <map>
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

class Animator : public Component {
public:
    std::map<std::string, AnimationClip> states;  // state name -> clip
    std::vector<AnimatorTransition> transitions;
    std::string entryState;
    float speed = 1;  // play-rate multiplier

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    bool IsTriggerSet(const std::string& name) const;
    const std::string& CurrentState() const { return current_; }
    float StateTime() const { return time_; }

    void Start() override;
    void Update(float dt) override;

private:
    std::map<std::string, float> floats_;
    std::map<std::string, bool> flags_, triggers_;
    std::string current_;
    const AnimationClip* clip_ = nullptr;  // of current_, found again after every handler
    std::vector<ObjectRef<GameObject>> parts_;  // the current clip's child tracks, resolved on entry
    std::vector<int> shownLabel_;               // per child track: the label key last applied
    float time_ = 0;
    bool entered_ = false;          // events at time 0 of a fresh state still fire
    bool passEnded_ = false;        // the last advance finished a pass (ClipEnd of a loop)
    Vec3 basePosition_{};
    Vec3 baseScale_{1, 1, 1};
    Vec2 appliedOffset_{};          // track offsets currently added to the object
    float appliedScale_ = 1;        // track scale currently multiplied in
    UIElement* ui_ = nullptr;       // the object's rect, when it is a user-interface element
    uint64_t entries_ = 0;          // counts Enter (a handler may change the state)
    void Enter(const std::string& state);
    void Advance(float dt);
    void ApplyTracks();
    void Fire(const std::string& event);
    bool Holds(AnimatorTransition::When when, const std::string& parameter, float threshold) const;
    const AnimationClip* Clip();  // the current state's clip (nullptr if it has none)
};

}  // namespace platform
