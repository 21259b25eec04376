// The phone's local notifications: channels, notifications scheduled for a fire time (title,
// body, small icon, accent colour, optional repeat interval), cancel all. The service fires
// them itself whether or not the game runs; the game only plans them.
//
// The desktop stand-in keeps the schedule in notifications.json in the data directory (replaced
// atomically at every change, read back at construction), so a plan made before quitting
// survives; TakeDue(now) hands over the notifications whose time has come (repeating ones move
// to their next time), and Poll() shows them through the desktop's notifications. The recording
// double keeps every call in memory for tests. All calls are synchronous; nothing here calls back
// into the game.
#pragma once

#include "base/date_time.h"
#include "base/time_span.h"
#include "platform/files.h"
#include "platform/service_slot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class NotificationImportance { None, Low, Default, High };

struct NotificationChannel {
  std::string id;  // "channel_id" in the game
  std::string name;
  std::string description;
  NotificationImportance importance = NotificationImportance::Default;
  bool operator==(const NotificationChannel&) const = default;
};

struct NotificationColor {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const NotificationColor&) const = default;
};

struct LocalNotification {
  int id = 0;  // given by Schedule
  std::string channelId;
  std::string title;
  std::string body;
  base::DateTime fireTime;  // any kind; compared as an instant (unspecified counts as local)
  std::string smallIcon;    // resource name, "icon_small" in the game
  NotificationColor color;
  std::optional<base::TimeSpan> repeatInterval;  // none: fires once
  bool operator==(const LocalNotification&) const = default;
};

class Notifications {
 public:
  virtual ~Notifications() = default;
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  // Schedules [notification] and returns its id (unique among the scheduled ones).
  virtual int Schedule(const LocalNotification& notification) = 0;
  virtual void CancelAll() = 0;
  // The scheduled notifications, by fire time.
  virtual std::vector<LocalNotification> Scheduled() const = 0;
  virtual std::vector<NotificationChannel> Channels() const = 0;

  static Notifications& Instance() { return ServiceSlot<Notifications>::Get(); }
  static std::shared_ptr<Notifications> MakeDefault();  // DesktopNotifications on Files::Instance()
};

class DesktopNotifications : public Notifications {
 public:
  static constexpr std::string_view kFileName = "notifications.json";

  // Loads the schedule kept in [files]' data directory; an unreadable file is logged as a
  // warning and starts an empty schedule.
  explicit DesktopNotifications(std::shared_ptr<Files> files);

  void RegisterChannel(const NotificationChannel& channel) override;
  int Schedule(const LocalNotification& notification) override;
  void CancelAll() override;
  std::vector<LocalNotification> Scheduled() const override;
  std::vector<NotificationChannel> Channels() const override { return channels_; }

  // The notifications due at [utcNow], in fire order. One-shot ones leave the schedule;
  // repeating ones stay with their fire time moved past [utcNow]. Persists when anything changed.
  std::vector<LocalNotification> TakeDue(base::DateTime utcNow);

  // Shows what is due at Clock::Instance()'s time by running `presenter -- title body` for each
  // (detached, no shell; "--" keeps a title starting with "-" from reading as an option). Main
  // thread, once per frame; does nothing when the presenter is empty.
  void Poll();
  // The program Poll runs; "notify-send" by default.
  void SetPresenter(std::string program) { presenter_ = std::move(program); }

 private:
  void Persist() const;
  void Load();

  std::shared_ptr<Files> files_;
  std::vector<NotificationChannel> channels_;
  std::vector<LocalNotification> scheduled_;
  int nextId_ = 1;
  std::string presenter_ = "notify-send";
};

class RecordingNotifications : public Notifications {
 public:
  void RegisterChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
  int Schedule(const LocalNotification& notification) override {
    scheduled.push_back(notification);
    scheduled.back().id = nextId++;
    return scheduled.back().id;
  }
  void CancelAll() override {
    scheduled.clear();
    ++cancelAllCount;
  }
  std::vector<LocalNotification> Scheduled() const override { return scheduled; }
  std::vector<NotificationChannel> Channels() const override { return channels; }

  std::vector<NotificationChannel> channels;
  std::vector<LocalNotification> scheduled;  // in scheduling order
  int cancelAllCount = 0;
  int nextId = 1;
};

}  // namespace platform
