#include "platform/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/render.h"
#include "platform/ui.h"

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
    ui_ = gameObject().GetComponent<UIElement>();
    if (current_.empty()) Enter(entryState);
}

const AnimationClip* Animator::Clip() {
    auto it = states.find(current_);
    clip_ = it == states.end() ? nullptr : &it->second;
    return clip_;
}

void Animator::Enter(const std::string& state) {
    // Take the old clip's offsets back out so the object returns to its own transform.
    GameObject& o = gameObject();
    if (ui_) {
        ui_->anchoredPosition.x -= appliedOffset_.x;
        ui_->anchoredPosition.y -= appliedOffset_.y;
    } else {
        o.localPosition.x -= appliedOffset_.x;
        o.localPosition.y -= appliedOffset_.y;
    }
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
    entered_ = true;
    passEnded_ = false;
    parts_.clear();
    shownLabel_.clear();
    if (const AnimationClip* clip = Clip()) {
        for (auto& track : clip->children) {
            parts_.emplace_back(o.Find(track.path));
            shownLabel_.push_back(-1);
        }
    }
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
    const AnimationClip* clip = Clip();
    if (!clip) return;
    GameObject& o = gameObject();
    // Offsets and scale are applied as changes, so the game may still move the object itself.
    if (!clip->offsetX.keys.empty() || !clip->offsetY.keys.empty()) {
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
        float a = clip->alpha.Evaluate(time_);
        if (auto* sp = o.GetComponent<Sprite>())
            sp->color.a = a;
        else if (auto* im = o.GetComponent<Image>())
            im->color.a = a;
        else if (auto* l = o.GetComponent<Label>())
            l->color.a = a;
    }
    const size_t parts = std::min(parts_.size(), clip->children.size());
    for (size_t i = 0; i < parts; ++i) {
        GameObject* part = parts_[i].Get();
        if (!part) continue;
        const ChildTrack& t = clip->children[i];
        if (!t.x.keys.empty()) part->localPosition.x = t.x.Evaluate(time_);
        if (!t.y.keys.empty()) part->localPosition.y = t.y.Evaluate(time_);
        if (!t.rotation.keys.empty()) part->rotation = t.rotation.Evaluate(time_);
        int key = -1;
        for (size_t k = 0; k < t.labels.size() && t.labels[k].time <= time_; ++k) key = static_cast<int>(k);
        if (key < 0 && !t.labels.empty()) key = 0;  // before the first key: the first label
        if (key >= 0 && key != shownLabel_[i]) {
            shownLabel_[i] = key;
            if (auto* r = part->GetComponent<SpriteResolver>()) r->SetCategoryAndLabel(r->category, t.labels[key].label);
        }
    }
}

void Animator::Advance(float dt) {
    const AnimationClip* clip = Clip();
    if (!clip) return;
    float rate = speed * clip->speed * (clip->speedParameter.empty() ? 1.0f : GetFloat(clip->speedParameter));
    if (!(rate > 0)) rate = 0;
    float len = std::max(clip->length, 1e-4f);
    const bool loop = clip->loop;
    const uint64_t entry = entries_;
    float from = time_, to = time_ + dt * rate;
    passEnded_ = false;
    bool inclusiveStart = entered_;
    entered_ = false;
    // Every event in the window, in time order (ties in list order). The clip is looked up
    // again after each handler, which may edit the states or destroy the object.
    auto fireBetween = [&](float a, float b, bool withA) {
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
            if (gameObject().IsDestroyed() || entries_ != entry || !(clip = Clip())) return false;
        }
    };
    if (!loop) {
        to = std::min(to, len);
        time_ = to;
        fireBetween(from, to, inclusiveStart);
        return;
    }
    // Each pass fires its events once, so a long frame fires every moment it passes, in order.
    bool incl = inclusiveStart;
    constexpr float kEps = 1e-5f;  // summed float frame times land a hair short of the end
    for (int pass = 0; pass < 100 && to + kEps >= len; ++pass) {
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

bool Animator::Holds(AnimatorTransition::When when, const std::string& parameter, float threshold) const {
    using When = AnimatorTransition::When;
    switch (when) {
    case When::Trigger: return IsTriggerSet(parameter);
    case When::FlagTrue: return GetBool(parameter);
    case When::FlagFalse: return !GetBool(parameter);
    case When::FloatGreater: return GetFloat(parameter) > threshold;
    case When::FloatLess: return GetFloat(parameter) < threshold;
    case When::ClipEnd: {
        auto it = states.find(current_);
        return it != states.end() && (it->second.loop ? passEnded_ : time_ >= it->second.length - 1e-5f);
    }
    }
    return false;
}

void Animator::Update(float dt) {
    using When = AnimatorTransition::When;
    // First matching transition in list order; a trigger is consumed only by the one it fires.
    for (auto& tr : transitions) {
        if (!tr.from.empty() && tr.from != current_) continue;
        bool anyTrigger = tr.when == When::Trigger;
        for (auto& c : tr.alsoWhen) anyTrigger |= c.when == When::Trigger;
        if (tr.from.empty() && tr.to == current_ && !anyTrigger) continue;
        bool go = Holds(tr.when, tr.parameter, tr.threshold);
        for (size_t i = 0; go && i < tr.alsoWhen.size(); ++i)
            go = Holds(tr.alsoWhen[i].when, tr.alsoWhen[i].parameter, tr.alsoWhen[i].threshold);
        if (!go) continue;
        if (tr.when == When::Trigger) ResetTrigger(tr.parameter);
        for (auto& c : tr.alsoWhen)
            if (c.when == When::Trigger) ResetTrigger(c.parameter);
        Enter(tr.to);
        break;
    }
    Advance(dt);
    if (!gameObject().IsDestroyed()) ApplyTracks();
}

}  // namespace platform
