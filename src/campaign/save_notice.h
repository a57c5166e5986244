#pragma once
// The save notice on the map, below the status bar: what the player must know about the save file.
// - An autosave that failed: the reason, and that the last good save is kept. Every later save
//   tries again; the notice goes once a save is written.
// - A saved campaign that could not be continued (a file the game refused): the same sentence the
//   main menu shows, until the player presses OK or a save is written.
// OK hides the notice until the next failure.
#include <string>

#include "platform/scene.h"

namespace platform {
class Label;
}  // namespace platform
namespace save { class SaveSystem; }

namespace campaign {

class SaveNotice : public platform::Component {
public:
    platform::GameObject* Plate = nullptr;  // shown with a message
    platform::Label* Text = nullptr;

    // After every autosave: a failed one (with its reason) shows the notice, a written one clears it.
    void AfterSave(bool written, const std::string& failure);
    // A saved campaign refused at start-up: `message` is the front end's sentence.
    void LoadRefused(const std::string& message);
    void Close();
    bool IsShown() const;
    std::string Message() const;

    // What the player reads when the autosave failed for `reason`.
    static std::string SaveFailedText(const std::string& reason);

private:
    void Show(const std::string& text);
};

// The notice under the status bar of the campaign canvas.
SaveNotice& BuildSaveNotice(platform::GameObject& canvas);

}  // namespace campaign
