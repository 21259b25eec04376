// The desktop notification schedule, persisted as one JSON document so that a plan made before
// the app closes is still there at the next start.
#include "platform/notifications.h"

#include "platform/clock.h"
#include "platform/engine/log.h"
#include "platform/process.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform {
namespace {

using nlohmann::json;

base::DateTime AsUtc(const base::DateTime& t) {
  return t.ToUniversalTime();
}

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
  if (n.repeatInterval) j["repeatSeconds"] = n.repeatInterval->TotalSeconds();
  return j;
}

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
  if (auto c = j.find("color"); c != j.end() && c->is_array() && c->size() == 4)
    n.color = {(*c)[0].get<uint8_t>(), (*c)[1].get<uint8_t>(), (*c)[2].get<uint8_t>(),
               (*c)[3].get<uint8_t>()};
  if (auto r = j.find("repeatSeconds"); r != j.end() && r->get<double>() > 0)
    n.repeatInterval = base::TimeSpan::FromSeconds(r->get<double>());
  return n;
}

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
    for (const auto& n : scheduled_) nextId_ = std::max(nextId_, n.id + 1);
    SortByFireTime(scheduled_);
  } catch (const std::exception& e) {
    engine::Log::Warning("Notification schedule unreadable, starting empty: {}", e.what());
    channels_.clear();
    scheduled_.clear();
  }
}

void DesktopNotifications::Persist() const {
  json doc = {{"channels", json::array()}, {"scheduled", json::array()}};
  for (const auto& c : channels_) doc["channels"].push_back(ToJson(c));
  for (const auto& n : scheduled_) doc["scheduled"].push_back(ToJson(n));
  try {
    files_->WriteData(kFileName, doc.dump(1, '\t', false, json::error_handler_t::replace));
  } catch (const std::exception& e) {
    engine::Log::Warning("Notification schedule not saved: {}", e.what());
  }
}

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
    if (AsUtc(n.fireTime) > now) {
      keep.push_back(n);
      continue;
    }
    due.push_back(n);
    if (n.repeatInterval && n.repeatInterval->Ticks() > 0) {
      // Skip the repeats missed while the app was closed: one reminder, not a burst.
      int64_t step = n.repeatInterval->Ticks();
      int64_t behind = (now - AsUtc(n.fireTime)).Ticks() / step + 1;
      LocalNotification next = n;
      next.fireTime = n.fireTime.AddTicks(behind * step);
      keep.push_back(next);
    }
  }
  if (!due.empty()) {
    scheduled_ = std::move(keep);
    SortByFireTime(scheduled_);
    Persist();
  }
  return due;
}

void DesktopNotifications::Poll() {
  if (presenter_.empty() || scheduled_.empty()) return;
  for (const LocalNotification& n : TakeDue(Clock::Instance().UtcNow()))
    SpawnDetached({presenter_, "--", n.title, n.body});
}

}  // namespace platform
