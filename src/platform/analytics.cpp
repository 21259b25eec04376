// The desktop analytics stand-in: every call becomes a journal line.
#include "platform/analytics.h"

namespace platform {

nlohmann::json ToJson(const EventParameters& parameters) {
  // Starting from an empty object makes empty parameters come out as {} and not as null.
  nlohmann::json out = nlohmann::json::object();
  // The visitor stores whichever alternative is held, so an int64_t stays a JSON integer and a
  // bool stays true or false.
  for (const auto& [key, value] : parameters)
    std::visit([&, &k = key](const auto& v) { out[k] = v; }, value);
  return out;
}

std::shared_ptr<AnalyticsSdk> AnalyticsSdk::MakeDefault() {
  return std::make_shared<DesktopAnalytics>(
      std::make_shared<SdkJournal>(ServiceSlot<Files>::Shared()));
}

void DesktopAnalytics::Initialize() {
  initialized_ = true;
  journal_->Append("analytics", "Initialize");
}

void DesktopAnalytics::LogDesignEvent(std::string_view name) {
  journal_->Append("analytics", "LogDesignEvent", {{"name", name}});
}

void DesktopAnalytics::LogDesignEvent(std::string_view name, float value) {
  // JSON numbers are doubles, so a float such as 0.1f is journaled with its widened digits, about
  // 0.100000001.
  journal_->Append("analytics", "LogDesignEvent", {{"name", name}, {"value", value}});
}

}  // namespace platform
