#pragma once
// Builds the technology's scene objects: the skill controller, the tree panel (nodes with icons,
// veils, price badges, prerequisite lines, the description panel with its buy button and
// "No Money" sign) and the unit detail and formation menus that open after a purchase.
#include <string>
#include <vector>

#include "platform/scene.h"
#include "tech/param_panels.h"
#include "tech/tech_data.h"

namespace platform {
class Image;
}  // namespace platform

namespace tech {

class DetailMenu;
class FormationMenu;
class SkillManager;

struct TechSceneParts {
    SkillManager* manager = nullptr;
    platform::GameObject* treePanel = nullptr;   // the tree with its description panel
    DetailMenu* detail = nullptr;
    FormationMenu* formation = nullptr;
};

// The prerequisite lines of a built tree panel: which node each starts at, and its segments.
struct PrereqLineView {
    std::string from;
    std::vector<platform::Image*> segments;
};
std::vector<PrereqLineView> PrereqLines(const platform::GameObject& treePanel);

// `treeParent`: a UI object inside a screen canvas (the side menu's page); the tree panel fills it.
// `menuParent`: a UI object of a screen canvas covering the screen (drawn above the side menu);
// the detail and formation menus are built hidden under it. `side`: the side-menu objects those
// menus hide while open (may be given later with DetailMenu/FormationMenu::SetSideMenuParts).
// The skill controller is a root object of the scene, so it starts even while the panel is hidden.
// recordCount: tech records to keep, P + 1 (player indices 0..P).
TechSceneParts BuildTechScene(platform::Scene& scene, const TechData& data, platform::GameObject& treeParent,
                              platform::GameObject& menuParent, int recordCount, const SideMenuParts& side = {});

}  // namespace tech
