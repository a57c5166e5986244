#pragma once
// The skill controller and the nodes (declared together in skill.h).
#include "tech/skill.h"
