// The desktop notification schedule, persisted as one JSON document so that a plan made before
// the app closes is still there at the next start, and the presenters that show what is due.
#include "platform/notifications.h"

#include "platform/clock.h"
#include "platform/engine/log.h"

#include <systemd/sd-bus.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <deque>

namespace platform {
namespace {

using nlohmann::json;

// Fire times may be of any kind, so every comparison in this file goes through this conversion
// first; comparing the raw values could order a local time and a UTC time wrongly.
base::DateTime AsUtc(const base::DateTime& t) {
  return t.ToUniversalTime();
}

// The importance is stored as its enum position, so reordering NotificationImportance would change
// the meaning of files already written. Load's fallback of 2 is Default under the present order.
json ToJson(const NotificationChannel& c) {
  return {{"id", c.id},
          {"name", c.name},
          {"description", c.description},
          {"importance", static_cast<int>(c.importance)}};
}

json ToJson(const LocalNotification& n) {
  json j = {{"id", n.id},
            {"channelId", n.channelId},
            {"title", n.title},
            {"body", n.body},
            {"fireTime", n.fireTime.ToIsoString()},
            {"smallIcon", n.smallIcon},
            {"color", {n.color.r, n.color.g, n.color.b, n.color.a}}};
  // The key is written only when there is an interval; its absence is what reads back as a
  // one-shot notification.
  if (n.repeatInterval) j["repeatSeconds"] = n.repeatInterval->TotalSeconds();
  return j;
}

// Only the id and the fire time are required. A missing one, an unparsable time or a value of the
// wrong type throws, and the exception ends in Load, which then drops the whole schedule rather
// than a single entry.
LocalNotification NotificationFrom(const json& j) {
  LocalNotification n;
  n.id = j.at("id").get<int>();
  n.channelId = j.value("channelId", "");
  n.title = j.value("title", "");
  n.body = j.value("body", "");
  auto fire = base::DateTime::ParseIso(j.at("fireTime").get<std::string>());
  if (!fire) throw std::runtime_error("bad fire time");
  n.fireTime = *fire;
  n.smallIcon = j.value("smallIcon", "");
  // Anything but a four-element array leaves the default, opaque white.
  if (auto c = j.find("color"); c != j.end() && c->is_array() && c->size() == 4)
    n.color = {(*c)[0].get<uint8_t>(), (*c)[1].get<uint8_t>(), (*c)[2].get<uint8_t>(),
               (*c)[3].get<uint8_t>()};
  if (auto r = j.find("repeatSeconds"); r != j.end() && r->get<double>() > 0)
    n.repeatInterval = base::TimeSpan::FromSeconds(r->get<double>());
  return n;
}

// The sort is stable, so notifications with the same instant keep their relative order. TakeDue
// relies on this order to return the due ones by fire time.
void SortByFireTime(std::vector<LocalNotification>& list) {
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return AsUtc(a.fireTime) < AsUtc(b.fireTime);
  });
}

}  // namespace

std::shared_ptr<Notifications> Notifications::MakeDefault() {
  return std::make_shared<DesktopNotifications>(ServiceSlot<Files>::Shared());
}

DesktopNotifications::DesktopNotifications(std::shared_ptr<Files> files)
    : files_(std::move(files)) {
  Load();
}

void DesktopNotifications::Load() {
  try {
    if (!files_->DataExists(kFileName)) return;
    json doc = json::parse(files_->ReadData(kFileName));
    for (const auto& c : doc.value("channels", json::array()))
      channels_.push_back({c.value("id", ""), c.value("name", ""), c.value("description", ""),
                           static_cast<NotificationImportance>(c.value("importance", 2))});
    for (const auto& n : doc.value("scheduled", json::array()))
      scheduled_.push_back(NotificationFrom(n));
    // Ids continue above the highest one loaded, so a new notification cannot share an id with a
    // stored one: with 3 and 7 in the file the next is 8.
    for (const auto& n : scheduled_) nextId_ = std::max(nextId_, n.id + 1);
    SortByFireTime(scheduled_);
  } catch (const std::exception& e) {
    engine::Log::Warning("Notification schedule unreadable, starting empty: {}", e.what());
    // The failure may come halfway through, after channels or some notifications were added, so
    // both lists are emptied. The file itself stays as it is until the next Persist.
    channels_.clear();
    scheduled_.clear();
  }
}

