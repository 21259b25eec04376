// The analytics funnel as the economy sees it. Every game event goes through
// TrackingPort::LogAppEvent(name, optional value, parameters, channel); the tracking manager
// of the services layer implements the interface and installs itself at creation. With no
// tracker installed (bare tests, tools) events go nowhere. Logging an event never throws into
// the caller and never interrupts it. Main thread only.
#pragma once

#include "economy/port_slot.h"
#include "platform/analytics.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Flag set of analytics channels; every game event uses Default.
enum class TrackingChannel : int32_t {
  None = 0,
  Facebook = 1,            // social app events; this bit also gates the analytics service
  SecondaryAnalytics = 2,  // a further channel; nothing is sent for it
  Default = 3,             // Facebook | SecondaryAnalytics
  Attribution = 4,         // nothing is sent for it
};

constexpr TrackingChannel operator|(TrackingChannel a, TrackingChannel b) {
  return static_cast<TrackingChannel>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr TrackingChannel operator&(TrackingChannel a, TrackingChannel b) {
  return static_cast<TrackingChannel>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr bool HasChannel(TrackingChannel set, TrackingChannel bit) {
  return (static_cast<int32_t>(set) & static_cast<int32_t>(bit)) != 0;
}

// Parameter values are texts, integers or booleans (platform::EventValue also allows doubles).
using TrackingParameters = platform::EventParameters;

class TrackingPort {
 public:
  virtual ~TrackingPort() = default;

  // Reports one event. [value] is the optional float value of the event.
  virtual void LogAppEvent(std::string_view eventName, std::optional<float> value,
                           const TrackingParameters& parameters, TrackingChannel channel) = 0;

  static TrackingPort* Instance() { return PortSlot<TrackingPort>::Get(); }
  static void SetInstance(TrackingPort* tracker) { PortSlot<TrackingPort>::Set(tracker); }
  static void Clear(TrackingPort* tracker) { PortSlot<TrackingPort>::Clear(tracker); }

  // What game code calls: forwards to the installed tracker, nothing when none is installed.
  static void Log(std::string_view eventName, std::optional<float> value = std::nullopt,
                  const TrackingParameters& parameters = {},
                  TrackingChannel channel = TrackingChannel::Default) {
    if (TrackingPort* tracker = Instance())
      tracker->LogAppEvent(eventName, value, parameters, channel);
  }
};
