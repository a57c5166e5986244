#include "frontend/start_scene.h"

#include <string>

#include "ai/ai.h"
#include "audio/main_menu_sound.h"
#include "audio/sound_scene.h"
#include "campaign/game_master.h"
#include "campaign/idle_warning.h"
#include "campaign/map_data.h"
#include "frontend/campaign_scene.h"
#include "frontend/fps_counter.h"
#include "frontend/level_manager.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_parts.h"
#include "save/save_system.h"

namespace frontend {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

namespace {

using platform::parts::Child;

using platform::palette::kSea;
using platform::palette::kInk;
constexpr Color kParchText = platform::palette::kCream;
constexpr Color kDim{0.05f, 0.08f, 0.1f, 0.55f};
// Sets the length of kMapNames and kMapProvinces and the number of previews and map buttons. Each
// index i also needs its art, "frontend/map_preview_" followed by i.
constexpr int kMapCount = 3;
// Flags are numbered from 1 to this count, and the number is both the colour handed to the
// LevelManager and the index into the colour library.
constexpr int kFlagCount = 5;
// The default flag: the colour of the faction that plays as the human player when nothing else
// is chosen.
constexpr int kDefaultColor = 1;
constexpr float kMenuMusicVolume = 0.35f;

// The maps as the choice names them.
constexpr const char* kMapNames[kMapCount] = {"The Sound", "The Twin Dales", "The Great March"};
// Runs parallel to kMapNames: entry i of both belongs to map i, so the two must be reordered
// together. Map 1 is captioned "The Twin Dales  -  30 provinces, five lords".
constexpr int kMapProvinces[kMapCount] = {20, 30, 45};

// Anchor and pivot get the same point, so pos is the distance from that point of the parent to the
// same point of the image. With {0.5, 0.5} it is centre to centre; with {1, 1} it would be corner
// to corner.
platform::Image& AddImage(GameObject& o, const std::string& art, Vec2 pos, Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
    auto& img = o.AddComponent<platform::Image>();
    img.sprite = art;
    img.anchorMin = img.anchorMax = anchor;
    img.pivot = anchor;
    img.anchoredPosition = pos;
    img.sizeDelta = size;
    return img;
}

// The shared bold label with its words; a few of the menu's lines are plain.
platform::Label& AddLabel(GameObject& o, const std::string& text, float fontSize, Color color, Vec2 pos = {},
                          Vec2 size = {}, int align = 0, bool bold = true) {
    auto& l = platform::parts::AddLabel(o, fontSize, color, pos, size, align);
    l.text = text;
    l.bold = bold;
    return l;
}

// A plank button with its caption; the click sound plays before the handler.
platform::Button& AddButton(GameObject& parent, const std::string& name, const std::string& caption, Vec2 pos,
                            Vec2 size, Buttons* owner, std::function<void()> handler,
                            const std::string& art = "frontend/button", Vec2 anchor = {0.5f, 0.5f}) {
    GameObject& o = Child(parent, name);
    AddImage(o, art, pos, size, anchor);
    auto& b = o.AddComponent<platform::Button>();
    // The handler keeps the raw owner pointer, so owner must not be null and must live as long as
    // the button can be pressed. Sound is looked up at the press, not now; without one the handler
    // still runs.
    b.onClick.push_back([owner, handler = std::move(handler)] {
        if (owner->Sound) owner->Sound->ClickButton();
        handler();
    });
    // The caption scales with the button's height: a height of 100 gives a font size of 42, and 84
    // gives about 35.
    AddLabel(Child(o, "Text"), caption, size.y * 0.42f, kInk);
    return b;
}

// A parchment panel in the middle of the screen over a dimmed backdrop that takes the presses.
GameObject& AddPanel(GameObject& canvas, const std::string& name, Vec2 size) {
    // The returned object is the backdrop, not the parchment. Callers switch it to show or hide
    // both together, and reach the parchment with Find("Panel") to add their content to it.
    GameObject& root = Child(canvas, name);
    auto& dim = root.AddComponent<platform::Image>();
    dim.Stretch();
    dim.color = kDim;
    dim.raycastTarget = true;
    GameObject& panel = Child(root, "Panel");
    AddImage(panel, "frontend/panel", {0, 0}, size).raycastTarget = true;
    return root;
}

}  // namespace

// --- FlagButton -----------------------------------------------------------------------------

void FlagButton::StartClick(GameObject* button) {
    // The order matters: all flags shrink and all growth stops, this flag's own included, before
    // the new growth starts. Pressing the chosen flag again therefore restarts it from the small
    // size instead of running two coroutines that would grow it at double speed.
    if (animator) animator->SetTrigger("ScaleStart");
    for (auto* flag : scene().FindAllWithTag(kTag)) flag->localScale = {kSmallScale, kSmallScale, 1};
    // A flag still growing from an earlier press stops where it is: only the chosen one grows.
    for (auto* other : scene().FindObjectsOfType<FlagButton>()) other->StopAllCoroutines();
    _button = button;
    // Without a LevelManager the flag still grows, but the colour is stored nowhere.
    if (auto* lm = scene().FindObjectOfType<LevelManager>()) lm->ColorInx = MyColor;
    StartCoroutine(Grow());
}

platform::Co FlagButton::Grow() {
    while (_button && _button->localScale.x < kLargeScale) {
        const float step = kGrowPerSecond * engine().FrameDuration();
        _button->localScale = {_button->localScale.x + step, _button->localScale.y + step, 1};
        co_await platform::NextFrame{};
    }
}

// Passes its own object as the flag to enlarge, so this component must sit on the same object as
// MyFlagButton. It goes past the button's onClick, so no click sound plays.
void FirstFlagButtonOnButton::SetFirstFlag() {
    if (MyFlagButton) MyFlagButton->StartClick(&gameObject());
}

// --- ScreenAdapter --------------------------------------------------------------------------

float ScreenAdapter::ScaleFor(Vec2 screen) {
    // A height of 0 counts as a square screen and avoids the division. 1920x1080 is about 1.78 and
    // gives 0.64; 2400x1080 is about 2.22 and gives 0.53.
    const float r = screen.y > 0 ? screen.x / screen.y : 1;
    if (r < 2.15f) return 0.64f;
    if (r > 2.33f) return 0.5f;
    return 0.53f;
}

// The screen is measured once, at the start; a later change of its size does not rescale the art.
void ScreenAdapter::Start() {
    if (!PromoArt) return;
    const float s = ScaleFor(engine().ScreenSize());
    PromoArt->localScale = {s, s, 1};
}

// --- Buttons --------------------------------------------------------------------------------

LevelManager* Buttons::Manager() const { return scene().FindObjectOfType<LevelManager>(); }

// Every pointer is checked, so the component also works in a scene that has only some of the
// pieces. The save file is looked for here alone, so the continue button keeps this state until
// something else changes it.
void Buttons::Start() {
    if (TextVersion) TextVersion->text = std::string("v") + platform::Engine::Version();
    const bool saved = save::SaveFileExists(engine().DataFolder());
    if (ContinueButton) ContinueButton->SetActive(saved);
    LevelManager* lm = Manager();
    if (lm && MenuCanvas) lm->_menuCanvas = MenuCanvas;
    // A saved campaign that could not be read: the player is told once, here.
    if (TextSaveError) {
        // The text is copied because SaveError is cleared a few steps below; without a
        // LevelManager it is empty and the plate stays hidden.
        const std::string message = lm ? lm->SaveError : std::string();
        TextSaveError->text = message;
        // The label sits on its plate; both show only with a message.
        GameObject& line = TextSaveError->gameObject();
        (line.Parent() ? *line.Parent() : line).SetActive(!message.empty());
        // The LevelManager outlives this menu, so without clearing it the same message would
        // appear again at the next visit.
        if (lm) lm->SaveError.clear();
    }
}

void Buttons::Update(float /*dt*/) {
    if (!engine().Input().KeyPressed(platform::Key::Escape)) return;
    if (IsAskingToReplace())
        KeepSaved();
    else if (AutorsMain && AutorsMain->ActiveSelf())
        GetAutorsHide();
    else if (ChangeMapMenu && ChangeMapMenu->ActiveSelf())
        BackMainMenuFromMapMenu();
}

void Buttons::NewGame() {
    if (auto* lm = Manager()) lm->StartNewGame();
    if (ChangeMapMenu) ChangeMapMenu->SetActive(true);
    ShowMap(0);
    ShowDifficulty();
}

void Buttons::ToggleDifficulty() {
    if (auto* lm = Manager()) lm->Difficulty = (lm->Difficulty + 1) % ai::kDifficultyCount;
    ShowDifficulty();
}

void Buttons::ShowDifficulty() {
    const LevelManager* lm = Manager();
    const auto level = lm && lm->Difficulty == static_cast<int>(ai::Difficulty::Hard) ? ai::Difficulty::Hard
                                                                                     : ai::Difficulty::Normal;
    if (TextDifficulty) TextDifficulty->text = ai::DifficultyName(level);
}

// Skips the map choice: StartContinueGame must come before PuskGame, which is the same call that
// StartGame makes for a new campaign.
void Buttons::ContinueGame() {
    LevelManager* lm = Manager();
    if (!lm) return;
    lm->StartContinueGame();
    lm->PuskGame();
}

void Buttons::HideAllMap() {
    for (auto* m : MapList)
        if (m) m->SetActive(false);
}

// An index outside MapList changes nothing, neither the preview nor the stored map. Otherwise one
// preview is left on, and the flag falls back to the default: a player who picks flag 4 and then
// another map has colour 1 again.
void Buttons::ShowMap(int inx) {
    if (inx < 0 || inx >= static_cast<int>(MapList.size())) return;
    HideAllMap();
    if (MapList[inx]) MapList[inx]->SetActive(true);
    if (auto* lm = Manager()) lm->MapInx = inx;
    if (FirstFlag) FirstFlag->SetFirstFlag();
}

void Buttons::StartGame() {
    if (ReplaceQuestion && !IsAskingToReplace()) {
        const std::string question = ReplaceQuestionText(engine().DataFolder());
        if (!question.empty()) {
            if (TextReplaceQuestion) TextReplaceQuestion->text = question;
            ReplaceQuestion->SetActive(true);
            return;
        }
    }
    if (ReplaceQuestion) ReplaceQuestion->SetActive(false);
    if (auto* lm = Manager()) lm->PuskGame();
    if (ChangeMapMenu) ChangeMapMenu->SetActive(false);
}

bool Buttons::IsAskingToReplace() const { return ReplaceQuestion && ReplaceQuestion->ActiveSelf(); }

void Buttons::ReplaceSaved() {
    if (!IsAskingToReplace()) return;
    StartGame();
}

void Buttons::KeepSaved() {
    if (ReplaceQuestion) ReplaceQuestion->SetActive(false);
    if (ChangeMapMenu) ChangeMapMenu->SetActive(false);
}

std::string ReplaceQuestionText(const std::filesystem::path& dataFolder) {
    if (dataFolder.empty() || !save::SaveFileExists(dataFolder)) return {};
    std::string which = "a campaign that cannot be read";
    std::vector<uint8_t> bytes;
    if (platform::ReadFile(save::SaveFilePath(dataFolder), bytes)) {
        auto decoded = save::DecodeFile(bytes);
        if (const auto* lists = std::get_if<save::SaveLists>(&decoded);
            lists && lists->MapColorSave.size() >= 1 && !lists->KaznaList.empty()) {
            const int map = lists->MapColorSave[0], turn = lists->KaznaList[0];
            const std::string name = map >= 0 && map < kMapCount ? kMapNames[map] : "Map " + std::to_string(map);
            which = name + ", A.D " + std::to_string(turn + campaign::kFirstYear);
        }
    }
    return "You have a saved campaign: " + which +
           ". A new campaign replaces it at the end of your first turn.";
}

void Buttons::BackMainMenuFromMapMenu() {
    if (ChangeMapMenu) ChangeMapMenu->SetActive(false);
}

// The exact reverse of GetAutorsHide; both walk the same GOautors list, so whatever is hidden here
// comes back there.
void Buttons::GetAutorsShow() {
    for (auto* o : GOautors)
        if (o) o->SetActive(false);
    if (AutorsMain) AutorsMain->SetActive(true);
}

void Buttons::GetAutorsHide() {
    for (auto* o : GOautors)
        if (o) o->SetActive(true);
    if (AutorsMain) AutorsMain->SetActive(false);
}

void Buttons::QuitGame() { engine().Quit(); }

std::vector<std::string> CreditLines() {
    return {
        std::string("Marchlands ") + platform::Engine::Version() + ": a medieval strategy game",
        "Game, maps, art, music and sounds made for this game by its developers",
        "",
        "Built on",
        "SDL2, SDL2_image, SDL2_ttf, SDL2_mixer: zlib licence",
        "nlohmann/json: MIT licence    {fmt}: MIT licence    CLI11: BSD 3-clause licence",
        "Tested with GoogleTest (BSD 3-clause) and Google Benchmark (Apache 2.0)",
        "",
        "Text in the DejaVu fonts: Bitstream Vera licence,",
        "the DejaVu changes are public domain",
    };
}

// --- The scene ------------------------------------------------------------------------------

namespace {

// Map previews (one shown at a time), the three map buttons, the five flags, start and back.
void BuildMapChoice(platform::Scene& scene, GameObject& canvas, Buttons& buttons,
                    const std::vector<Color>& library) {
    GameObject& root = AddPanel(canvas, "ChangeMapMenu", {1640, 960});
    GameObject& panel = *root.Find("Panel");
    AddLabel(Child(panel, "Title"), "Choose your land and your colours", 54, kInk, {0, -400}, {1400, 80});

    for (int i = 0; i < kMapCount; ++i) {
        GameObject& preview = Child(panel, "Map" + std::to_string(i));
        AddImage(preview, "frontend/map_preview_" + std::to_string(i), {-250, -30}, {1020, 600});
        AddLabel(Child(preview, "Name"), std::string(kMapNames[i]) + "  -  " + std::to_string(kMapProvinces[i]) +
                                             " provinces, five lords",
                 36, kInk, {0, 250}, {1020, 60});
        buttons.MapList.push_back(&preview);
        Buttons* bp = &buttons;
        AddButton(panel, "MapButton" + std::to_string(i), kMapNames[i], {530, -250 + 130.0f * i}, {440, 100}, bp,
                  [bp, i] { bp->ShowMap(i); });
    }

    // The flags, colour 1 to 5; the first is the default.
    AddLabel(Child(panel, "FlagsTitle"), "Your flag", 36, kInk, {530, 140}, {440, 50});
    FlagButton* first = nullptr;
    GameObject* firstObj = nullptr;
    for (int c = 1; c <= kFlagCount; ++c) {
        GameObject& flag = Child(panel, "Flag" + std::to_string(c));
        flag.tag = FlagButton::kTag;
        auto& img = AddImage(flag, "frontend/flag", {530 + 88.0f * (c - 3), 250}, {300, 330});
        if (c < static_cast<int>(library.size())) img.color = library[c];
        flag.localScale = {FlagButton::kSmallScale, FlagButton::kSmallScale, 1};
        auto& anim = flag.AddComponent<platform::Animator>();
        anim.states["Idle"] = platform::AnimationClip{"Idle", 1, true, {}, {}, {}, {}, {}};
        anim.states["Scale"] = platform::AnimationClip{"Scale", 0.2f, false, {}, {}, {}, {}, {}};
        anim.entryState = "Idle";
        anim.transitions.push_back({"", "Scale", platform::AnimatorTransition::When::Trigger, "ScaleStart", 0});
        anim.transitions.push_back({"Scale", "Idle", platform::AnimatorTransition::When::ClipEnd, "", 0});
        auto& fb = flag.AddComponent<FlagButton>();
        fb.animator = &anim;
        fb.MyColor = c;
        auto& b = flag.AddComponent<platform::Button>();
        FlagButton* fbp = &fb;
        GameObject* self = &flag;
        Buttons* bp = &buttons;
        b.onClick.push_back([fbp, self, bp] {
            if (bp->Sound) bp->Sound->ClickFlag();
            fbp->StartClick(self);
        });
        if (c == kDefaultColor) {
            first = &fb;
            firstObj = &flag;
        }
    }
    if (firstObj) {
        auto& ff = firstObj->AddComponent<FirstFlagButtonOnButton>();
        ff.MyFlagButton = first;
        buttons.FirstFlag = &ff;
    }

    Buttons* bp = &buttons;
    buttons.StartButton = &AddButton(panel, "StartButton", "Start the campaign", {300, 400}, {520, 100}, bp,
                                     [bp] { bp->StartGame(); })
                               .gameObject();
    AddButton(panel, "BackFromMapMenu", "Back", {-300, 400}, {360, 100}, bp, [bp] { bp->BackMainMenuFromMapMenu(); });
    // The computer players' difficulty: one button that switches between the two.
    AddLabel(Child(panel, "DifficultyTitle"), "Opponents", 30, kInk, {-640, 318}, {250, 44});
    auto& difficulty = AddButton(panel, "DifficultyButton", ai::DifficultyName(ai::Difficulty::Normal), {-640, 400},
                                 {250, 100}, bp, [bp] { bp->ToggleDifficulty(); });
    buttons.TextDifficulty = difficulty.gameObject().Find("Text")->GetComponent<platform::Label>();

    // Over the map choice: a saved campaign is kept or replaced.
    GameObject& question = AddPanel(root, "ReplaceQuestion", {1200, 520});
    GameObject& qpanel = *question.Find("Panel");
    AddLabel(Child(qpanel, "Title"), "Replace the saved campaign?", 54, kInk, {0, -170}, {1080, 80});
    buttons.TextReplaceQuestion = &AddLabel(Child(qpanel, "Question"), "", 38, kInk, {0, -40}, {1040, 150}, 0, false);
    AddButton(qpanel, "KeepSaved", "Keep it", {-250, 160}, {400, 100}, bp, [bp] { bp->KeepSaved(); });
    AddButton(qpanel, "ReplaceSaved", "Replace it", {250, 160}, {400, 100}, bp, [bp] { bp->ReplaceSaved(); });
    question.SetActive(false);
    buttons.ReplaceQuestion = &question;

    root.SetActive(false);
    buttons.ChangeMapMenu = &root;
    (void)scene;
}

void BuildCredits(GameObject& canvas, Buttons& buttons) {
    GameObject& root = AddPanel(canvas, "AutorsMain", {1500, 860});
    GameObject& panel = *root.Find("Panel");
    AddLabel(Child(panel, "Title"), "Credits", 60, kInk, {0, -340}, {1200, 90});
    const auto lines = CreditLines();
    for (size_t i = 0; i < lines.size(); ++i)
        AddLabel(Child(panel, "Line" + std::to_string(i)), lines[i], i == 3 ? 40 : 32, kInk,
                 {0, -240 + 54.0f * static_cast<float>(i)}, {1400, 52}, 0, i == 0 || i == 3);
    Buttons* bp = &buttons;
    AddButton(panel, "CloseCredits", "Back", {0, 330}, {360, 100}, bp, [bp] { bp->GetAutorsHide(); });
    root.SetActive(false);
    buttons.AutorsMain = &root;
}

// Only a MapDataError is caught; any other exception leaves the scene builder. The empty library
// makes BuildMapChoice skip the tinting.
std::vector<Color> LoadColours(platform::Scene& scene) {
    try {
        return campaign::LoadCampaignConfig((scene.engine().AssetFolder() / "campaign.json").string())
            .PlayerColorLibrary;
    } catch (const campaign::MapDataError& e) {
        // The flags stay white; the campaign scene reports the file when it loads.
        scene.engine().Log(e.what());
        return {};
    }
}

}  // namespace

platform::Co BuildStartScene(platform::Scene& scene, float& progress) {
    progress = 0;
    // The choices' carrier first: the one from an earlier menu keeps them and this one goes.
    CreateLevelManagerWithLoadScreen(scene);

    auto& camObj = scene.CreateObject("Main Camera");
    camObj.SetPosition({0, 0, -10});
    auto& cam = camObj.AddComponent<platform::Camera>();
    cam.orthoSize = 5;
    cam.background = kSea;

    auto& back = scene.CreateObject("MenuBack").AddComponent<platform::Sprite>();
    back.sprite = "frontend/menu_back";
    back.size = {40, 12};
    back.order = 0;

    auto& art = scene.CreateObject("PromoArt");
    art.SetPosition({0, 1.17f, 0});
    auto& artSprite = art.AddComponent<platform::Sprite>();
    artSprite.sprite = "frontend/title_art";
    artSprite.size = {20, 7};
    artSprite.order = 1;
    scene.CreateObject("ScreenAdapter").AddComponent<ScreenAdapter>().PromoArt = &art;

    auto& controller = scene.CreateObject("Buttons").AddComponent<Buttons>();
    controller.Sound = &audio::AddMainMenuSound(scene);
    auto& music = scene.CreateObject("MenuMusic").AddComponent<platform::AudioSource>();
    music.clip = "music/map_0";
    music.loop = true;
    music.volume = kMenuMusicVolume;
    music.playOnAwake = true;

    auto& canvas = scene.CreateObject("MenuCanvas");
    canvas.AddComponent<platform::Canvas>().sortOrder = 10;
    controller.MenuCanvas = &canvas;

    GameObject& main = Child(canvas, "MainMenu");
    main.AddComponent<platform::UIElement>().Stretch();
    GameObject& plate = Child(main, "TitlePlate");
    AddImage(plate, "frontend/title_plate", {0, 16}, {900, 140}, {0.5f, 0});
    AddLabel(Child(plate, "Title"), "Marchlands", 84, kInk);

    GameObject& column = Child(main, "MenuButtons");
    auto& columnRect = column.AddComponent<platform::UIElement>();
    columnRect.anchorMin = columnRect.anchorMax = {0.5f, 1};
    columnRect.pivot = {0.5f, 1};
    columnRect.anchoredPosition = {0, -30};
    columnRect.sizeDelta = {520, 378};
    Buttons* bp = &controller;
    controller.ContinueButton =
        &AddButton(column, "ContinueButton", "Continue", {0, 0}, {500, 84}, bp, [bp] { bp->ContinueGame(); },
                   "frontend/button", {0.5f, 0})
             .gameObject();
    AddButton(column, "NewGameButton", "New campaign", {0, 98}, {500, 84}, bp, [bp] { bp->NewGame(); },
              "frontend/button", {0.5f, 0});
    AddButton(column, "CreditsButton", "Credits", {0, 196}, {500, 84}, bp, [bp] { bp->GetAutorsShow(); },
              "frontend/button", {0.5f, 0});
    AddButton(column, "QuitButton", "Quit", {0, 294}, {500, 84}, bp, [bp] { bp->QuitGame(); }, "frontend/button",
              {0.5f, 0});

    GameObject& errorObj = Child(main, "SaveError");
    AddImage(errorObj, "frontend/notice", {0, -530}, {1240, 92}, {0.5f, 1});
    controller.TextSaveError = &AddLabel(Child(errorObj, "Text"), "", 30, kParchText, {0, 0}, {1200, 80});
    errorObj.SetActive(false);

    GameObject& version = Child(main, "TextVersion");
    controller.TextVersion = &AddLabel(version, "", 30, kInk, {-30, -20}, {300, 50}, 1, false);
    controller.TextVersion->anchorMin = controller.TextVersion->anchorMax = {1, 1};
    controller.TextVersion->pivot = {1, 1};

    controller.GOautors = {&main};
    progress = 0.5f;
    BuildMapChoice(scene, canvas, controller, LoadColours(scene));
    BuildCredits(canvas, controller);
    progress = 1;
    co_return;
}

namespace {
// The campaign scene, then the run's settings on it (before its start-up, which runs with the
// first frame). The settings are a parameter, so they live in the sequence's own frame.
platform::Co BuildCampaignWithSettings(platform::Scene& scene, float& progress, CampaignSettings settings) {
    co_await campaign::BuildCampaignScene(scene, progress);
    if (auto* ai = scene.FindObjectOfType<ai::AI>(true)) ai->Passive = settings.passiveComputers;
    campaign::SetIdleWarning(scene, settings.idleWarning);
}
}  // namespace

void RegisterScenes(platform::Engine& engine, const CampaignSettings& settings) {
    engine.RegisterScene(kMenuSceneName, BuildStartScene);
    engine.RegisterScene(campaign::kCampaignSceneName, [settings](platform::Scene& scene, float& progress) {
        return BuildCampaignWithSettings(scene, progress, settings);
    });
}

}  // namespace frontend
