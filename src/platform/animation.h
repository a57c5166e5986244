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

// Scalar curve: keys (time, value), linear between keys, clamped outside them.
struct Curve {
    struct Key { float time, value; };
    std::vector<Key> keys;
    float Evaluate(float t) const;
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    // Tracks (each optional): uniform scale, local position offset, tint alpha of a Sprite.
    Curve scale, offsetX, offsetY, alpha;
    struct Event { float time; std::string name; };
    std::vector<Event> events;  // called once per pass when the play head crosses them
};

struct AnimatorTransition {
    std::string from;  // state name, "" = any state
    std::string to;
    // Condition: a trigger fired, a flag equal to `flagValue`, or a float above/below a value.
    // ClipEnd: a clip that does not loop has reached its end; a looping one has finished a pass.
    enum class When { Trigger, FlagTrue, FlagFalse, FloatGreater, FloatLess, ClipEnd } when;
    std::string parameter;
    float threshold = 0;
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
    float time_ = 0;
    bool entered_ = false;          // events at time 0 of a fresh state still fire
    bool passEnded_ = false;        // the last advance finished a pass (ClipEnd of a loop)
    Vec3 basePosition_{};
    Vec3 baseScale_{1, 1, 1};
    Vec2 appliedOffset_{};          // track offsets currently added to the object
    float appliedScale_ = 1;        // track scale currently multiplied in
    void Enter(const std::string& state);
    void Advance(float dt);
    void ApplyTracks();
    void Fire(const std::string& event);
};

}  // namespace platform
