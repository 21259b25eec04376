// Reads tutorials from their data file (assets/tutorials/*.json), so designers write them as
// text: {"tutorials": [{"name": ..., "steps": [{"portrait", "text", "upgrade", "button",
// "area", "closeUpgradePopup", "anchorY"}]}]}. "button" is the path of a HUD element, looked up
// in the world when the file is read; "area" is the path of the scene object to tap, looked up
// when the step shows. A button that is not there (yet) is reported as a warning and leaves the
// step without it.
//
// Anything else (bad JSON, a member of the wrong type, an unknown member) is refused as a whole
// with a TutorialDataError naming the file and the line (for syntax errors) or the tutorial and
// step; nothing is half-read.
#pragma once

#include "services/tutorial_step.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

class TutorialDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TutorialData {
  // The tutorials in [text] (from [source], named in messages). Throws TutorialDataError.
  static std::vector<std::shared_ptr<TutorialDialog>> Parse(std::string_view text,
                                                            std::string_view source,
                                                            engine::World* world);
};