// Batches nest, and only the call that brings the depth to 0 writes. BeginChanges, CancelAll, two
// Schedule calls and EndChanges give one write instead of three. A surplus EndChanges leaves the
// depth at 0, and a batch without changes writes nothing.
void DesktopNotifications::EndChanges() {
  if (batchDepth_ > 0) --batchDepth_;
  if (batchDepth_ == 0 && dirty_) Persist();
}

void DesktopNotifications::Persist() {
  if (batchDepth_ > 0) {
    dirty_ = true;
    return;
  }
  dirty_ = false;
  json doc = {{"channels", json::array()}, {"scheduled", json::array()}};
  for (const auto& c : channels_) doc["channels"].push_back(ToJson(c));
  for (const auto& n : scheduled_) doc["scheduled"].push_back(ToJson(n));
  try {
    // With the replace handler, invalid UTF-8 in a title or body becomes a replacement character;
    // the default handler would throw and the whole schedule would go unsaved.
    files_->WriteData(kFileName, doc.dump(1, '\t', false, json::error_handler_t::replace));
  } catch (const std::exception& e) {
    engine::Log::Warning("Notification schedule not saved: {}", e.what());
  }
}

// A channel with a known id is overwritten in place, so registering the same channels at every
// start does not pile up duplicates.
void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
  auto same = std::find_if(channels_.begin(), channels_.end(),
                           [&](const auto& c) { return c.id == channel.id; });
  if (same != channels_.end())
    *same = channel;
  else
    channels_.push_back(channel);
  Persist();
}

int DesktopNotifications::Schedule(const LocalNotification& notification) {
  LocalNotification n = notification;
  // Any id the caller set is overwritten. The local copy also keeps the id at hand for the return,
  // since sorting may move the stored element.
  n.id = nextId_++;
  scheduled_.push_back(n);
  SortByFireTime(scheduled_);
  Persist();
  return n.id;
}

void DesktopNotifications::CancelAll() {
  scheduled_.clear();
  Persist();
}

std::vector<LocalNotification> DesktopNotifications::Scheduled() const {
  return scheduled_;
}

std::vector<LocalNotification> DesktopNotifications::TakeDue(base::DateTime utcNow) {
  const base::DateTime now = AsUtc(utcNow);
  std::vector<LocalNotification> due;
  std::vector<LocalNotification> keep;
  for (auto& n : scheduled_) {
    // A notification whose time equals now is already due.
    if (AsUtc(n.fireTime) > now) {
      keep.push_back(n);
      continue;
    }
    due.push_back(n);
    if (n.repeatInterval && n.repeatInterval->Ticks() > 0) {
      // Skip the repeats missed while the app was closed: one reminder, not a burst.
      int64_t step = n.repeatInterval->Ticks();
      // Whole steps elapsed, plus one, so the next time is strictly after now. Fire time 10:00
      // with a one-hour step: at 12:30 this is 2 + 1 = 3, giving 13:00; at exactly 12:00 it is
      // also 3, again 13:00. Counting from the old fire time keeps the repeats on their original
      // rhythm.
      int64_t behind = (now - AsUtc(n.fireTime)).Ticks() / step + 1;
      LocalNotification next = n;
      next.fireTime = n.fireTime.AddTicks(behind * step);
      keep.push_back(next);
    }
  }
  // Poll comes here every frame while something is scheduled, so the file is written only when
  // something was due.
  if (!due.empty()) {
    scheduled_ = std::move(keep);
    SortByFireTime(scheduled_);
    Persist();
  }
  return due;
}

void DesktopNotifications::Poll() {
  if (!scheduled_.empty()) {
    // By the time Show runs, the notification has left the schedule or moved to its next time, so
    // one that cannot be shown is not offered again on the next frame.
    for (const LocalNotification& n : TakeDue(Clock::Instance().UtcNow()))
      if (presenter_) presenter_->Show(n);
  }
  // Runs even when nothing is due, because answers to earlier calls may still be arriving.
  if (presenter_) presenter_->Poll();
}

