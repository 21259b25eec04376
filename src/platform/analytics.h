// The analytics SDK: initialise, then design events (a name, optionally with a value). Events
// carry their parameters only to the social network's app events (social.h); the analytics
// service itself takes names and values. The desktop stand-in journals every call
// (sdk_journal.h); the recording double keeps them for tests. Calls return at once: the SDK
// queues and sends on its own.
#pragma once

#include "platform/sdk_journal.h"
#include "platform/service_slot.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// A parameter value of an analytics or app event.
using EventValue = std::variant<std::string, int64_t, double, bool>;
using EventParameters = std::map<std::string, EventValue>;

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  virtual void LogDesignEvent(std::string_view name) = 0;
  virtual void LogDesignEvent(std::string_view name, float value) = 0;

  static AnalyticsSdk& Instance() { return ServiceSlot<AnalyticsSdk>::Get(); }
  // A DesktopAnalytics journaling into Files::Instance()'s data directory.
  static std::shared_ptr<AnalyticsSdk> MakeDefault();
};

class DesktopAnalytics : public AnalyticsSdk {
 public:
  explicit DesktopAnalytics(std::shared_ptr<SdkJournal> journal) : journal_(std::move(journal)) {}
  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  void LogDesignEvent(std::string_view name) override;
  void LogDesignEvent(std::string_view name, float value) override;

 private:
  std::shared_ptr<SdkJournal> journal_;
  bool initialized_ = false;
};

class RecordingAnalytics : public AnalyticsSdk {
 public:
  struct Event {
    std::string name;
    std::optional<float> value;
    bool operator==(const Event&) const = default;
  };
  void Initialize() override { ++initializeCount; }
  bool IsInitialized() const override { return initializeCount > 0; }
  void LogDesignEvent(std::string_view name) override { events.push_back({std::string(name), {}}); }
  void LogDesignEvent(std::string_view name, float value) override {
    events.push_back({std::string(name), value});
  }

  int initializeCount = 0;
  std::vector<Event> events;
};

// JSON form of event parameters for journals: {"key": value, ...}.
nlohmann::json ToJson(const EventParameters& parameters);

}  // namespace platform
