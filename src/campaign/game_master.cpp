/*
 * Drives the campaign on the map: it sets up a new or loaded game, passes the turn from player to
 * player, pays income, refreshes the status display and decides when the campaign is over. Start
 * prepares the map and then the display, and Update polls input and resumes a delayed end of turn.
 * EndTurn is the central path: it settles marches and encounters, clears the selection, advances
 * Player, pays that player, and then either starts the computer's turn or saves and unlocks the
 * human's controls. Player, NumTurn, PlayerMoneyList and IsGameOver are the shared state, and most
 * methods act for whichever player is current.
 */
#include "campaign/game_master.h"

#include <algorithm>
#include <string>

#include "audio/common_and_global.h"
#include "campaign/army.h"
#include "campaign/camera_drag.h"
#include "campaign/campaign_choice.h"
#include "campaign/campaign_store.h"
#include "campaign/change_menu.h"
#include "campaign/cloud.h"
#include "campaign/computer_turn.h"
#include "campaign/emblems.h"
#include "campaign/encounter_menu.h"
#include "campaign/idle_warning.h"
#include "campaign/line.h"
#include "campaign/province.h"
#include "campaign/save_notice.h"
#include "campaign/side_menu.h"
#include "lords/lord_master.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tech/skill.h"

namespace campaign {

using platform::Vec3;

namespace {
// Where the backdrop of map 0 lies when no map list says otherwise.
constexpr Vec3 kBackdropDefault{-4.3f, 5.6f, 0};
}  // namespace

// Stores the selection without unselecting the previous army; ResetArmyAndProvinces is what calls
// Unselected.
void GameMaster::SetCurrentArmy(Army* army) { _selection.CurrentArmy = army; }

void GameMaster::AddLine(Line* line) { _selection.LineList.push_back(line); }

void GameMaster::Start() {
    engine().SetTargetFrameRate(60);
    _parts._lr = scene().FindObjectOfType<lords::LordMaster>(true);
    // From here on, references already set are kept and the scene is searched for missing ones
    // alone.
    if (!_parts.SM) _parts.SM = scene().FindObjectOfType<tech::SkillManager>(true);
    if (!_parts._sliderMenu) _parts._sliderMenu = scene().FindObjectOfType<SliderMenuAnimation>(true);
    if (!_parts.AI) _parts.AI = scene().FindObjectOfType<ComputerTurn>();
    if (!_parts.CommonAndGlobal) _parts.CommonAndGlobal = scene().FindObjectOfType<audio::CommonAndGlobal>();

    auto* levelManager = scene().FindObjectOfType<CampaignChoice>();
    // Only the chosen map's provinces count for the first income; the rest of the new map's
    // set-up (and the colour exchange) comes after it.
    if (levelManager && levelManager->StateGame != 0) ShowOnlyMap(levelManager->MapInx);

    // The human player is paid for what the scene gives index 1, before any colour exchange.
    SetMoney();

    if (!levelManager) {
        SetStartNewMap();
        StartTutorial();
    } else if (levelManager->StateGame != 0) {
        engine().Log("NewGame");
        SetStartNewMap();
        StartTutorial();
    } else {
        LoadGame();
    }

    // Counted after the map has been set up or loaded, and before SetFlags, which prints this
    // total beside the current player's province count.
    _allNumProv = static_cast<int>(scene().FindObjectsOfType<Province>().size());

    if (auto* b = EndTurnButton()) b->interactable = true;
    IsGameOver = false;

    SetFlags();
    SetPrice();
    ResetArmyAndProvinces();

    if (_parts.CommonAndGlobal) _parts.CommonAndGlobal->StartBackMusik();
    if (auto* cam = scene().FindObjectOfType<CameraDrag>()) cam->SetCameraOnMyArmy();

    StartCoroutine(RefreshFlagsWhenArmiesStarted());
}

// Refreshes the display once more after the armies have started. It waits at least one frame,
// stops early when every army found reports started, and refreshes even if the ten frames run out.
platform::Co GameMaster::RefreshFlagsWhenArmiesStarted() {
    // Bounded: an army that never starts (hidden) must not keep this alive for ever.
    for (int frame = 0; frame < 10; ++frame) {
        co_await platform::NextFrame{};
        bool all = true;
        for (auto* a : scene().FindObjectsOfType<Army>())
            if (!a->IsStarted()) all = false;
        if (all) break;
    }
    SetFlags();
}

// ResumeEndTurn is polled each frame because EndTurn merely leaves a flag behind when an encounter
// interrupts it.
void GameMaster::Update(float /*dt*/) {
    const auto& input = engine().Input();
    if (input.PointerPressed()) EmptyClick();
    if (input.KeyPressed(platform::Key::Space)) RequestEndTurn(*this);
    ResumeEndTurn();
}

// Carries on an end of turn that an encounter held up. The request is dropped if the campaign has
// ended or the turn is no longer the human player's.
void GameMaster::ResumeEndTurn() {
    if (!EndTurnAfterBattle) return;
    if (IsGameOver || Player != 1) {
        EndTurnAfterBattle = false;
        return;
    }
    // Once the battle (fought or automatic) is over and the map is back.
    auto* menu = scene().FindObjectOfType<EncounterMenu>(true);
    if (menu && menu->IsPending()) return;
    // Lowered before the call, because EndTurn may raise it again when finishing marches opens
    // another encounter. Clearing it afterwards would lose that request.
    EndTurnAfterBattle = false;
    EndTurn();
}

// An index outside the list changes nothing, so the maps stay as the scene has them. Unlike
// SetStartNewMap, this leaves the armies of hidden maps alive.
void GameMaster::ShowOnlyMap(int mapInx) {
    if (mapInx < 0 || mapInx >= static_cast<int>(_parts.MapList.size())) return;
    for (size_t i = 0; i < _parts.MapList.size(); ++i)
        if (_parts.MapList[i]) _parts.MapList[i]->SetActive(static_cast<int>(i) == mapInx);
}

// Applies the player's choice of map, colour and difficulty. The backdrop is placed first, then
// unused maps are cleared, then camera and clouds are set, and last the colours and army owners
// are exchanged.
void GameMaster::SetStartNewMap() {
    auto* levelManager = scene().FindObjectOfType<CampaignChoice>();
    platform::Sprite* backdrop = _parts.PodlojakaObj ? _parts.PodlojakaObj->GetComponent<platform::Sprite>() : nullptr;
    if (levelManager) {
        levelManager->HideLoadBar();
        MapInx = levelManager->MapInx;
        MyColorInx = levelManager->ColorInx;
        // Any stored value other than Hard counts as Normal.
        if (_parts.AI)
            _parts.AI->Level = levelManager->Difficulty == static_cast<int>(campaign::Difficulty::Hard) ? campaign::Difficulty::Hard
                                                                                        : campaign::Difficulty::Normal;
        if (MapInx >= 0 && MapInx < static_cast<int>(_parts.PodlojkaList.size())) {
            const BackdropLook& look = _parts.PodlojkaList[MapInx];
            if (backdrop) {
                backdrop->sprite = look.sprite;
                backdrop->size = look.size;
            }
            if (_parts.PodlojakaObj) _parts.PodlojakaObj->SetPosition({look.center, 0});
        }
    } else {
        // Without a choice object the game falls back to map 0 and colour 1, for which no exchange
        // of army owners is needed.
        MapInx = 0;
        MyColorInx = 1;
        if (_parts.PodlojakaObj)
            _parts.PodlojakaObj->SetPosition(_parts.PodlojkaList.empty() ? kBackdropDefault : Vec3{_parts.PodlojkaList[0].center, 0});
    }

    for (size_t i = 0; i < _parts.MapList.size(); ++i) {
        if (!_parts.MapList[i]) continue;
        const bool shown = static_cast<int>(i) == MapInx;
        _parts.MapList[i]->SetActive(shown);
        // The armies placed on a map not in play would otherwise wait there, unstarted, for ever.
        if (!shown)
            for (auto* a : _parts.MapList[i]->GetComponentsInChildren<Army>(true)) scene().Destroy(a->gameObject());
    }

    if (auto* cam = scene().FindObjectOfType<CameraDrag>()) cam->SetCameraStart(MapInx);
    // Clouds take their limits from the backdrop's bounds, so this has to wait until its sprite,
    // size and position are final.
    for (auto* cloud : scene().FindObjectsOfType<Cloud>()) cloud->SetCloudStart();

    const int lib = static_cast<int>(_parts.PlayerColorLibrary.size());
    const int inPlay = static_cast<int>(PlayerColor.size());
    // The human stays player 1 and takes the chosen colour, while the player of that index gets
    // colour 1. With MyColorInx 3, PlayerColor[1] becomes library colour 3 and PlayerColor[3]
    // library colour 1. Reading from the library means neither write disturbs the other.
    if (MyColorInx >= 0 && MyColorInx < lib && MyColorInx < inPlay && inPlay > 1 && lib > 1) {
        PlayerColor[1] = _parts.PlayerColorLibrary[MyColorInx];
        PlayerColor[MyColorInx] = _parts.PlayerColorLibrary[1];
    }

    // Swaps the owners to match, so the human commands the armies placed for the chosen colour.
    // The two tests must stay exclusive: as separate ifs, an army going from 1 to 3 would be
    // turned straight back to 1.
    if (MyColorInx != 1) {
        for (auto* a : scene().FindObjectsOfType<Army>()) {
            if (a->PlayerOwn == 1)
                a->PlayerOwn = MyColorInx;
            else if (a->PlayerOwn == MyColorInx)
                a->PlayerOwn = 1;
        }
    }
}

void GameMaster::LoadGame() {
    engine().Log("LoadGame");
    auto* levelManager = scene().FindObjectOfType<CampaignChoice>();
    if (levelManager) levelManager->HideLoadBar();
    // A file that cannot be loaded leaves the scene as it is; the front end tells the player.
    if (_parts.SaveSystem) {
        const auto outcome = _parts.SaveSystem->Load();
        if (outcome.Refused()) {
            if (levelManager) levelManager->SaveError = outcome.PlayerMessage();
            // Continued from the menu, the menu says so; otherwise the map does.
            if (!levelManager || !levelManager->LoadedFromMenu())
                if (auto* notice = scene().FindObjectOfType<SaveNotice>(true)) notice->LoadRefused(outcome.PlayerMessage());
        }
    }
    // Done after a refused load as well, using whatever MapInx holds at that point.
    if (auto* cam = scene().FindObjectOfType<CameraDrag>()) cam->SetCameraStart(MapInx);
    for (auto* cloud : scene().FindObjectsOfType<Cloud>()) cloud->SetCloudStart();
}

// Entry 0 is the turn number and entry i is player i's treasury. {7, 250, -40} gives NumTurn 7,
// 250 for player 1 and 0 for player 2. Values are overwritten, not added, and treasuries beyond
// the end of a shorter list keep what they had.
void GameMaster::LoadNumTurnAndKazna(const std::vector<int>& loadKazna) {
    // A saved list longer than the scene's treasuries gets the missing entries.
    if (PlayerMoneyList.size() < loadKazna.size()) PlayerMoneyList.resize(loadKazna.size(), 0);
    for (size_t i = 0; i < loadKazna.size(); ++i) {
        // A debt kept by an older version is forgiven: no treasury is shown below zero.
        PlayerMoneyList[i] = i == 0 ? loadKazna[i] : std::max(0, loadKazna[i]);
        if (i == 1) RefreshMoneyText();
    }
    if (!loadKazna.empty()) NumTurn = loadKazna[0];
}

// Pays the current player the income of every province they own. Each call pays again, so it
// belongs at the start of a turn and must not be used to refresh the display; RefreshMoneyText
// does that.
void GameMaster::SetMoney() {
    if (Player < 0) return;
    while (static_cast<int>(PlayerMoneyList.size()) < Player + 1) PlayerMoneyList.push_back(0);
    int income = 0;
    for (auto* p : scene().FindObjectsOfType<Province>())
        if (p->PlayerOwn == Player) income += p->MoneyIncome;
    PlayerMoneyList[Player] += income;
    RefreshMoneyText();
    // Only the human player's income goes into the technology record.
    if (Player == 1)
        if (auto* record = TechRecord(1)) record->AddMoneyAccumulator(income);
}

// Adds up the same income as SetMoney but pays nothing, so SetFlags can call it as often as it
// likes.
std::pair<int, int> GameMaster::GetMoneyFromOwnProvince() const {
    int income = 0, count = 0;
    for (auto* p : scene().FindObjectsOfType<Province>()) {
        if (p->PlayerOwn != Player) continue;
        income += p->MoneyIncome;
        ++count;
    }
    return {income, count};
}

// Redraws everything that depends on whose turn it is. The coin label shows the income per turn,
// not the treasury. A player index without a colour leaves the previous flag colours in place.
void GameMaster::SetFlags() {
    if (Player >= 0 && Player < static_cast<int>(PlayerColor.size())) {
        if (_parts.Flag) _parts.Flag->color = PlayerColor[Player];
        if (_parts.SubstrateBorder) _parts.SubstrateBorder->color = PlayerColor[Player];
        if (_parts.Flag && _parts.Flag->gameObject().Parent()) ShowEmblems(_parts.Flag->gameObject().Parent()->Find("FlagEmblem"), Player);
    }
    auto [income, count] = GetMoneyFromOwnProvince();
    if (_parts.TextCoins) _parts.TextCoins->text = "<color=#4a4a4aff>+</color>" + std::to_string(income);
    if (_parts.TextNumProv) _parts.TextNumProv->text = std::to_string(count) + "/" + std::to_string(_allNumProv);
    // One full round of turns counts as one year, starting from kFirstYear.
    if (_parts.TextNumTurn) _parts.TextNumTurn->text = "A.D " + std::to_string(NumTurn + kFirstYear);
    const std::string banner = TurnBannerText(Player);
    if (_parts.TextTurnBanner) _parts.TextTurnBanner->text = banner;
    if (_parts.TurnBanner) {
        _parts.TurnBanner->SetActive(!banner.empty());
        if (Player >= 0 && Player < static_cast<int>(PlayerColor.size()))
            if (auto* flag = _parts.TurnBanner->Find("TurnFlag"))
                if (auto* img = flag->GetComponent<platform::Image>()) img->color = PlayerColor[Player];
        ShowEmblems(_parts.TurnBanner->Find("TurnFlagEmblem"), Player);
    }
}

// Gives text for computer players alone; the empty result for player 1 is what makes SetFlags hide
// the banner.
std::string GameMaster::TurnBannerText(int player) {
    if (player <= 1) return {};
    std::string emblem(EmblemOf(player));
    if (emblem.empty()) return {};
    // Plain ASCII arithmetic, so it needs a lowercase a to z first letter: "tower" becomes
    // "Tower".
    emblem[0] = static_cast<char>(emblem[0] - 'a' + 'A');
    return "The " + emblem + " lord's turn (computer)";
}

// Shows the current player's treasury in both labels. An index without a treasury leaves the old
// text.
void GameMaster::RefreshMoneyText() {
    if (Player < 0 || Player >= static_cast<int>(PlayerMoneyList.size())) return;
    const std::string text = std::to_string(PlayerMoneyList[Player]);
    if (_parts.TextKazna) _parts.TextKazna->text = text;
    if (_parts.TextKaznaTree) _parts.TextKaznaTree->text = text;
}

// The button sits on the same object as the animator, so without an animator there is none and
// callers must test for null.
platform::Button* GameMaster::EndTurnButton() const {
    return _parts.EndTurnAnimator ? _parts.EndTurnAnimator->gameObject().GetComponent<platform::Button>() : nullptr;
}

void GameMaster::SetEndTurnControlsShown(bool shown) {
    // The animator flag means the controls are put away, hence the negation.
    if (_parts.EndTurnAnimator) _parts.EndTurnAnimator->SetBool("EndTurn", !shown);
    if (auto* b = EndTurnButton()) b->interactable = shown;
    if (_parts.SliderMenu) _parts.SliderMenu->interactable = shown;
    for (auto* o : _parts.EndTurnFlagOffList)
        if (o) o->SetActive(shown);
}

// Ends the current player's turn and begins the next one. It may return early with the turn
// unchanged, during a tutorial or while an encounter is pending, so callers cannot assume that
// Player has advanced.
void GameMaster::EndTurn() {
    if (IsTutorial) return;
    // An encounter with the human player is decided before any turn passes.
    auto battlePending = [this] {
        auto* menu = scene().FindObjectOfType<EncounterMenu>(true);
        return menu && menu->IsPending();
    };
    if (battlePending()) return;  // a press while the encounter is open is ignored

    // Marches are completed before Player changes, so that arrivals and the encounters they open
    // still fall in the turn that ordered them.
    FinishMarches();
    // An arrival of the human player's own march opened an encounter: the end of turn the player
    // asked for waits for it and then carries on by itself.
    if (battlePending()) {
        // The automatic resume is kept for the human player; for a computer player the flag is
        // lowered instead.
        EndTurnAfterBattle = Player == 1;
        return;
    }
    EndTurnAfterBattle = false;

    // A campaign whose state ended it without an encounter (a loaded one) ends here, after the
    // first three cycles.
    if (NumTurn > 2) CheckCampaignEnd();

    if (Player == 1) {
        if (_parts.CommonAndGlobal) _parts.CommonAndGlobal->MakeEndTurn();
        SetEndTurnControlsShown(false);
    }

    DestroyAllLine();
    if (_parts.AI) _parts.AI->IsEndAIMove = false;
    ResetArmyAndProvinces();
    // An exchange left open is cancelled; the side menu closes only when it is the one open.
    if (auto* exchange = scene().FindObjectOfType<ChangeMenu>(); exchange && exchange->IsOpen())
        exchange->PressCancelButton();
    // Cancelling the exchange lowers IsSliderOpen through HideMenu. This test then fails, and the
    // side menu is left alone.
    if (IsSliderOpen && _parts._sliderMenu && _parts._sliderMenu->IsOpen()) _parts._sliderMenu->ShowHideMenu();

    // Turns run from 1 to PlayerCount(), and NumTurn rises when they wrap. With five players, 5
    // becomes 6, which resets to 1 and starts a new year.
    Player += 1;
    if (Player > PlayerCount()) {
        Player = 1;
        NumTurn += 1;
    }

    // These read Player, so they have to come after the advance. The new player is paid before
    // acting, which lets a computer player spend this turn's income.
    SetFlags();
    SetPrice();
    SetMoney();

    // Gives the new player's armies their move back. It must happen before StartAI, or the
    // computer would find its armies already used up.
    for (auto* a : scene().FindObjectsOfType<Army>()) {
        if (a->PlayerOwn != Player) continue;
        a->IsMadeHisMove = false;
        a->ResetColor();
    }

    if (Player > 1) {
        if (_parts.AI) _parts.AI->StartAI(Player);
        return;
    }

    // From here on it is the human player's turn. A finished campaign must stop before the save,
    // because MakeGameOver has deleted the file and saving would bring it back.
    if (IsGameOver) return;
    if (_parts.SaveSystem) {
        // Saved after income and army resets, so the file holds the human player's turn ready to
        // play.
        const bool written = _parts.SaveSystem->Save();
        if (auto* notice = scene().FindObjectOfType<SaveNotice>(true)) notice->AfterSave(written, _parts.SaveSystem->LastSaveFailure);
    }
    if (_parts.CommonAndGlobal) _parts.CommonAndGlobal->MakeMyTurn();
    SetEndTurnControlsShown(true);
}

// Completes every march under way at once. Armies are looked up afresh each round, and the first
// round that finds nobody marching ends the work. The dead are tested at each step because an
// earlier arrival in the same round may have killed an army.
void GameMaster::FinishMarches() {
    // An arrival can start another march (none does today); the bound keeps this finite.
    for (int round = 0; round < 4; ++round) {
        bool any = false;
        for (auto* a : scene().FindObjectsOfType<Army>()) {
            if (!a->IsMove || a->IsDead()) continue;
            a->FinishMarch();
            any = true;
        }
        if (!any) return;
    }
}

bool GameMaster::IsPointerOverUIObject() const {
    return engine().UI().IsOverUI(engine().Input().PointerPosition());
}

// Clears the selection when a press hits neither the interface nor a collider on the map. Presses
// on armies or provinces must pass through untouched, or this would undo the selection they make.
void GameMaster::EmptyClick() {
    if (IsPointerOverUIObject()) return;
    auto* cam = engine().MainCamera();
    if (!cam) return;
    // The interface is tested in screen coordinates, the physics in world coordinates, hence the
    // conversion.
    const platform::Vec2 world = cam->ScreenToWorld(engine().Input().PointerPosition());
    if (engine().Physics().OverlapPoint(world)) return;
    if (IsPointerOverUIObject()) return;
    DestroyAllLine();
    ResetArmyAndProvinces();
}

void GameMaster::ResetProvince() {
    _selection.CurrentProvince = nullptr;
    for (auto* p : scene().FindObjectsOfType<Province>()) p->Reset();
}

// Unselects the army before the provinces are reset. The CurrentArmy pointer itself is not cleared
// here.
void GameMaster::ResetArmyAndProvinces() {
    if (_selection.CurrentArmy) _selection.CurrentArmy->Unselected();
    ResetProvince();
    _selection.CurrentProvince = nullptr;
}

// Counts the human player's provinces. The result -100 stands for a scene without provinces, kept
// apart from 0, which means defeat.
int GameMaster::CheckProvincePlayer() const {
    auto provinces = scene().FindObjectsOfType<Province>();
    if (provinces.empty()) return -100;
    int count = 0;
    for (auto* p : provinces)
        if (p->PlayerOwn == 1) ++count;
    return count;
}

// The human loses with no province left and wins when no computer player owns one. Provinces of
// nobody, owner 0, do not stand in the way: three of the human's and ten of nobody's is a win.
void GameMaster::CheckCampaignEnd() {
    if (IsGameOver) return;
    const int human = CheckProvincePlayer();
    if (human < 0) return;  // no provinces at all
    if (human == 0) {
        MakeGameOver(0);
        return;
    }
    for (auto* p : scene().FindObjectsOfType<Province>())
        if (p->PlayerOwn > 1) return;
    MakeGameOver(1);
}

void GameMaster::MakeGameOver(int winned) {
    // The campaign ends once; a later end of a turn does not end it again.
    if (IsGameOver) return;
    // Holds the computer's turn as an open encounter would, so that it does not play on behind the
    // final screen.
    if (_parts.AI) _parts.AI->IsBattleWithPlayer = true;
    IsGameOver = true;
    if (_parts.EndTurnAnimator) _parts.EndTurnAnimator->SetBool("EndTurn", false);
    // The animator is set to show the end-turn controls again, but the button stays locked.
    if (auto* b = EndTurnButton()) b->interactable = false;
    if (_parts.CommonAndGlobal) {
        _parts.CommonAndGlobal->SetIsGlobal(false);
        _parts.CommonAndGlobal->StopBackGlobal();
    }
    ShowGameOverScreen(winned);
    engine().Log(winned >= 1 ? "GameOver win" : "GameOver defeat");
    // A finished campaign cannot be continued.
    if (_parts.SaveSystem) _parts.SaveSystem->DeleteFile();
}

// Destroys the drawn lines and then empties the list, so that no pointer to a destroyed line is
// left for the next call.
void GameMaster::DestroyAllLine() {
    if (_selection.LineList.empty()) return;
    for (Line* l : _selection.LineList)
        if (l) l->DestroySelf();
    _selection.LineList.clear();
}

}  // namespace campaign
