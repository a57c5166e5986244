// The end of a campaign: the victory and defeat screens with the campaign's figures and the end
// track, and the way back to the main menu.
#include <string>

#include "audio/sound_kartateka.h"
#include "campaign/game_master.h"
#include "campaign/overlays.h"
#include "campaign/scene_parts.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/menu_panel.h"
#include "platform/ui.h"
#include "tech/skill_arr.h"

namespace campaign {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

using parts::AddImage;
using parts::AddLabel;
using parts::Child;

namespace {
using platform::palette::kInk;
constexpr Color kDim = platform::palette::Dim(0.62f);
constexpr const char* kMenuScene = "StartScene";
constexpr int kHuman = 1;
// Both screens use this count, so TextGameOver holds ten labels once BuildGameOver has run: 0 to 4
// for victory, 5 to 9 for defeat. The figures array in ShowGameOverScreen has the same length and
// must follow the order of kGameOverLines.
constexpr int kFigures = 5;

struct ScreenLook {
    const char* name;
    const char* title;
    const char* line;
    const char* picture;
};
constexpr ScreenLook kWin{"Win", "Victory!", "No rival lord holds a province any more. The marches are yours.",
                          "frontend/victory"};
constexpr ScreenLook kDefeat{"Loose", "Defeat", "Your last province has fallen. Your banner is lowered.",
                            "frontend/defeat"};

// One screen: picture, title, line, five figures with their names, the button back to the menu.
GameObject& BuildScreen(GameObject& canvas, GameMaster& gm, const ScreenLook& look) {
    // The map is out of reach.
    auto [root, panel] = platform::parts::AddMenuPanel(canvas, look.name, kDim, "frontend/panel", {1300, 900});
    AddImage(Child(panel, "Picture"), look.picture, {-330, -40}, {460, 460});
    AddLabel(Child(panel, "Title"), 84, kInk, {0, -350}, {1100, 110}).text = look.title;
    auto& line = AddLabel(Child(panel, "Line"), 32, kInk, {0, -270}, {1150, 60});
    line.text = look.line;
    line.bold = false;
    for (int i = 0; i < kFigures; ++i) {
        // Rows step down by 76 from -170, so the five stand at -170, -94, -18, 58 and 134, which
        // keeps the last one above the button at 340.
        const float y = -170 + 76.0f * i;
        GameObject& row = Child(panel, ("Row" + std::to_string(i)).c_str());
        row.AddComponent<platform::UIElement>().Stretch();
        AddImage(Child(row, "Plate"), "frontend/stat_row", {230, y}, {620, 64});
        auto& name = AddLabel(Child(row, "Name"), 32, kInk, {150, y}, {420, 60}, -1);
        name.text = kGameOverLines[i];
        name.bold = false;
        // The value label starts without text and is filled by ShowGameOverScreen, which finds it
        // only by its place in this list. Adding labels in another order would put figures beside
        // the wrong names.
        gm.EditParts().TextGameOver.push_back(&AddLabel(Child(row, "Value"), 36, kInk, {430, y}, {180, 60}, 1));
    }
    // The callback keeps a plain pointer to the controller, so the GameMaster has to live as long
    // as this button can be pressed.
    GameMaster* gmp = &gm;
    platform::parts::AddButton(panel, "GameOverButton", "frontend/button", {0, 340}, {560, 100}, "Back to the main menu", 40,
                               kInk, [gmp] { gmp->PressButtGameOver(); });
    // The screen is built hidden and waits until ShowGameOverScreen activates it.
    root.SetActive(false);
    return root;
}
}  // namespace

void GameMaster::ShowGameOverScreen(int winned) {
    const bool won = winned >= 1;
    // Without a screen the step is skipped, and the end track and figures are still handled.
    if (GameObject* screen = won ? _parts.Win : _parts.Loose) screen->SetActive(true);
    if (auto* library = scene().FindObjectOfType<audio::SoundKartateka>(true)) {
        // The end tracks are stored victory first, then defeat. A short list, an empty entry or an
        // entry without an audio source leaves the screen silent.
        const size_t track = won ? 0 : 1;
        if (track < library->EndBattle.size() && library->EndBattle[track])
            if (auto* source = library->EndBattle[track]->GetComponent<platform::AudioSource>()) {
                source->SetVolume(1);
                source->Play();
            }
    }
    // With no tech record for the human player the four figures taken from it show 0, while the
    // number of turns is still shown.
    const tech::SkillArr* record = TechRecord(kHuman);
    const int figures[kFigures] = {NumTurn, record ? record->EnemySoldierDead : 0, record ? record->MySoldierDead : 0,
                                   record ? record->WarriorEmployee : 0, record ? record->MoneyAccumulated : 0};
    // Picks the half of TextGameOver that belongs to the screen shown. On defeat first is 5, so
    // the turn count goes to label 5 and the accumulated money to label 9.
    const size_t first = won ? 0 : kFigures;
    for (int i = 0; i < kFigures; ++i)
        if (first + i < _parts.TextGameOver.size() && _parts.TextGameOver[first + i])
            _parts.TextGameOver[first + i]->text = std::to_string(figures[i]);
}

void GameMaster::PressButtGameOver() { engine().LoadScene(kMenuScene); }

// Victory must be built before defeat, because each BuildScreen call appends its five labels and
// ShowGameOverScreen counts on that order.
void BuildGameOver(platform::Scene& scene, GameMaster& gm) {
    GameObject& canvas = scene.CreateObject("GameOverCanvas");
    canvas.AddComponent<platform::Canvas>().sortOrder = 60;
    // Labels left from an earlier build would stay at the front of the list and shift every index,
    // so the list is emptied first.
    gm.EditParts().TextGameOver.clear();
    gm.EditParts().Win = &BuildScreen(canvas, gm, kWin);
    gm.EditParts().Loose = &BuildScreen(canvas, gm, kDefeat);
}

}  // namespace campaign
