#include "economy/away_bonus_offer.h"

#include "economy/binding.h"
#include "script/runtime/bind.h"

#include <memory>

qob::ScriptValue AwayBonusOffer::ToScript() const {
  RegisterEconomyTypes();  // a HUD may fire its slot before any manager was made
  return qob::bind::Marshal<std::shared_ptr<AwayBonusOffer>>::ToScript(
      std::make_shared<AwayBonusOffer>(*this));
}
