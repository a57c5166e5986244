/*
 * Builds effect objects as prefabs, functions that furnish a root object with a sprite and a
 * one-shot animation. The purchase effects share one clip and remove themselves through
 * TimedEffect, whose lifetime equals the clip's length. The battle effect gets no such timer here;
 * its clip raises the event FinishIntro at its end instead.
 */
#include "campaign/effects.h"

#include "audio/battle_intro.h"
#include "audio/sound_scene.h"
#include "campaign/campaign_templates.h"
#include "campaign/scene_parts.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/render.h"

namespace campaign {

using platform::AnimationClip;
using platform::GameObject;

namespace {
constexpr float kRiseSeconds = 1.1f;
constexpr float kRiseHeight = 0.75f;
constexpr float kSwordsSeconds = 1.2f;

// Rises, swells a little and fades out.
AnimationClip Rise() {
    // Keys are pairs of seconds and value. The picture fades in within 0.12 s, peaks at 1.12 of
    // its size at 0.18 s, stays opaque until 0.6 s and is fully faded at 1.1 s, when the object
    // ends.
    AnimationClip c{"Rise", kRiseSeconds, false, {}, {}, {}, {}, {}};
    c.offsetY.keys = {{0, 0}, {kRiseSeconds, kRiseHeight}};
    c.scale.keys = {{0, 0.6f}, {0.18f, 1.12f}, {0.35f, 1}, {kRiseSeconds, 0.92f}};
    c.alpha.keys = {{0, 0}, {0.12f, 1}, {0.6f, 1}, {kRiseSeconds, 0}};
    return c;
}

void Rising(GameObject& root, const char* art, float size) {
    root.name = "BuyEffect";
    // Order 5310, just above the army counts at 5300.
    parts::AddSprite(root, art, {size, size}, draw_order::kArmyCounts + 10);
    auto& anim = root.AddComponent<platform::Animator>();
    anim.states["Rise"] = Rise();
    anim.entryState = "Rise";
    root.AddComponent<TimedEffect>().Lifetime = kRiseSeconds;
}
}  // namespace

void TimedEffect::Start() { scene().Destroy(gameObject(), Lifetime); }

platform::Prefab MakeBuyEffectPrefab() {
    return [](GameObject& root) { Rising(root, "fx/purchase_infantry", 0.7f); };
}

platform::Prefab MakeBuyEffectLordPrefab() {
    return [](GameObject& root) { Rising(root, "fx/purchase_lord", 0.85f); };
}

platform::Prefab MakeBattleIntroPrefab() {
    return [](GameObject& root) {
        root.name = "BattleFieldIntro";
        // Order 5320, so the swords also cover a purchase effect.
        parts::AddSprite(root, "fx/battle_intro", {1.1f, 1.1f}, draw_order::kArmyCounts + 20);
        auto& anim = root.AddComponent<platform::Animator>();
        AnimationClip c{"Clash", kSwordsSeconds, false, {}, {}, {}, {}, {}};
        c.scale.keys = {{0, 0.3f}, {0.15f, 1.25f}, {0.3f, 1}, {kSwordsSeconds, 1}};
        c.alpha.keys = {{0, 1}, {0.85f, 1}, {kSwordsSeconds, 0}};
        c.events = {{kSwordsSeconds, "FinishIntro"}};
        anim.states["Clash"] = c;
        anim.entryState = "Clash";
        auto& intro = audio::AddBattleIntro(root);
        if (intro.SwordSound) intro.SwordSound->gameObject().name = "SounSword";
    };
}

}  // namespace campaign
