/*
 * Lays out the whole campaign scene from its data files: the controller, three maps, the camera,
 * the interface, technology, the battlefield and the encounter menus. BuildCampaignScene runs as a
 * coroutine that loads everything first, then builds step by step and gives a frame back after
 * each map. The steps share the controller: each one stores what it made in the parts of
 * GameMaster, and later ones read it from there, so their order matters. If the data cannot be
 * loaded, nothing is built.
 */
#include "frontend/campaign_scene.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "ai/ai.h"
#include "audio/common_and_global.h"
#include "audio/sound_on_off.h"
#include "audio/sound_scene.h"
#include "battle/battle_data.h"
#include "battle/battle_field.h"
#include "battle/deploy_interface.h"
#include "battle/end_battle_menu.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/camera_drag.h"
#include "campaign/campaign_templates.h"
#include "campaign/change_menu.h"
#include "campaign/cloud.h"
#include "campaign/effects.h"
#include "campaign/emblems.h"
#include "campaign/game_master.h"
#include "campaign/idle_warning.h"
#include "campaign/map_data.h"
#include "campaign/next_army.h"
#include "campaign/overlays.h"
#include "campaign/press_area.h"
#include "campaign/province.h"
#include "campaign/recruit_menu.h"
#include "campaign/save_notice.h"
#include "campaign/scene_parts.h"
#include "campaign/side_menu.h"
#include "encounter/battle_handover.h"
#include "encounter/pre_battle_menu.h"
#include "lords/lord_scene.h"
#include "lords/perks_menu.h"
#include "platform/animation.h"
#include "platform/ui.h"
#include "save/save_system.h"
#include "tech/skill.h"
#include "tech/tree_panel.h"
#include "tech/unit_figure.h"

