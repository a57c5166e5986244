/*
 * Destroys the whole effect object once its animation sends the FinishIntro event.
 */
#include "audio/battle_intro.h"

namespace audio {

void BattleIntro::FinishIntro() { scene().Destroy(gameObject()); }

void BattleIntro::OnAnimationEvent(std::string_view name) {
    if (name == "FinishIntro") FinishIntro();
}

}  // namespace audio
