#pragma once
// The shared builders of platform/ui_parts.h under the names the campaign's builders use.
#include <string>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_parts.h"

namespace campaign::parts {

using platform::parts::Child;

using platform::parts::AddSprite;
using platform::parts::AddImage;

using platform::parts::AddLabel;
using platform::parts::AddWorldCanvas;

}  // namespace campaign::parts