namespace campaign {

using platform::Color;
using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

using parts::AddImage;
using parts::AddLabel;
using parts::Child;

namespace {
// The save system has one province list per map, chosen by index in BuildCampaignScene with the
// last list as the fallback. A fourth map would overwrite the list of the third, so raising this
// number needs a new list too.
constexpr int kMapCount = 3;
using platform::palette::kSea;
constexpr Color kText = platform::palette::kInk;  // ink on the parchment bar
constexpr Color kBannerText = platform::palette::kCream;  // light text on the dark turn banner
constexpr Vec2 kCloudSize{5.0f, 2.4f};
constexpr float kCloudAlpha = 0.55f;

struct CampaignData {
    CampaignConfig config;
    std::array<MapData, kMapCount> maps;
    tech::TechData tech;
    tech::RigManifest rigs;
    battle::FieldData field;
};

// Keeps the unit rigs for the scene's lifetime.
struct RigStore : platform::Component {
    tech::RigManifest rigs;
};

// All data is read before any object is created, so a bad file leaves no half-built scene. The
// four data error types are logged and turned into an empty result; any other exception passes on
// to the caller.
std::optional<CampaignData> LoadAll(platform::Scene& scene) {
    const auto folder = scene.engine().AssetFolder();
    try {
        CampaignData d;
        // The configuration is read first because each map is loaded with its player count.
        d.config = LoadCampaignConfig((folder / "campaign.json").string());
        for (int i = 0; i < kMapCount; ++i)
            d.maps[i] = LoadMapData((folder / "maps" / ("map" + std::to_string(i) + ".json")).string(),
                                    d.config.PlayerCount());
        // Skills may only dress units in what the rigs show, and need their icons.
        const auto rigs = folder / "units" / "rigs.json";
        const auto icons = folder / "art" / "skills";
        d.tech = tech::LoadTechData((folder / "tech").string(),
                                    {rigs.string(), icons.string()});
        d.rigs = tech::LoadRigManifest(rigs.string(), (folder / "art").string());
        d.field = battle::LoadFieldData((folder / "battle" / "field.json").string());
        return d;
    } catch (const MapDataError& e) {
        scene.engine().Log(e.what());
        return std::nullopt;
    } catch (const tech::TechDataError& e) {
        scene.engine().Log(e.what());
        return std::nullopt;
    } catch (const tech::RigError& e) {
        scene.engine().Log(e.what());
        return std::nullopt;
    } catch (const battle::FieldDataError& e) {
        scene.engine().Log(e.what());
        return std::nullopt;
    }
}

// The provinces of one map and the armies placed on it, under the map's object. Returns the
// provinces in the map's order (the save file's order).
std::vector<Province*> BuildMap(platform::Scene& scene, GameMaster& gm, GameObject& mapObj, const MapData& map) {
    // Names must be unique within a map: with a duplicate, both provinces are built and listed,
    // but the neighbours of both are linked to the later one.
    std::map<std::string, Province*> byName;
    std::vector<Province*> inOrder;
    for (const auto& d : map.provinces) {
        auto& obj = scene.Instantiate(MakeProvincePrefab(d), {d.spriteRect.x, d.spriteRect.y, 0}, &mapObj, d.name);
        byName[d.name] = obj.GetComponent<Province>();
        inOrder.push_back(byName[d.name]);
    }
    // Linking needs a second pass, since a province may name a neighbour that comes after it in
    // the file. A name not found on this map is skipped without a message. Links go one way, so
    // both provinces must list each other to be mutual neighbours.
    for (const auto& d : map.provinces) {
        Province* p = byName[d.name];
        for (const auto& n : d.neighbours)
            if (auto it = byName.find(n); it != byName.end()) p->Neighbours.push_back(it->second);
    }
    // ArmyPrefab must be set on the controller by now. Owner and units are written after
    // instantiation and replace whatever the prefab put there.
    for (const auto& a : map.armies) {
        auto& obj = scene.Instantiate(gm.Parts().ArmyPrefab, {a.position, 0}, &mapObj);
        auto* army = obj.GetComponent<Army>();
        army->PlayerOwn = a.owner;
        army->UnitsList = a.units;
    }
    return inOrder;
}

void BuildClouds(platform::Scene& scene, GameObject& mapObj, GameObject& backdrop, const MapData& map,
                 const CloudConfig& cfg, int count) {
    // Each cloud takes two draws from the engine's shared generator, x before y, so a different
    // cloud count shifts the values that later users of the generator receive.
    auto& rng = scene.engine().Rng();
    const auto bounds = map.backdrop.Bounds();
    for (int i = 0; i < count; ++i) {
        auto& obj = Child(mapObj, "Cloud");
        auto& s = obj.AddComponent<platform::Sprite>();
        s.sprite = cfg.Sprites.empty() ? "cloud/cloud_0" : cfg.Sprites[i % cfg.Sprites.size()];
        s.size = kCloudSize;
        s.order = draw_order::kCloud;
        s.color.a = kCloudAlpha;
        obj.SetPosition({rng.Range(bounds.x, bounds.x + bounds.w), rng.Range(bounds.y, bounds.y + bounds.h), 0});
        auto& cloud = obj.AddComponent<Cloud>();
        cloud.MinSpeed = cfg.MinSpeed;
        cloud.MaxSpeed = cfg.MaxSpeed;
        cloud.BG = &backdrop;
    }
}

// Status bar along the top edge and the end-turn control in the bottom-right corner. Returns the
// screen canvas.
GameObject& BuildInterface(platform::Scene& scene, GameMaster& gm) {
    // BuildBattleMenu finds this canvas by its name to put it away during a battle, so the name
    // must match there.
    auto& root = scene.CreateObject("CampaignCanvas");
    root.AddComponent<platform::Canvas>().sortOrder = 10;

    auto& bar = Child(root, "StatusBar");
    gm.EditParts().StatusBar = &bar;
    auto& barImg = AddImage(bar, "ui/status_bar", {0, 8}, {1180, 104});
    // Anchor and pivot both sit at the middle of the top edge, so the bar hangs 8 below it at any
    // screen width. Its children are placed from the bar's centre.
    barImg.anchorMin = barImg.anchorMax = {0.5f, 0};
    barImg.pivot = {0.5f, 0};
    barImg.raycastTarget = true;  // presses on the bar do not reach the map

    gm.EditParts().SubstrateBorder = &AddImage(Child(bar, "SubstrateBorder"), "ui/border", {-528, 0}, {96, 96});
    gm.EditParts().Flag = &AddImage(Child(bar, "Flag"), "ui/flag", {-528, 0}, {66, 78});
    AddImage(Child(bar, "FlagEmblem"), EmblemArt(1, "bar"), {-528, 0}, {66, 78});
    AddImage(Child(bar, "CoinIcon"), "ui/coin", {-420, 0}, {54, 54});
    gm.EditParts().TextKazna = &AddLabel(Child(bar, "TextKazna"), 40, kText, {-318, 0}, {140, 60}, -1);
    gm.EditParts().TextCoins = &AddLabel(Child(bar, "TextCoins"), 40, kText, {-160, 0}, {140, 60}, -1);
    AddImage(Child(bar, "ProvinceIcon"), "ui/province", {0, 0}, {54, 54});
    gm.EditParts().TextNumProv = &AddLabel(Child(bar, "TextNumProv"), 40, kText, {106, 0}, {140, 60}, -1);
    AddImage(Child(bar, "YearIcon"), "ui/year", {236, 0}, {54, 54});
    gm.EditParts().TextNumTurn = &AddLabel(Child(bar, "TextNumTurn"), 40, kText, {390, 0}, {230, 60}, -1);

    // Whose turn it is while a computer player moves: its flag and name on a dark plate.
    auto& banner = Child(root, "TurnBanner");
    auto& bannerImg = AddImage(banner, "frontend/notice", {0, 116}, {760, 84});
    bannerImg.anchorMin = bannerImg.anchorMax = {0.5f, 0};
    bannerImg.pivot = {0.5f, 0};
    AddImage(Child(banner, "TurnFlag"), "ui/flag", {-330, 0}, {50, 60});
    AddImage(Child(banner, "TurnFlagEmblem"), EmblemArt(2, "bar"), {-330, 0}, {50, 60});
    gm.EditParts().TextTurnBanner = &AddLabel(Child(banner, "TextTurnBanner"), 36, kBannerText, {30, 0}, {620, 60});
    gm.EditParts().TurnBanner = &banner;
    banner.SetActive(false);

    auto& endTurn = Child(root, "EndTurn");
    auto& endImg = AddImage(endTurn, "ui/end_turn", {-40, -40}, {170, 170});
    endImg.anchorMin = endImg.anchorMax = {1, 1};
    endImg.pivot = {1, 1};
    auto& button = endTurn.AddComponent<platform::Button>();
    GameMaster* gmp = &gm;
    button.onClick.push_back([gmp] { RequestEndTurn(*gmp); });
    auto& anim = endTurn.AddComponent<platform::Animator>();
    anim.states["MyTurn"] = platform::AnimationClip{"MyTurn", 1, true, {}, {}, {}, {}, {}};
    anim.states["Waiting"] = platform::AnimationClip{"Waiting", 1, true, {}, {}, {}, {}, {}};
    anim.entryState = "MyTurn";
    // The two transitions make a switch of the "EndTurn" flag: true moves from MyTurn to Waiting,
    // false moves back, and MyTurn is where it starts.
    anim.transitions.push_back({"MyTurn", "Waiting", platform::AnimatorTransition::When::FlagTrue, "EndTurn", 0});
    anim.transitions.push_back({"Waiting", "MyTurn", platform::AnimatorTransition::When::FlagFalse, "EndTurn", 0});
    gm.EditParts().EndTurnAnimator = &anim;
    // The end-turn control is out of reach while the computer players move.
    gm.EditParts().EndTurnFlagOffList.push_back(&endTurn);

    return root;
}
// The skill tree in the side menu, the parameter menus above everything, the tech records; the
// controller and the sound director are the tree's partners.
void BuildTechnology(platform::Scene& scene, GameMaster& gm, const tech::TechData& data, GameObject& canvas,
                     const SideMenu& side) {
    // Gathers the interface objects the tech menus work with, builds the tree, then connects its
    // manager to the controller. PlayerColor must be filled beforehand, because its size is passed
    // on as the number of players, and so must the side menu's panel and TreeArea, which are used
    // unchecked. The slider menu, end-turn control and sound button are optional.
    GameObject& menus = Child(canvas, "TechMenus");
    menus.AddComponent<platform::UIElement>().Stretch();
    tech::SideMenuParts parts;
    parts.SliderMenuObcts = {side.panel};
    if (gm.Parts().SliderMenu) {
        parts.SliderMenuObcts.push_back(&gm.Parts().SliderMenu->gameObject());
        parts.SliderMenuImage = gm.Parts().SliderMenu->gameObject().GetComponent<platform::Image>();
    }
    // The status bar is hidden by the side menu itself, which is open whenever a parameter menu is.
    if (gm.Parts().EndTurnAnimator) parts.EndTurn = &gm.Parts().EndTurnAnimator->gameObject();
    if (auto* sound = side.panel->Find("Header/SoundOnOff")) parts.SoundOnOff = sound;
    tech::TechSceneParts built =
        tech::BuildTechScene(scene, data, *side.TreeArea, menus, static_cast<int>(gm.PlayerColor.size()), parts);
    tech::SkillManager* sm = built.manager;
    // The manager gets the addresses of the controller's player and money list, not copies, so
    // both work on the same values and the controller must outlive it.
    sm->Player = &gm.Player;
    sm->PlayerMoneyList = &gm.PlayerMoneyList;
    GameMaster* gmp = &gm;
    sm->RefreshMoneyText = [gmp] { gmp->RefreshMoneyText(); };
    sm->KsilofonPlay = [gmp](int inx) {
        if (gmp->Parts().CommonAndGlobal) gmp->Parts().CommonAndGlobal->KsilofonPlay(inx);
    };
    gm.EditParts().SM = sm;
}
}  // namespace

// The variable behind progress must outlive the coroutine, which writes to it after every wait. It
// runs from 0 to 0.1 once the data is loaded, through 0.35, 0.6 and 0.85 after the maps, to 1,
// which is also set when loading fails.
platform::Co BuildCampaignScene(platform::Scene& scene, float& progress) {
    progress = 0;
    auto data = LoadAll(scene);
    if (!data) {
        // Without its data the campaign cannot be laid out; the reason is in the log.
        progress = 1;
        co_return;
    }
    // This refers into data, a local of the coroutine, so it stays valid across the waits until
    // the coroutine ends.
    const CampaignConfig& cfg = data->config;
    progress = 0.1f;
    co_await platform::NextFrame{};

    auto& gmObj = scene.CreateObject("GameMaster");
    auto& gm = gmObj.AddComponent<GameMaster>();
    gm.EditParts().PlayerColorLibrary = cfg.PlayerColorLibrary;
    gm.PlayerColor = cfg.PlayerColor;
    gm.PlayerMoneyList = cfg.PlayerMoneyList;
    // The rigs live as long as the scene: the battle's unit templates dress every new soldier from
    // them, long after this build has returned.
    auto& rigStore = scene.CreateObject("UnitRigs").AddComponent<RigStore>();
    rigStore.rigs = std::move(data->rigs);
    // Points into the store and not at data->rigs, whose contents have just been moved away.
    const tech::RigManifest* rigs = &rigStore.rigs;
    // Set before the map loop, because BuildMap instantiates its armies from it. The captured
    // prefabs are made once and reused for each army; base must run first, since it provides the
    // Army component that the next lines fill.
    gm.EditParts().ArmyPrefab = [base = MakeArmyPrefab(cfg.SpeedPlayer, MakeLinePrefab(), rigs), buy = MakeBuyEffectPrefab(),
                     buyLord = MakeBuyEffectLordPrefab(), battle = MakeBattleIntroPrefab()](GameObject& root) {
        base(root);
        auto* army = root.GetComponent<Army>();
        army->BuyEffect = buy;
        army->BuyEffectLord = buyLord;
        army->PrefabBattleFieldIntro = battle;
    };

    gm.EditParts().AI = &scene.CreateObject("AI").AddComponent<ai::AI>();
    gm.EditParts().CommonAndGlobal = &audio::AddSoundDirectors(scene);
    auto& saveSystem = scene.CreateObject("SaveSystem").AddComponent<save::SaveSystem>();
    gm.EditParts().SaveSystem = &saveSystem;

    auto& globalMap = scene.CreateObject("GlobalMap");
    gm.EditParts().GlobalMap = &globalMap;
    // One backdrop object serves all three maps. It starts with the picture of map 0, while
    // PodlojkaList keeps the sprite, size and centre of each map; the clouds of all maps refer to
    // this object too.
    auto& backdrop = Child(globalMap, "Podlojka");
    auto& backSprite = backdrop.AddComponent<platform::Sprite>();
    backSprite.sprite = data->maps[0].backdrop.sprite;
    backSprite.size = data->maps[0].backdrop.size;
    backSprite.order = draw_order::kBackdrop;
    backdrop.SetPosition({data->maps[0].backdrop.center, 0});
    gm.EditParts().PodlojakaObj = &backdrop;

    for (int i = 0; i < kMapCount; ++i) {
        const MapData& map = data->maps[i];
        gm.EditParts().PodlojkaList.push_back({map.backdrop.sprite, map.backdrop.size, map.backdrop.center});
        auto& mapObj = Child(globalMap, ("Map" + std::to_string(i)).c_str());
        gm.EditParts().MapList.push_back(&mapObj);
        std::vector<Province*> provinces = BuildMap(scene, gm, mapObj, map);
        (i == 0 ? saveSystem.LibraryProvinces0 : i == 1 ? saveSystem.LibraryProvinces1 : saveSystem.LibraryProvinces2) =
            std::move(provinces);
        // A map without an entry in CountPerMap gets no clouds.
        const int clouds = i < static_cast<int>(cfg.Cloud.CountPerMap.size()) ? cfg.Cloud.CountPerMap[i] : 0;
        BuildClouds(scene, mapObj, backdrop, map, cfg.Cloud, clouds);
        progress = 0.1f + 0.25f * static_cast<float>(i + 1);
        co_await platform::NextFrame{};
    }
    // Map 0 is the map of a campaign started on its own; the controller shows the chosen one.
    for (int i = 1; i < kMapCount; ++i) gm.Parts().MapList[i]->SetActive(false);

    auto& camObj = scene.CreateObject("Main Camera");
    camObj.SetPosition({data->maps[0].backdrop.center, -10});
    auto& cam = camObj.AddComponent<platform::Camera>();
    cam.background = kSea;
    auto& drag = camObj.AddComponent<CameraDrag>();
    drag.mycamera = &cam;
    drag.MapRender = &backSprite;
    drag.CameraSpeed = cfg.CameraSpeed;
    drag.SpeedZoom = cfg.SpeedZoom;
    drag.MinZoomWheel = cfg.MinZoomWheel;
    drag.MaxZoomWheel = cfg.maxZoomWheelMap1;

    // From here on the order carries dependencies: the menus are children of this canvas,
    // BuildTechnology uses the end-turn control made here and the side menu's tree area, and the
    // save system can take SM only after BuildTechnology has stored it.
    GameObject& canvas = BuildInterface(scene, gm);
    BuildRecruitMenu(canvas, gm, rigs);
    SideMenu side = BuildSideMenu(canvas, gm);
    BuildTechnology(scene, gm, data->tech, canvas, side);
    BuildNextArmyButton(canvas, gm);
    BuildIdleWarning(canvas, gm, *side.panel);
    BuildSaveNotice(canvas);
    saveSystem.SM = gm.Parts().SM;
    BuildTutorial(scene, gm);
    BuildChangeMenu(scene, gm);
    BuildGameOver(scene, gm);
    // Stored before BuildEncounterMenus, which passes it to the perks menu. The battlefield
    // follows the technology because the hand-over collects the tech records, and it reads the
    // sound director without a null check.
    gm.EditParts()._lr = lords::BuildLordMaster(scene);
    battle::TacticMaster& tm =
        battle::BuildBattleField(scene, {&data->field, &data->tech.units, rigs, HandOverToBattle(gm), &cam,
                                         gm.Parts().CommonAndGlobal->SoundKartateka});
    battle::BuildDeploymentInterface(scene, tm);
    BuildEncounterMenus(scene, gm, tm);
    AddPressAreas(scene);
    // The figures of the menus (recruitment, unit panels) are the human player's soldiers: they
    // wear his colour, chosen when the map is set up.
    GameMaster* gmp = &gm;
    // Runs after the menus are built, as it reaches only figures that already exist; those not in
    // screen space are left alone. The colour is read at each call, so a later choice shows, and
    // white stands in when there are fewer than two colours.
    for (tech::UnitFigure* f : scene.FindObjectsOfType<tech::UnitFigure>(true))
        if (f->space == tech::FigureSpace::Screen)
            f->OwnerColourSource = [gmp] {
                return gmp->PlayerColor.size() > 1 ? gmp->PlayerColor[1] : platform::Color::White();
            };
    progress = 1;
}

// Needs the campaign canvas and _lr in place. The results and perks menus are built separately and
// joined at the end, when both exist. The returned pointers refer to objects of the scene, so they
// are valid only as long as it is.
EncounterMenus BuildEncounterMenus(platform::Scene& scene, GameMaster& gm, battle::TacticMaster& tm) {
    EncounterMenus m;
    m.menu = &BuildBattleMenu(scene, gm, &tm);
    m.results = &battle::BuildEndBattleMenu(scene, tm);
    m.perks = &lords::BuildPerksMenu(scene, gm.Parts()._lr);
    battle::ConnectPerksMenu(*m.results, *m.perks, tm);
    return m;
}

void RegisterCampaignScene(platform::Engine& engine) { engine.RegisterScene(kCampaignSceneName, BuildCampaignScene); }

}  // namespace campaign