void LogNotificationPresenter::Show(const LocalNotification& n) {
  engine::Log::Info("Notification: {} | {}", n.title, n.body);
}

// ---- the desktop's notification service over D-Bus ----

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr uint8_t kUrgencyNormal = 1;

}  // namespace

// The connection and its conversation with the server. Capabilities go from NotAsked to Asked to
// Known, and Close sets them back so that a new connection asks again. The reply callbacks receive
// this object as a raw pointer and run inside sd_bus_process, so it must outlive the bus; the
// destructor closes the bus for that reason.
struct BusNotificationPresenter::Impl {
  enum class Capabilities { NotAsked, Asked, Known };

  Options options;
  sd_bus* bus = nullptr;
  Capabilities capabilities = Capabilities::NotAsked;
  bool markup = false;
  std::deque<LocalNotification> waiting;  // until the capabilities are known
  int outstanding = 0;
  bool warned = false;

  ~Impl() { Close(); }

  void Close() {
    if (bus != nullptr) {
      // What was sent last (a notification shown just before quitting) still goes out, but a
      // stuck bus holds the exit for a second at most. Unanswered calls are dropped with the
      // bus; their callbacks never run.
      uint64_t queued = 0;
      // Ten rounds of at most 100,000 microseconds each make up the one-second limit.
      for (int i = 0; i < 10 && sd_bus_get_n_queued_write(bus, &queued) >= 0 && queued > 0; ++i) {
        if (sd_bus_process(bus, nullptr) < 0) break;
        sd_bus_wait(bus, 100'000);
      }
      sd_bus_close_unref(bus);
    }
    bus = nullptr;
    outstanding = 0;
    capabilities = Capabilities::NotAsked;
  }

  void Warn(const std::string& what) {
    if (warned) return;
    warned = true;
    engine::Log::Warning("Desktop notifications: {}", what);
  }

  bool Open() {
    if (bus != nullptr) return true;
    int r;
    if (options.busAddress.empty()) {
      r = sd_bus_open_user(&bus);
    } else {
      r = sd_bus_new(&bus);
      if (r >= 0) r = sd_bus_set_address(bus, options.busAddress.c_str());
      // Makes sd-bus perform the login handshake that a message bus expects; without it the
      // connection would be treated as a direct link to a peer.
      if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
      if (r >= 0) r = sd_bus_start(bus);
    }
    if (r < 0) {
      // A step after sd_bus_new may have failed, leaving an object to release. Resetting the
      // pointer lets the next Show try again from the start.
      if (bus != nullptr) sd_bus_unref(bus);
      bus = nullptr;
      Warn(std::string("no session bus (") + std::strerror(-r) + ")");
      return false;
    }
    return true;
  }

  uint64_t TimeoutUsec() const {
    // Seconds to microseconds: 5 becomes 5,000,000. The lower bound of one millisecond keeps the
    // result above 0, which sd-bus would take as a request for its own default timeout.
    return static_cast<uint64_t>(std::max(0.001, options.replySeconds) * 1e6);
  }

  void AskCapabilities() {
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_method_call(bus, &m, kService, kPath, kInterface, "GetCapabilities");
    // No slot is kept, so the pending call belongs to the bus and goes away with it. A timeout
    // also reaches the callback, as an error reply.
    if (r >= 0) r = sd_bus_call_async(bus, nullptr, m, &Impl::OnCapabilities, this, TimeoutUsec());
    sd_bus_message_unref(m);
    if (r < 0) {
      capabilities = Capabilities::Known;  // send plain text; Notify will report the trouble
      return;
    }
    ++outstanding;
    capabilities = Capabilities::Asked;
  }

  static int OnCapabilities(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    auto* self = static_cast<Impl*>(userdata);
    --self->outstanding;
    self->capabilities = Capabilities::Known;
    // An error reply leaves this false, so bodies then go out unescaped.
    self->markup = false;
    if (!sd_bus_message_is_method_error(reply, nullptr)) {
      char** list = nullptr;
      if (sd_bus_message_read_strv(reply, &list) >= 0 && list != nullptr) {
        for (char** c = list; *c != nullptr; ++c) {
          if (std::strcmp(*c, "body-markup") == 0) self->markup = true;
          // The caller owns both the strings and the array holding them, so each is freed
          // separately.
          std::free(*c);
        }
        std::free(list);
      }
    }
    // Must follow the changes above: Send reads markup to decide whether to escape the bodies that
    // were held back.
    self->SendWaiting();
    return 0;
  }

  void SendWaiting() {
    while (!waiting.empty() && bus != nullptr) {
      LocalNotification n = std::move(waiting.front());
      waiting.pop_front();
      Send(n);
    }
  }

  void Send(const LocalNotification& n) {
    std::string body = markup ? EscapeMarkup(n.body) : n.body;
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_method_call(bus, &m, kService, kPath, kInterface, "Notify");
    // The arguments must be appended in the order of the Notify signature. The 0 means that no
    // earlier notification is replaced; after the texts come an empty action list, one hint with
    // the urgency as a byte, and -1, which leaves the display time to the server.
    if (r >= 0)
      r = sd_bus_message_append(m, "susss", options.appName.c_str(), 0u, options.appIcon.c_str(),
                                n.title.c_str(), body.c_str());
    if (r >= 0) r = sd_bus_message_append(m, "as", 0);
    if (r >= 0) r = sd_bus_message_append(m, "a{sv}", 1, "urgency", "y", kUrgencyNormal);
    if (r >= 0) r = sd_bus_message_append(m, "i", -1);
    if (r >= 0) r = sd_bus_call_async(bus, nullptr, m, &Impl::OnNotified, this, TimeoutUsec());
    sd_bus_message_unref(m);
    if (r < 0) {
      Warn(std::string("notification not sent (") + std::strerror(-r) + ")");
      return;
    }
    ++outstanding;
  }

  static int OnNotified(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    auto* self = static_cast<Impl*>(userdata);
    --self->outstanding;
    if (sd_bus_message_is_method_error(reply, nullptr)) {
      const sd_bus_error* e = sd_bus_message_get_error(reply);
      self->Warn(std::string("notification not shown: ") + (e && e->name ? e->name : "error") +
                 (e && e->message ? std::string(": ") + e->message : std::string()));
    } else {
      // A success re-arms the warning, so a later failure is logged again.
      self->warned = false;
    }
    return 0;
  }
};

BusNotificationPresenter::BusNotificationPresenter(Options options)
    : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

BusNotificationPresenter::~BusNotificationPresenter() = default;

int BusNotificationPresenter::Outstanding() const {
  return impl_->outstanding;
}

void BusNotificationPresenter::Show(const LocalNotification& notification) {
  if (!impl_->Open()) return;
  if (impl_->capabilities == Impl::Capabilities::NotAsked) impl_->AskCapabilities();
  // Tested afresh rather than as an else branch: AskCapabilities goes straight to Known when its
  // call cannot be sent, and the notification must then go out now, as no reply would ever release
  // it from the queue.
  if (impl_->capabilities == Impl::Capabilities::Known)
    impl_->Send(notification);
  else
    impl_->waiting.push_back(notification);
}

void BusNotificationPresenter::Poll() {
  if (impl_->bus == nullptr) return;
  // Only what has arrived; a bounded number of steps so a chatty bus cannot hold the frame.
  for (int i = 0; i < 256; ++i) {
    int r = sd_bus_process(impl_->bus, nullptr);
    if (r == 0) break;
    if (r < 0) {
      impl_->Warn(std::string("session bus lost (") + std::strerror(-r) + ")");
      // Close does not touch the queue, so it is emptied here; otherwise old notifications would
      // appear after a later Show reconnects.
      impl_->waiting.clear();
      impl_->Close();
      break;
    }
  }
}

// One pass over the input, so the ampersands of the entities it writes are not escaped again.
// Multi-byte UTF-8 characters pass through unchanged, since none of their bytes equals one of the
// three signs.
std::string BusNotificationPresenter::EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace platform
