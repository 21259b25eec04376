// The install-attribution SDK: connected once at start and again on resume with the service's
// key. The key is a secret setting handed in by the caller; no implementation stores it where
// it could be logged, and the desktop journal records only whether one was given.
#pragma once

#include "platform/sdk_journal.h"
#include "platform/service_slot.h"

#include <memory>
#include <string_view>

namespace platform {

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  // Returns at once; the SDK connects in the background.
  virtual void Connect(std::string_view key) = 0;
  virtual int ConnectCount() const = 0;

  static AttributionSdk& Instance() { return ServiceSlot<AttributionSdk>::Get(); }
  static std::shared_ptr<AttributionSdk> MakeDefault();
};

class DesktopAttribution : public AttributionSdk {
 public:
  explicit DesktopAttribution(std::shared_ptr<SdkJournal> journal) : journal_(std::move(journal)) {}
  void Connect(std::string_view key) override;
  int ConnectCount() const override { return connects_; }

 private:
  std::shared_ptr<SdkJournal> journal_;
  int connects_ = 0;
};

class RecordingAttribution : public AttributionSdk {
 public:
  void Connect(std::string_view key) override {
    ++connects;
    lastKeyWasEmpty = key.empty();
  }
  int ConnectCount() const override { return connects; }

  int connects = 0;
  bool lastKeyWasEmpty = true;
};

}  // namespace platform
