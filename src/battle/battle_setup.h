#pragma once
// What the battle reads from the campaign and the tech records, handed over once where the campaign scene is built
// (encounter/battle_handover.h fills it from the campaign controller). The battle keeps it in
// its controller (`TacticMaster::Setup()`) and never looks for the campaign itself; every battle
// piece that needs a colour, an icon or the end of the campaign reads it there.
//
// The colours and icons are read through, not copied: they are the campaign's own lists, which a
// new game or a loaded save fills after the scene is built.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/types.h"

namespace tech { class SkillManager; }

namespace battle {

struct BattleSetup {
    // Each player's colour by player index (1 is the human player, 0 unused).
    const std::vector<platform::Color>* PlayerColor = nullptr;
    // The unit-type icons by unit type code.
    const std::vector<std::string>* ListSprites = nullptr;
    // The tech records of every player (the strength rule, the lords' and soldiers' bonuses).
    tech::SkillManager* Skills = nullptr;
    // The campaign map's root, hidden while a battle is shown.
    platform::GameObject* GlobalMap = nullptr;
    // The campaign has ended (its end screen is up or coming).
    std::function<bool()> IsGameOver;
    // Lets the computer players go on with their turn once the battle is handed back.
    std::function<void()> ReleaseComputerTurn;

    bool HasColor(int player) const {
        return PlayerColor && player >= 0 && player < static_cast<int>(PlayerColor->size());
    }
    // The colour of `player`; HasColor first.
    platform::Color ColorOf(int player) const { return (*PlayerColor)[static_cast<size_t>(player)]; }
    // The campaign's icon for a unit type, or null when it lists none.
    const std::string* IconOf(int type) const {
        if (!ListSprites || type < 0 || type >= static_cast<int>(ListSprites->size())) return nullptr;
        return &(*ListSprites)[static_cast<size_t>(type)];
    }
    bool GameOver() const { return IsGameOver && IsGameOver(); }
};

}  // namespace battle
