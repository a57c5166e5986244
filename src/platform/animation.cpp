#include "platform/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/render.h"

namespace platform {

float Curve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key &a = keys[i - 1], &b = keys[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            return span > 0 ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
        }
    }
    return keys.back().value;
}

void Animator::SetTrigger(const std::string& name) { triggers_[name] = true; }
void Animator::ResetTrigger(const std::string& name) { triggers_[name] = false; }
bool Animator::IsTriggerSet(const std::string& name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}
void Animator::SetBool(const std::string& name, bool value) { flags_[name] = value; }
bool Animator::GetBool(const std::string& name) const {
    auto it = flags_.find(name);
    return it != flags_.end() && it->second;
}
void Animator::SetFloat(const std::string& name, float value) { floats_[name] = value; }
float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Animator::Start() {
    basePosition_ = gameObject().localPosition;
    baseScale_ = gameObject().localScale;
    if (current_.empty()) Enter(entryState);
}

void Animator::Enter(const std::string& state) {
    // Take the old clip's offsets back out so the object returns to its own transform.
    GameObject& o = gameObject();
    o.localPosition.x -= appliedOffset_.x;
    o.localPosition.y -= appliedOffset_.y;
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
    time_ = 0;
    entered_ = true;
    passEnded_ = false;
}

void Animator::Fire(const std::string& event) {
    GameObject& o = gameObject();
    std::vector<Component*> comps;
    for (auto& c : o.Components()) comps.push_back(c.get());
    for (auto* c : comps) {
        if (o.IsDestroyed()) return;  // a handler removed the object
        c->OnAnimationEvent(event);
    }
}

void Animator::ApplyTracks() {
    auto it = states.find(current_);
    if (it == states.end()) return;
    const AnimationClip& clip = it->second;
    GameObject& o = gameObject();
    // Offsets and scale are applied as changes, so the game may still move the object itself.
    if (!clip.offsetX.keys.empty() || !clip.offsetY.keys.empty()) {
        Vec2 off{clip.offsetX.Evaluate(time_), clip.offsetY.Evaluate(time_)};
        o.localPosition.x += off.x - appliedOffset_.x;
        o.localPosition.y += off.y - appliedOffset_.y;
        appliedOffset_ = off;
    }
    if (!clip.scale.keys.empty()) {
        float s = clip.scale.Evaluate(time_);
        if (appliedScale_ != 0) {
            o.localScale.x *= s / appliedScale_;
            o.localScale.y *= s / appliedScale_;
        } else {
            o.localScale.x = baseScale_.x * s;
            o.localScale.y = baseScale_.y * s;
        }
        appliedScale_ = s;
    }
    if (!clip.alpha.keys.empty())
        if (auto* sp = o.GetComponent<Sprite>()) sp->color.a = clip.alpha.Evaluate(time_);
}

void Animator::Advance(float dt) {
    auto it = states.find(current_);
    if (it == states.end()) return;
    const AnimationClip clip = it->second;  // a copy: an event handler may edit the states
    const std::string state = current_;
    float len = std::max(clip.length, 1e-4f);
    float from = time_, to = time_ + dt * speed;
    passEnded_ = false;
    bool inclusiveStart = entered_;
    entered_ = false;
    auto fireBetween = [&](float a, float b, bool withA) {
        for (auto& e : clip.events) {
            if ((withA ? e.time >= a : e.time > a) && e.time <= b) {
                Fire(e.name);
                if (gameObject().IsDestroyed() || current_ != state) return false;
            }
        }
        return true;
    };
    if (!clip.loop) {
        to = std::min(to, len);
        time_ = to;
        fireBetween(from, to, inclusiveStart);
        return;
    }
    // Each pass fires its events once; a long frame covers at most a few passes.
    bool incl = inclusiveStart;
    constexpr float kEps = 1e-5f;  // summed float frame times land a hair short of the end
    for (int pass = 0; pass < 4 && to + kEps >= len; ++pass) {
        if (!fireBetween(from, len, incl)) return;
        to = std::max(to - len, 0.0f);
        from = 0;
        incl = true;  // the new pass begins at 0
        passEnded_ = true;
    }
    if (to >= len) to = std::fmod(to, len);
    time_ = to;
    fireBetween(from, to, incl);
}

void Animator::Update(float dt) {
    // First matching transition in list order; a trigger is consumed only by the one it fires.
    for (auto& tr : transitions) {
        if (!tr.from.empty() && tr.from != current_) continue;
        if (tr.from.empty() && tr.to == current_ && tr.when != AnimatorTransition::When::Trigger) continue;
        bool go = false;
        switch (tr.when) {
        case AnimatorTransition::When::Trigger: go = IsTriggerSet(tr.parameter); break;
        case AnimatorTransition::When::FlagTrue: go = GetBool(tr.parameter); break;
        case AnimatorTransition::When::FlagFalse: go = !GetBool(tr.parameter); break;
        case AnimatorTransition::When::FloatGreater: go = GetFloat(tr.parameter) > tr.threshold; break;
        case AnimatorTransition::When::FloatLess: go = GetFloat(tr.parameter) < tr.threshold; break;
        case AnimatorTransition::When::ClipEnd: {
            auto it = states.find(current_);
            go = it != states.end() &&
                 (it->second.loop ? passEnded_ : time_ >= it->second.length - 1e-5f);
            break;
        }
        }
        if (!go) continue;
        if (tr.when == AnimatorTransition::When::Trigger) ResetTrigger(tr.parameter);
        Enter(tr.to);
        break;
    }
    Advance(dt);
    if (!gameObject().IsDestroyed()) ApplyTracks();
}

}  // namespace platform
