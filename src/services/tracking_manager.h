// The one funnel for analytics events. Every part of the game reports what the player did
// through LogAppEvent: the manager adds the player's A/B test panel as the "panel" parameter,
// shortens the name for the analytics service (trim16) and forwards the event to the social
// network's app events and to the analytics service, as the channel's bits allow. It also starts
// those services and the install-attribution service, and reconnects them when the app resumes.
//
// Invariant: reporting never interrupts the caller. Whatever the SDKs throw is caught and logged
// here; LogAppEvent never throws.
//
// Single instance: the component publishes itself as Instance() and as the economy's tracking
// port when it is created (constructed), and withdraws both when it goes away. Main thread only.
#pragma once

#include "economy/tracking_port.h"
#include "platform/engine/component.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class TrackingManager : public engine::Component {
 public:
  TrackingManager();
  ~TrackingManager() override;

  static TrackingManager* Instance() { return _instance; }

  // Reports one event (see the file comment). [value] is the optional float value; [parameters]
  // go to the social network's app events only. Never throws.
  static void LogAppEvent(std::string_view eventName, std::optional<float> value = std::nullopt,
                          const TrackingParameters& parameters = {},
                          TrackingChannel tc = TrackingChannel::Default);

  // The name as the analytics service takes it, at most 16 characters: unchanged when short
  // enough; else the last piece between "-" (empty pieces dropped), cut to its last 16
  // characters; with no "-" the last 16 characters of the whole name. Characters are bytes:
  // the game's event names are ASCII.
  static std::string trim16(std::string_view eventName);

  // Each value replaced by its text form ("True"/"False" for booleans, invariant numbers).
  static std::map<std::string, std::string> ConvertToDicoStringString(
      const TrackingParameters& dico);

  // Starts the analytics, social and attribution services, then reports the A/B panel. Runs
  // before the first frame; tests may call it directly.
  void Initialize();
  bool IsTrackingInitialized() const { return _initialized; }

  // Where the "panel" parameter comes from: the save's ABTestPanel when the game manager exists
  // and has a save, nothing otherwise. Replaceable so tools and tests can run without a manager;
  // null restores that source.
  using PanelSource = std::function<std::optional<std::string>()>;
  static void SetPanelSource(PanelSource source);
  // Sees the name of every event reported, before the SDKs and whether or not a tracking
  // component exists (the simulator counts them); empty: nobody. Must not throw.
  using EventObserver = std::function<void(std::string_view eventName)>;
  static void SetEventObserver(EventObserver observer);
  // The game manager's TrackPanel, run once tracking has started (by default the running
  // manager's; empty: nothing).
  std::function<void()> TrackPanel;
  // The install-attribution key (a secret setting, by default the manager's; never logged).
  // Read at every connect.
  std::function<std::string()> AttributionKey;

  // A single-instance service: copies of a scene template never duplicate it.
  std::shared_ptr<engine::Component> Clone() const override { return nullptr; }

  // On resume (not on pause), once started: the app-open event and the attribution connect
  // again. Public so the app shell can forward the platform's pause events without a world.
  void OnApplicationPause(bool paused) override;

 protected:
  void Start() override { Initialize(); }

 private:
  // The economy's view of this manager: forwards to the static LogAppEvent.
  class Port : public TrackingPort {
   public:
    void LogAppEvent(std::string_view eventName, std::optional<float> value,
                     const TrackingParameters& parameters, TrackingChannel channel) override {
      TrackingManager::LogAppEvent(eventName, value, parameters, channel);
    }
  };

  // Steps shared by start-up and resume: the social app-open event and the attribution connect.
  void ConnectServices();

  static inline TrackingManager* _instance = nullptr;
  bool _initialized = false;
  Port port_;
};
