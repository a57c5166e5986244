#pragma once
// The objects and layout values a battle is built from: the field and its interface, both morale
// bars and lord panels, the deployment boxes, the unit templates, the camera's view of the field.
// They are set once where the battle field is built (battle_field.cpp, the deployment interface,
// the lord panels, the tutorial panel, the pre-battle menu's list of map interface) and only read
// afterwards: the controller keeps them (`TacticMaster::Parts()`), and every other battle piece
// reads them there. Only the builders take the writable view (`TacticMaster::EditParts()`).
#include <array>
#include <string>
#include <vector>

#include "battle/battle_data.h"
#include "platform/scene.h"
#include "platform/types.h"

namespace platform {
class Camera;
class Label;
class Sprite;
}  // namespace platform
namespace audio { class SoundKartateka; }
namespace campaign { class EncounterMenu; }

namespace battle {

class AIFormation;
class LeftSideColor;
class ModifOnLordField;
class Morale;
class SliderDisposition;

struct BattleParts {
    AIFormation* AIF = nullptr;
    // The campaign map; hidden while a battle is shown.
    platform::GameObject* GlobalMap = nullptr;
    campaign::EncounterMenu* BM = nullptr;  // the pre-battle menu that hands the encounters over
    // The height of each row.
    std::array<int, kRowCount> ArrayLevelY{-5, -3, -1, 1, 3};
    std::vector<platform::GameObject*> ListBox;  // the four deployment boxes, screen order
    platform::Label* EnemyArmyText = nullptr;
    Morale* MyMoraleScrpt = nullptr;
    ModifOnLordField* MyModifLordOnField = nullptr;
    Morale* EnemyMoraleScrpt = nullptr;
    ModifOnLordField* EnemyModifLordOnField = nullptr;
    // The enemy sends a soldier only while its morale is at least this value.
    float EnemyMoraleThreshold = 22;
    std::vector<std::string> BGListSprites;
    platform::Sprite* BG_spriteRender = nullptr;
    platform::Label* TextCasusEndBattle = nullptr;
    platform::GameObject* RightSide = nullptr;
    platform::GameObject* LeftSide = nullptr;
    audio::SoundKartateka* SoundKartateka = nullptr;
    platform::GameObject* Tutorial = nullptr;

    // The battle units' templates by unit type code (human side carries player index 1) and the
    // morale price of each type; the move-order arrows create human soldiers from the first list.
    std::vector<platform::Prefab> PrefabsWarriorList;
    std::vector<platform::Prefab> PrefabsEnemyWarriorList;
    std::array<float, kTypeCount> MoraleCostList{12, 15, 24, 30};
    // The territory bar and the tint of the enemy's side (deployment interface).
    SliderDisposition* Slider = nullptr;
    LeftSideColor* LeftColor = nullptr;
    // What is shown during a battle: the field, its interface, the camera's view of it.
    platform::GameObject* BattleField = nullptr;
    platform::GameObject* BattleCanvas = nullptr;
    platform::Camera* Camera = nullptr;
    // The campaign's interface (status bar, end of turn, side menu): hidden during a battle.
    std::vector<platform::GameObject*> MapInterface;
    float CameraSize = 8;
    float CameraY = 0;
};

}  // namespace battle
