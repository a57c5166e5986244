#pragma once
// The pre-battle menu as the campaign's rules see it: an arrival onto a hostile army with the
// human player on either side hands the encounter over, and the turn waits while one is pending.
// The menu itself (BattleMenu, in src/encounter/) sits above the battle it hands encounters to.
#include "platform/scene.h"

namespace campaign {

class Army;

class EncounterMenu : public platform::Component {
public:
    // Takes an encounter: opens the menu, or queues it behind the one that is open.
    virtual void OpenEncounter(Army* attack, Army* defence) = 0;
    // An encounter is open, handed to the battle, or waiting in the queue.
    virtual bool IsPending() const = 0;
};

}  // namespace campaign
