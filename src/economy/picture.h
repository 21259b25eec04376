// How economy data names a picture (an upgrade icon, a scene's currency icon, a popup image):
// by the name of its sprite resource. The economy never draws, so it only carries the name;
// the HUD resolves it to a sprite. An empty name means "no picture".
#pragma once

#include <string>

using Picture = std::string;
