/*
 * Puts messages about the save file on a plate over the map and takes them away again. AfterSave
 * and LoadRefused decide whether there is something to say and hand the text to Show; a written
 * save or the OK button hides the plate. BuildSaveNotice fills in the plate and label pointers,
 * which the other methods test before use. The plate's active flag is the only record that a
 * notice is up.
 */
#include "campaign/save_notice.h"

#include "campaign/scene_parts.h"
#include "platform/ui.h"

namespace campaign {

using platform::Color;
using platform::GameObject;

namespace {
constexpr Color kLight = platform::palette::kCream;  // the menu's notice text on its dark plate
}  // namespace

std::string SaveNotice::SaveFailedText(const std::string& reason) {
    return "The game could not be saved: " + reason +
           ". Your last good save is kept; the game tries again at your next turn.";
}

void SaveNotice::AfterSave(bool written, const std::string& failure) {
    if (written) {
        if (Plate) Plate->SetActive(false);
        return;
    }
    // A failure without a reason changes nothing: a notice already up stays, and a hidden one
    // stays hidden.
    if (!failure.empty()) Show(SaveFailedText(failure));
}

void SaveNotice::LoadRefused(const std::string& message) {
    if (!message.empty()) Show(message);
}

void SaveNotice::Show(const std::string& text) {
    if (Text) Text->text = text;
    if (Plate) Plate->SetActive(true);
}

void SaveNotice::Close() {
    if (Plate) Plate->SetActive(false);
}

bool SaveNotice::IsShown() const { return Plate && Plate->ActiveSelf(); }

// Closing leaves the old text in the label, so a hidden notice must answer with an empty string.
std::string SaveNotice::Message() const { return IsShown() && Text ? Text->text : std::string(); }

SaveNotice& BuildSaveNotice(GameObject& canvas) {
    GameObject& root = parts::Child(canvas, "SaveNotice");
    root.AddComponent<platform::UIElement>().Stretch();
    auto& notice = root.AddComponent<SaveNotice>();
    // Below the status bar, centred; the plate takes presses so none reach the map beneath.
    GameObject& plate = parts::Child(root, "SaveNoticePlate");
    auto& img = parts::AddImage(plate, "frontend/notice", {0, 128}, {1240, 124});
    img.anchorMin = img.anchorMax = {0.5f, 0};
    img.pivot = {0.5f, 0};
    img.raycastTarget = true;
    notice.Text = &parts::AddLabel(parts::Child(plate, "Text"), 28, kLight, {-70, 0}, {1040, 104});
    notice.Text->bold = false;
    GameObject& ok = parts::Child(plate, "SaveNoticeOk");
    parts::AddImage(ok, "menus/dialog_back", {540, 0}, {130, 76});
    auto& caption = parts::AddLabel(parts::Child(ok, "Text"), 32, Color{0.23f, 0.18f, 0.13f, 1}, {0, 0}, {120, 60});
    caption.text = "OK";
    SaveNotice* np = &notice;
    ok.AddComponent<platform::Button>().onClick.push_back([np] { np->Close(); });
    // Hidden from the start, until Show is first called.
    plate.SetActive(false);
    notice.Plate = &plate;
    return notice;
}

}  // namespace campaign
