#include "audio/main_menu_sound.h"

#include "platform/engine.h"

namespace audio {

void MainMenuSound::ClickButton() {
    if (ButtonClick) ButtonClick->Play();
}

void MainMenuSound::ClickFlag() {
    if (FlagClick.empty()) return;
    const int last = int(FlagClick.size()) - 1;
    int inx = engine().Rng().Range(0, last);
    // At most five draws: with one sound (or bad luck) the repeat is accepted.
    for (int draws = 1; inx == _rnd && draws < 5; ++draws) inx = engine().Rng().Range(0, last);
    _rnd = inx;
    if (FlagClick[inx]) FlagClick[inx]->Play();
}

}  // namespace audio
