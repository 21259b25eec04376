/*
 * Turns tutorial JSON into TutorialDialog and TutorialStep objects, checking the shape as it goes.
 * Parse runs the JSON parser, then a Reader walks from the root through tutorials to steps,
 * passing down a text that says where it is so that an error can name the place. Errors leave by
 * exception, so the caller gets the complete list or none; a button path that finds no element is
 * merely logged.
 */
#include "services/tutorial_data.h"

#include "platform/engine/log.h"
#include "platform/engine/world.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

using nlohmann::json;

size_t LineOf(std::string_view text, size_t byte) {
  byte = std::min(byte, text.size());
  return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + byte, '\n'));
}

// Keeps [source] as a view, so a Reader must not outlive the text behind it.
class Reader {
 public:
  Reader(std::string_view source, engine::World* world) : source_(source), world_(world) {}

  std::vector<std::shared_ptr<TutorialDialog>> Read(const json& root) {
    if (!root.is_object()) Fail("the file", "must be an object with \"tutorials\"");
    // Runs before the lookup, so a misspelt "tutorial" is reported as an unknown member rather
    // than as a missing list.
    Only(root, {"tutorials"}, "the file");
    auto list = root.find("tutorials");
    if (list == root.end() || !list->is_array()) Fail("the file", "\"tutorials\" must be a list");
    std::vector<std::shared_ptr<TutorialDialog>> tutorials;
    // Order and position matter: the saved tutorial and step numbers index these lists, so an
    // entry is either read or refused, never skipped.
    for (size_t t = 0; t < list->size(); ++t) tutorials.push_back(Tutorial((*list)[t], t));
    return tutorials;
  }

 private:
  std::shared_ptr<TutorialDialog> Tutorial(const json& o, size_t t) {
    const std::string where = fmt::format("tutorial {}", t);
    if (!o.is_object()) Fail(where, "must be an object");
    Only(o, {"name", "steps"}, where);
    // The name is optional and checked for its type alone; the dialog built below does not carry
    // it.
    if (auto name = o.find("name"); name != o.end() && !name->is_string())
      Fail(where, "\"name\" must be a text");
    auto steps = o.find("steps");
    if (steps == o.end() || !steps->is_array()) Fail(where, "\"steps\" must be a list");
    auto dialog = std::make_shared<TutorialDialog>();
    for (size_t s = 0; s < steps->size(); ++s)
      dialog->Steps.push_back(Step((*steps)[s], fmt::format("{} step {}", where, s)));
    return dialog;
  }

  std::shared_ptr<TutorialStep> Step(const json& o, const std::string& where) {
    if (!o.is_object()) Fail(where, "must be an object");
    Only(o, {"portrait", "text", "upgrade", "button", "area", "closeUpgradePopup", "anchorY"},
         where);
    auto step = std::make_shared<TutorialStep>();
    step->Portrait = Text(o, "portrait", where);
    step->Text = Text(o, "text", where);
    step->UpgradableAreaPath = Text(o, "area", where);
    // When this or another optional member is absent, the step keeps the default from
    // TutorialStep.
    if (auto u = o.find("upgrade"); u != o.end()) {
      // Compared as 64-bit values before narrowing to int: -1 and 1048576 pass, -2 and 1048577 are
      // refused.
      if (!u->is_number_integer() || u->get<int64_t>() < -1 || u->get<int64_t>() > 1 << 20)
        Fail(where, "\"upgrade\" must be an upgrade index");
      step->UpgradeTarget = u->get<int>();
    }
    if (auto c = o.find("closeUpgradePopup"); c != o.end()) {
      if (!c->is_boolean()) Fail(where, "\"closeUpgradePopup\" must be true or false");
      step->CloseUpgradePopup = c->get<bool>();
    }
    if (auto a = o.find("anchorY"); a != o.end()) {
      if (!a->is_number() || !std::isfinite(a->get<double>()))
        Fail(where, "\"anchorY\" must be a number");
      step->AnchorY = a->get<float>();
    }
    const std::string button = Text(o, "button", where);
    if (!button.empty()) {
      // With a null world nothing is looked up, so a step naming a button gets the same warning as
      // for a wrong path.
      engine::SceneObject* target = world_ != nullptr ? world_->FindPath(button) : nullptr;
      if (target == nullptr) {
        engine::Log::Warning("{}: {}: no HUD element at {}; the step goes without it", source_,
                             where, button);
      } else {
        step->ButtonTarget = engine::Handle<engine::SceneObject>(target);
      }
    }
    return step;
  }

  // An absent member reads as empty, the same as "". A member that is present must be a string;
  // even null is refused.
  std::string Text(const json& o, const char* key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (!it->is_string()) Fail(where, fmt::format("\"{}\" must be a text", key));
    return it->get<std::string>();
  }

  void Only(const json& o, std::initializer_list<std::string_view> keys, const std::string& where) {
    for (auto it = o.begin(); it != o.end(); ++it)
      if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
        Fail(where, fmt::format("unknown member \"{}\"", it.key()));
  }

  // Never returns, which lets callers use a looked-up value right after its check without an else
  // branch.
  [[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw TutorialDataError(fmt::format("{}: {}: {}", source_, where, what));
  }

  std::string_view source_;
  engine::World* world_;
};

}  // namespace

std::vector<std::shared_ptr<TutorialDialog>> TutorialData::Parse(std::string_view text,
                                                                 std::string_view source,
                                                                 engine::World* world) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // The parser counts bytes from 1 and uses 0 for an unknown position, hence the step back to a
    // zero-based offset.
    throw TutorialDataError(fmt::format("{}:{}: not valid JSON ({})", source,
                                        LineOf(text, e.byte > 0 ? e.byte - 1 : 0), e.what()));
  }
  return Reader(source, world).Read(root);
}
