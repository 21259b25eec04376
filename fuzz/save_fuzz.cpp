// The save reader, fed any bytes a damaged or edited save.json might hold. A text it refuses
// throws (the game then keeps the file aside); a text it accepts must hold only values the game
// can run with, and must write back to a text that reads back to the same save.
#include "economy/idle_game_save.h"
#include "economy/json_utils.h"
#include "economy/printer_scene_save.h"
#include "platform/engine/log.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using Save = IdleGameSave<PrinterSceneSave>;

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s\n--- written save ---\n%s\n", what, text.c_str());
  std::abort();
}

bool FiniteNonNegative(double value) {
  return std::isfinite(value) && value >= 0;
}
bool FiniteNonNegative(const HugeNumber& value) {
  return std::isfinite(value.mantis) && value.mantis >= 0;
}

void CheckInvariants(const Save& save, const std::string& text) {
  if (save.Level < 1) Fail("level below 1", text);
  if (!FiniteNonNegative(save.Xp)) Fail("experience not a finite non-negative amount", text);
  if (save.HardCurrencyBalance < 0) Fail("negative diamonds", text);
  if (!FiniteNonNegative(save.MultiplierDuration) || !FiniteNonNegative(save.XPMultiplierDuration))
    Fail("multiplier duration not finite and non-negative", text);
  if (!FiniteNonNegative(save.OpenHours)) Fail("open hours not finite and non-negative", text);
  if (!std::isfinite(save.PrestigeMultiplier) || save.PrestigeMultiplier <= 0)
    Fail("prestige multiplier not finite and positive", text);
  if (save.PrestigeCount < 0) Fail("negative prestige count", text);
}

struct Quiet {
  Quiet() { engine::Log::SetConsoleEnabled(false); }
} quiet;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<Save> save;
  try {
    save = JSONUtils::Parse<Save>(text);
  } catch (const std::exception&) {
    return 0;  // refused: the loader keeps such a file aside
  }
  save->ClampToRanges();  // as the game's loader does with every save it reads
  std::string written = JSONUtils::ToJson(*save);
  CheckInvariants(*save, written);
  std::unique_ptr<Save> again;
  try {
    again = JSONUtils::Parse<Save>(written);
  } catch (const std::exception& e) {
    Fail(e.what(), written);
  }
  again->ClampToRanges();
  if (JSONUtils::ToJson(*again) != written) Fail("the written save does not read back", written);
  return 0;
}
