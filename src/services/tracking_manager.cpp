/*
 * Forwards named events to the social and analytics SDKs and keeps their exceptions away from the
 * caller. LogAppEvent is static and its two hooks live in function-local statics, so events can be
 * observed and sent to the social SDK without a component; the analytics part needs a live
 * instance. Start runs Initialize, which starts the services and sets _initialized, and from then
 * on a resume repeats ConnectServices.
 */
#include "services/tracking_manager.h"

#include "platform/analytics.h"
#include "platform/attribution.h"
#include "platform/engine/log.h"
#include "platform/social.h"
#include "services/economy_link.h"

#include <exception>
#include <variant>

namespace {

// Built on first use, so a call made during static initialisation already finds the default source
// in place.
TrackingManager::PanelSource& PanelSourceSlot() {
  static TrackingManager::PanelSource source = &EconomyLink::SavePanel;
  return source;
}

TrackingManager::EventObserver& EventObserverSlot() {
  static TrackingManager::EventObserver observer;
  return observer;
}

// The visitor needs an overload for each alternative of EventValue, or the visit does not compile.
// 1.5 becomes "1.5" and true becomes "True".
std::string ValueText(const platform::EventValue& value) {
  struct Visitor {
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return fmt::format("{}", d); }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace

TrackingManager::TrackingManager()
    : TrackPanel(&EconomyLink::TrackPanel), AttributionKey(&EconomyLink::AttributionAPIKey) {
  _instance = this;
  TrackingPort::SetInstance(&port_);
}

TrackingManager::~TrackingManager() {
  TrackingPort::Clear(&port_);
  if (_instance == this) _instance = nullptr;
}

void TrackingManager::SetPanelSource(PanelSource source) {
  PanelSourceSlot() = source ? std::move(source) : PanelSource(&EconomyLink::SavePanel);
}

void TrackingManager::SetEventObserver(EventObserver observer) {
  EventObserverSlot() = std::move(observer);
}

// "tutorial-step-completed" has 23 characters and becomes "completed"; a 20-character name without
// a dash loses its first 4.
std::string TrackingManager::trim16(std::string_view eventName) {
  constexpr size_t kMax = 16;
  if (eventName.size() <= kMax) return std::string(eventName);
  std::string_view last;
  size_t pieces = 0;
  size_t start = 0;
  while (start <= eventName.size()) {
    size_t dash = eventName.find('-', start);
    if (dash == std::string_view::npos) dash = eventName.size();
    if (dash > start) {
      last = eventName.substr(start, dash - start);
      ++pieces;
    }
    start = dash + 1;
  }
  // With one piece or none, the whole name is cut, dashes at its ends included; otherwise only the
  // last piece is used.
  std::string_view source = pieces <= 1 ? eventName : last;
  if (source.size() > kMax) source = source.substr(source.size() - kMax);
  return std::string(source);
}

std::map<std::string, std::string> TrackingManager::ConvertToDicoStringString(
    const TrackingParameters& dico) {
  std::map<std::string, std::string> texts;
  for (const auto& [key, value] : dico) texts[key] = ValueText(value);
  return texts;
}

void TrackingManager::LogAppEvent(std::string_view eventName, std::optional<float> value,
                                  const TrackingParameters& parameters, TrackingChannel tc) {
  try {
    if (const auto& observer = EventObserverSlot()) observer(eventName);
    TrackingParameters withPanel = parameters;
    if (const auto& source = PanelSourceSlot()) {
      // Written into the copy, so the caller's map stays unchanged and a "panel" entry of its own
      // is overwritten.
      if (std::optional<std::string> panel = source()) withPanel["panel"] = *panel;
    }
    const std::string shortName = trim16(eventName);

    const bool facebook = HasChannel(tc, TrackingChannel::Facebook);
    platform::SocialSdk& social = platform::SocialSdk::Instance();
    if (facebook && social.IsInitialized()) social.LogAppEvent(eventName, value, withPanel);

    // The Facebook bit gates both services: without it neither gets the event. Analytics receives
    // the short name and the value, but no parameters.
    if (_instance == nullptr || !facebook) return;
    try {
      platform::AnalyticsSdk& analytics = platform::AnalyticsSdk::Instance();
      if (value)
        analytics.LogDesignEvent(shortName, *value);
      else
        analytics.LogDesignEvent(shortName);
    } catch (const std::exception& e) {
      engine::Log::Warning(e.what());
    }
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  } catch (...) {
    engine::Log::Exception("Unknown error while logging the event " + std::string(eventName));
  }
}

// Each service is started under its own try, so one that throws does not keep the next from
// starting. _initialized is set even then, which lets a resume try the social and attribution
// services again.
void TrackingManager::Initialize() {
  try {
    engine::Log::Info("Initializing the analytics service manually");
    platform::AnalyticsSdk::Instance().Initialize();
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
  ConnectServices();
  _initialized = true;
  if (TrackPanel) TrackPanel();
}

void TrackingManager::ConnectServices() {
  try {
    platform::SocialSdk& social = platform::SocialSdk::Instance();
    if (social.IsInitialized()) {
      social.ActivateApp();
    } else {
      // The callback has its own try because it may run after this method has returned, when the
      // outer one no longer covers it.
      social.Initialize([] {
        try {
          platform::SocialSdk::Instance().ActivateApp();
        } catch (const std::exception& e) {
          engine::Log::Exception(e);
        }
      });
    }
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
  try {
    platform::AttributionSdk::Instance().Connect(AttributionKey ? AttributionKey() : std::string());
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

void TrackingManager::OnApplicationPause(bool paused) {
  if (!paused && _initialized) ConnectServices();
}
