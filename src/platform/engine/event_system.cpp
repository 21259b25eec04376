/*
 * Routes pointer input to handlers on UI objects. A raycast lists the graphics under the point,
 * topmost first, and the search for a handler climbs from the top one through its parents. Down
 * picks the targets for click and drag and keeps them, with the event data, until Up; Move and Up
 * do nothing without a preceding Down. Scroll stands apart and leaves the press state alone.
 */
#include "platform/engine/event_system.h"

#include <algorithm>

#include "platform/engine/canvas.h"
#include "platform/engine/graphic.h"
#include "platform/engine/log.h"
#include "platform/engine/rect_mask.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/world.h"

namespace engine {

// Returns the nearest object, starting with [o] itself, that has an active handler of type H,
// together with that handler. Disabled handlers are passed over and the climb goes on; a destroyed
// object ends it with an empty result, as does a null [o].
template <class H>
HandlerHit<H> FindHandler(SceneObject* o) {
  for (; o != nullptr; o = o->Parent()) {
    if (o->IsDestroyed()) return {};
    for (auto& c : o->Components())
      if (auto* h = dynamic_cast<H*>(c.get()); h && c->IsActiveAndEnabled()) return {o, h};
  }
  return {};
}

// The template's body is visible only here, so a new handler type used from another source file
// needs its own line.
template HandlerHit<PointerDownHandler> FindHandler(SceneObject*);
template HandlerHit<PointerUpHandler> FindHandler(SceneObject*);
template HandlerHit<PointerClickHandler> FindHandler(SceneObject*);
template HandlerHit<BeginDragHandler> FindHandler(SceneObject*);
template HandlerHit<DragHandler> FindHandler(SceneObject*);
template HandlerHit<EndDragHandler> FindHandler(SceneObject*);
template HandlerHit<ScrollHandler> FindHandler(SceneObject*);

namespace {
// Graphics in drawing order (parents before children, earlier siblings first), skipping what a
// mask above clips away at [p].
void CollectGraphics(SceneObject& o, Vector2 p, std::vector<UiHit>& out) {
  // Testing the object's own flag is enough: the walk starts at an active canvas and never enters
  // an inactive parent.
  if (o.IsDestroyed() || !o.ActiveSelf()) return;
  // Returning here drops the mask's own graphics as well as its whole subtree.
  if (auto* mask = o.GetComponent<RectMask>(); mask && mask->IsActiveAndEnabled())
    if (auto* rt = o.GetComponent<RectTransform>(); rt && !rt->ScreenRect().Contains(p)) return;
  for (auto& c : o.Components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (g == nullptr || !g->raycastTarget || !g->IsActiveAndEnabled()) continue;
    auto* rt = g->GetRectTransform();
    if (rt != nullptr && rt->ScreenRect().Contains(p)) {
      out.push_back({g, &o});
      break;  // one hit per object
    }
  }
  // Children come after their parent's graphic, so a later entry lies on top of an earlier one.
  for (std::size_t i = 0; i < o.Children().size(); ++i) CollectGraphics(*o.Children()[i], p, out);
}

// Runs a handler call, keeping a failing handler from breaking the event routing.
template <class F>
void Deliver(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}
}  // namespace

namespace {
// Where [o] stands in a depth-first walk of the scene: its root's index among the world's
// roots, then each object's index among its parent's children. Comparing two of these
// lexicographically orders objects as the walk meets them.
std::vector<std::size_t> TreePosition(const World& world, const SceneObject& o) {
  // Collected from the object upwards, then reversed: the third child of the second root pushes 2,
  // then 1, and ends as {1, 2}. The root's own {1} is a prefix of that and sorts before it.
  std::vector<std::size_t> position;
  const SceneObject* node = &o;
  for (; node->Parent() != nullptr; node = node->Parent()) {
    const auto& siblings = node->Parent()->Children();
    position.push_back(
        static_cast<std::size_t>(std::find_if(siblings.begin(), siblings.end(),
                                              [node](const auto& s) { return s.get() == node; }) -
                                 siblings.begin()));
  }
  const auto& roots = world.Roots();
  position.push_back(static_cast<std::size_t>(
      std::find_if(roots.begin(), roots.end(), [node](const auto& r) { return r.get() == node; }) -
      roots.begin()));
  std::reverse(position.begin(), position.end());
  return position;
}
}  // namespace

std::vector<UiHit> EventSystem::Raycast(Vector2 p) const {
  // The drawn canvases in scene order, then by sorting order (ties keep scene order).
  std::vector<std::pair<std::vector<std::size_t>, Canvas*>> found;
  for (Canvas* c : world_.Canvases())
    // Nested canvases are drawn with their root canvas.
    if (c->IsActiveAndEnabled() &&
        (c->OwnerPtr()->Parent() == nullptr ||
         c->OwnerPtr()->Parent()->GetComponentInParent<Canvas>() == nullptr))
      found.emplace_back(TreePosition(world_, c->Owner()), c);
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Canvas*> canvases;
  for (const auto& f : found) canvases.push_back(f.second);
  // The sort must be stable, or canvases with equal sortingOrder would lose the scene order set up
  // above.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<UiHit> drawn;
  for (Canvas* c : canvases) CollectGraphics(c->Owner(), p, drawn);
  // Drawing order ends with the topmost graphic; reversed, front() is the one the pointer touches.
  std::reverse(drawn.begin(), drawn.end());
  return drawn;
}

void EventSystem::Process(const std::vector<PointerInput>& events) {
  if (!enabled) return;
  for (const auto& e : events) {
    switch (e.kind) {
      case PointerEventKind::Down:
        Down(e.position);
        break;
      case PointerEventKind::Move:
        Move(e.position);
        break;
      case PointerEventKind::Up:
        Up(e.position);
        break;
      case PointerEventKind::Scroll:
        Scroll(e.position, e.scrollDelta);
        break;
    }
  }
}

void EventSystem::Down(Vector2 p) {
  auto hits = Raycast(p);
  // A fresh record clears the drag state and positions of the previous press.
  data_ = PointerEventData{};
  data_.position = data_.pressPosition = p;
  pressed_ = true;
  SceneObject* hit = hits.empty() ? nullptr : hits.front().object;
  data_.hit = Handle<SceneObject>(hit);
  // Each search climbs separately, so a press on a label may send down to one ancestor and click
  // to another.
  auto down = FindHandler<PointerDownHandler>(hit);
  auto click = FindHandler<PointerClickHandler>(hit);
  clickTarget_ = Handle<SceneObject>(click.object);
  // An object that handles the start of a drag is preferred, even if a nearer one handles only the
  // drag itself.
  dragCandidate_ = Handle<SceneObject>(FindHandler<BeginDragHandler>(hit).object);
  if (dragCandidate_.Get() == nullptr)
    dragCandidate_ = Handle<SceneObject>(FindHandler<DragHandler>(hit).object);
  data_.pointerPress = Handle<SceneObject>(down.object ? down.object : click.object);
  if (down.handler) Deliver([&] { down.handler->OnPointerDown(data_); });
}

void EventSystem::Move(Vector2 p) {
  if (!pressed_) return;
  // Must be taken before the position is overwritten on the next line.
  data_.delta = p - data_.position;
  data_.position = p;
  if (!data_.dragging) {
    // Distance is measured from the press point, so slow movement adds up: with a threshold of 10,
    // steps of 4 pixels in one direction start the drag on the third.
    if (dragCandidate_.Get() == nullptr || (p - data_.pressPosition).Magnitude() < dragThreshold)
      return;
    data_.dragging = true;
    data_.pointerDrag = dragCandidate_;
    // A drag taken by something else than the pressed button means the press was not a tap.
    if (clickTarget_.Get() != dragCandidate_.Get()) clickTarget_ = nullptr;
    // The search could climb past the candidate, so the result counts only if it is the candidate
    // itself.
    if (auto h = FindHandler<BeginDragHandler>(dragCandidate_.Get());
        h.object == dragCandidate_.Get() && h.handler)
      Deliver([&] { h.handler->OnBeginDrag(data_); });
  }
  // The move that starts a drag also falls through to here, so OnBeginDrag is followed at once by
  // an OnDrag.
  if (auto h = FindHandler<DragHandler>(data_.pointerDrag.Get());
      h.handler && h.object == data_.pointerDrag.Get())
    Deliver([&] { h.handler->OnDrag(data_); });
}

void EventSystem::Up(Vector2 p) {
  if (!pressed_) return;
  // A release at a new place is first handled as a move, so the last stretch can still start or
  // advance a drag. This has to precede clearing pressed_, which Move() checks.
  if (p != data_.position) Move(p);
  pressed_ = false;
  data_.position = p;
  // Found before OnPointerUp runs, so the click is judged by what lay under the pointer at
  // release.
  auto hits = Raycast(p);
  SceneObject* hit = hits.empty() ? nullptr : hits.front().object;
  if (auto h = FindHandler<PointerUpHandler>(data_.pointerPress.Get());
      h.handler && h.object == data_.pointerPress.Get())
    Deliver([&] { h.handler->OnPointerUp(data_); });
  SceneObject* click = clickTarget_.Get();
  // The release must lead to the same click object as the press: moving from a button onto its own
  // label still clicks, sliding off it does not.
  if (click != nullptr && FindHandler<PointerClickHandler>(hit).object == click)
    if (auto h = FindHandler<PointerClickHandler>(click); h.handler)
      Deliver([&] { h.handler->OnPointerClick(data_); });
  // Comes after up and click, and before the flag is cleared, so OnEndDrag still sees dragging as
  // true.
  if (data_.dragging) {
    if (auto h = FindHandler<EndDragHandler>(data_.pointerDrag.Get());
        h.handler && h.object == data_.pointerDrag.Get())
      Deliver([&] { h.handler->OnEndDrag(data_); });
  }
  data_.dragging = false;
  clickTarget_ = nullptr;
  dragCandidate_ = nullptr;
}

void EventSystem::Scroll(Vector2 p, Vector2 delta) {
  auto hits = Raycast(p);
  // A local record, so scrolling during a press does not disturb data_.
  PointerEventData e;
  e.position = p;
  e.scrollDelta = delta;
  e.hit = Handle<SceneObject>(hits.empty() ? nullptr : hits.front().object);
  if (auto h = FindHandler<ScrollHandler>(e.hit.Get()); h.handler)
    Deliver([&] { h.handler->OnScroll(e); });
}

}  // namespace engine
