#pragma once
// A fought battle that keeps a set number of soldiers on the field: the campaign of map 0, its
// first two hostile armies on the meadow field, both sides spread over their halves (one in five
// an archer, one in five a horseman), and every soldier who dies replaced by a fresh one walking in
// from his side's entry. For measuring frames of a crowded field in the real program.
#include <memory>

#include "platform/engine.h"

namespace battle { class TacticMaster; }
namespace campaign { class Army; }

namespace frontend {

class CrowdedBattle {
public:
    // Builds the campaign in `engine` and opens the battle with `soldiers` on the field (both sides).
    CrowdedBattle(platform::Engine& engine, int soldiers);
    // One frame; the dead are replaced first, each side from the entry of its emptiest row.
    void Frame();
    int Soldiers() const;  // on the field now
    bool Ended() const;

private:
    void Send(int side, int row, float x);

    platform::Engine& engine_;
    battle::TacticMaster* tm_ = nullptr;
    campaign::Army *mine_ = nullptr, *foe_ = nullptr;
    int perSide_ = 0;
    int sent_[2] = {0, 0};
    float entryRight_ = 12.3f, entryLeft_ = -12.5f;
};

}  // namespace frontend
