// The desktop attribution stand-in. The key itself is a secret: the journal only says whether
// the app had one to give.
#include "platform/attribution.h"

namespace platform {

std::shared_ptr<AttributionSdk> AttributionSdk::MakeDefault() {
  return std::make_shared<DesktopAttribution>(
      std::make_shared<SdkJournal>(ServiceSlot<Files>::Shared()));
}

void DesktopAttribution::Connect(std::string_view key) {
  ++connects_;
  journal_->Append("attribution", "Connect", {{"keyGiven", !key.empty()}});
}

}  // namespace platform
