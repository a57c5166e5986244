#pragma once
// The skeleton the game's menus share: a veil over the screen that takes every press meant for
// what lies under it, a panel of art on it, and buttons of art with a caption. The menus fill the
// panel with their own content and show or hide the menu as a whole.
#include <functional>
#include <string>
#include <utility>

#include "platform/ui_parts.h"

namespace platform::parts {

// A child `name` of `parent` veiled in `veil` over the whole of `parent`.
inline GameObject& AddMenu(GameObject& parent, std::string name, Color veil) {
    GameObject& menu = Child(parent, std::move(name));
    AddVeil(menu, veil);
    return menu;
}

// A child `name` of `parent` showing `art` at `pos`, `size` reference pixels, that takes the
// presses on it (so none reaches a veil or the screen under it).
inline GameObject& AddPanel(GameObject& parent, std::string name, const std::string& art, Vec2 pos, Vec2 size) {
    GameObject& panel = Child(parent, std::move(name));
    AddImage(panel, art, pos, size).raycastTarget = true;
    return panel;
}

// A menu (AddMenu) holding its panel "Panel" (AddPanel) centred on the screen.
struct MenuPanel {
    GameObject& menu;   // shown and hidden as the menu opens and closes
    GameObject& panel;  // the parent of the menu's content
};
inline MenuPanel AddMenuPanel(GameObject& parent, std::string name, Color veil, const std::string& art, Vec2 size) {
    GameObject& menu = AddMenu(parent, std::move(name), veil);
    return {menu, AddPanel(menu, "Panel", art, {0, 0}, size)};
}

// A button `name` of `parent`: `art` at `pos`, `size`, with `caption` in bold `color` filling it
// (a child "Text"); `onClick`, when given, runs on a press.
struct PanelButton {
    Button& button;
    Label& caption;
};
inline PanelButton AddButton(GameObject& parent, std::string name, const std::string& art, Vec2 pos, Vec2 size,
                             const std::string& caption, float fontSize, Color color,
                             std::function<void()> onClick = {}) {
    GameObject& o = Child(parent, std::move(name));
    AddImage(o, art, pos, size);
    auto& button = o.AddComponent<Button>();
    if (onClick) button.onClick.push_back(std::move(onClick));
    auto& label = AddLabel(Child(o, "Text"), fontSize, color);
    label.text = caption;
    return {button, label};
}

}  // namespace platform::parts
