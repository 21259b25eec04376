/*
 * Builds the console's canvas from scene objects and keeps its text in step with the typed line,
 * the history and the open flag. Each edit changes those members first and then calls Refresh,
 * which copies them into the objects. The state lives outside the world, so edits made before
 * Attach are kept and appear once it has built the objects.
 */
#include "platform/desktop/console_overlay.h"

#include "platform/debug_console.h"
#include "platform/engine/canvas.h"
#include "platform/engine/image.h"
#include "platform/engine/rect_mask.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/text.h"
#include "platform/engine/world.h"

namespace desktop {

namespace {

constexpr std::size_t kHistoryLines = 28;
constexpr const char* kMono = "DejaVu Sans Mono";

engine::RectTransform* Place(engine::SceneObject& o, engine::Vector2 anchorMin,
                             engine::Vector2 anchorMax, engine::Vector2 offsetMin,
                             engine::Vector2 offsetMax) {
  // With the pivot in the middle, the position is the mean of both offsets. For the output text,
  // (24, 80) and (-24, -20) give a sizeDelta of (-48, -100) and a position of (0, 30): 24 units in
  // at the sides, 80 at the bottom and 20 at the top.
  auto* rt = o.AddComponent<engine::RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = {0.5f, 0.5f};
  // Offsets of the lower-left and upper-right corners from their anchors.
  rt->sizeDelta = offsetMax - offsetMin;
  rt->anchoredPosition = (offsetMin + offsetMax) * 0.5f;
  return rt;
}

}  // namespace

void ConsoleOverlay::Attach(engine::World& world) {
  // The root handle is tested along with the world pointer, so the overlay is also rebuilt when
  // its root is gone from the same world.
  if (world_ == &world && root_.Get() != nullptr) return;
  world_ = &world;
  engine::SceneObject* root = world.CreateObject("DebugConsole");
  root->AddComponent<engine::Canvas>()->sortingOrder = 10000;
  root->AddComponent<engine::CanvasScaler>()->matchWidthOrHeight = 0.5f;
  engine::SceneObject* panel = world.CreateObject("Panel", root);
  Place(*panel, {0, 0.5f}, {1, 1}, {0, 0}, {0, 0});
  auto* bg = panel->AddComponent<engine::Image>();
  bg->color = engine::Color(0.04f, 0.05f, 0.09f, 0.92f);
  panel->AddComponent<engine::RectMask>();

  engine::SceneObject* out = world.CreateObject("Output", panel);
  // The bottom inset of 80 keeps the output clear of the input line, which ends at 70.
  Place(*out, {0, 0}, {1, 1}, {24, 80}, {-24, -20});
  auto* outText = out->AddComponent<engine::Text>();
  outText->font = kMono;
  outText->fontSize = 26;
  outText->alignment = engine::TextAnchor::LowerLeft;
  outText->color = engine::Color(0.78f, 0.84f, 0.93f, 1);
  outText->raycastTarget = false;

  engine::SceneObject* in = world.CreateObject("Input", panel);
  Place(*in, {0, 0}, {1, 0}, {24, 16}, {-24, 70});
  auto* inText = in->AddComponent<engine::Text>();
  inText->font = kMono;
  inText->fontSize = 30;
  inText->alignment = engine::TextAnchor::MiddleLeft;
  inText->color = engine::Color(1, 0.82f, 0.25f, 1);
  inText->raycastTarget = false;

  root_ = engine::Handle<engine::SceneObject>(root);
  output_ = engine::Handle<engine::Text>(outText);
  input_ = engine::Handle<engine::Text>(inText);
  Refresh();
}

void ConsoleOverlay::Toggle() {
  open_ = !open_;
  Refresh();
}

void ConsoleOverlay::Type(const std::string& text) {
  line_ += text;
  Refresh();
}

void ConsoleOverlay::Erase() {
  // Removes one whole UTF-8 character.
  while (!line_.empty()) {
    // Continuation bytes look like 10xxxxxx and are dropped until the lead byte has gone too. For
    // "é" (C3 A9), A9 continues the loop and C3 ends it.
    const unsigned char last = static_cast<unsigned char>(line_.back());
    line_.pop_back();
    if ((last & 0xC0) != 0x80) break;
  }
  Refresh();
}

void ConsoleOverlay::Submit() {
  if (line_.empty()) return;
  // The echo goes in before the command runs, so it stands above its answer.
  history_.push_back("> " + line_);
  platform::ConsoleResult result = platform::DebugConsole::Instance().Execute(line_);
  if (!result.message.empty())
    history_.push_back(result.ok ? result.message : "error: " + result.message);
  while (history_.size() > kHistoryLines) history_.pop_front();
  line_.clear();
  Refresh();
}

void ConsoleOverlay::Refresh() {
  engine::SceneObject* root = root_.Get();
  if (root == nullptr) return;
  root->SetActive(open_);
  if (engine::Text* out = output_.Get()) {
    std::string text;
    for (const std::string& line : history_) text += (text.empty() ? "" : "\n") + line;
    out->text = text.empty() ? "Type a command, then Return. ` closes." : text;
  }
  if (engine::Text* in = input_.Get()) in->text = "> " + line_ + "_";
}

}  // namespace desktop
