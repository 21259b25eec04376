// The phone's local notifications: channels, notifications scheduled for a fire time (title,
// body, small icon, accent colour, optional repeat interval), cancel all. The service fires
// them itself whether or not the game runs; the game only plans them.
//
// The desktop stand-in keeps the schedule in notifications.json in the data directory (replaced
// atomically, once per change or once per batch of changes between BeginChanges and
// EndChanges, read back at construction); TakeDue(now) hands over the notifications whose time
// has come (repeating ones move to their next time), and Poll() hands them to a presenter. A
// desktop cannot fire anything while the game is closed, so only what comes due while it runs
// is shown. Presenters: the desktop's notification service on the session D-Bus
// (BusNotificationPresenter), or log lines (LogNotificationPresenter, the default, for tests
// and headless runs). The recording double keeps every call in memory for tests. Nothing here
// calls back into the game.
#pragma once

#include "base/date_time.h"
#include "base/time_span.h"
#include "platform/files.h"
#include "platform/service_slot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

  // Changes between BeginChanges and the matching EndChanges may be stored once at the end.
  virtual void BeginChanges() {}
  virtual void EndChanges() {}
  // Shows what has come due (desktop stand-ins); main thread, once per frame.
  virtual void Poll() {}

  static Notifications& Instance() { return ServiceSlot<Notifications>::Get(); }
  // DesktopNotifications on Files::Instance() with log lines as presenter.
  static std::shared_ptr<Notifications> MakeDefault();
};

// Shows a notification on the desktop at once. Show never blocks; Poll moves outstanding work
// on (main thread, once per frame).
class NotificationPresenter {
 public:
  virtual ~NotificationPresenter() = default;
  virtual void Show(const LocalNotification& notification) = 0;
  virtual void Poll() {}
};

// Writes "Notification: {title} | {body}" to the log.
class LogNotificationPresenter : public NotificationPresenter {
 public:
  void Show(const LocalNotification& notification) override;
};

// org.freedesktop.Notifications.Notify on a D-Bus bus (sd-bus). Every call is asynchronous:
// Show queues the message and returns, Poll processes what the bus has without waiting, and the
// answers (or their absence within replySeconds) are read there. The first Show connects and
// asks the server's capabilities; notifications wait for that answer, so a body is escaped
// (&, <, >) exactly when the server lists "body-markup". No bus, no service on it, a refused
// or unanswered call: one warning until a notification goes through again; nothing is retried
// (the schedule is not touched).
class BusNotificationPresenter : public NotificationPresenter {
 public:
  struct Options {
    std::string busAddress;  // empty: the user's session bus
    std::string appName;     // the product name
    std::string appIcon;     // path or icon name of the small icon
    double replySeconds = 5;
  };
  explicit BusNotificationPresenter(Options options);
  ~BusNotificationPresenter() override;
  BusNotificationPresenter(const BusNotificationPresenter&) = delete;
  BusNotificationPresenter& operator=(const BusNotificationPresenter&) = delete;

  void Show(const LocalNotification& notification) override;
  void Poll() override;
  // Calls sent and not answered yet.
  int Outstanding() const;

  // [text] with &, < and > written as entities.
  static std::string EscapeMarkup(std::string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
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

  void BeginChanges() override { ++batchDepth_; }
  void EndChanges() override;

  // Hands what is due at Clock::Instance()'s time to the presenter, then lets it work.
  void Poll() override;
  // Null: nothing is shown (due notifications still leave the schedule).
  void SetPresenter(std::shared_ptr<NotificationPresenter> presenter) {
    presenter_ = std::move(presenter);
  }

 private:
  void Persist();
  void Load();

  std::shared_ptr<Files> files_;
  std::vector<NotificationChannel> channels_;
  std::vector<LocalNotification> scheduled_;
  int nextId_ = 1;
  int batchDepth_ = 0;
  bool dirty_ = false;
  std::shared_ptr<NotificationPresenter> presenter_ = std::make_shared<LogNotificationPresenter>();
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
