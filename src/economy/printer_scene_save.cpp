/*
 * Saves, loads, compares and clamps the printer's progress, the base's part before its own. JSON
 * goes through the Fields list, but equality and clamping name each field by hand, so a new field
 * must be added there too.
 */
#include "economy/printer_scene_save.h"

#include "economy/save_fields.h"
#include "economy/save_ranges.h"

#include <limits>

void PrinterSceneSave::WriteJson(JsonWriter& w) const {
  w.BeginObject();
  WriteMembers(w);
  save_fields::WriteMembers<PrinterSceneSave>(w, *this);
  w.EndObject();
}

void PrinterSceneSave::ReadJson(const nlohmann::json& o) {
  IdleSceneSave::ReadJson(o);
  save_fields::ReadMembers<PrinterSceneSave>(o, *this);
}

bool PrinterSceneSave::operator==(const PrinterSceneSave& o) const {
  return IdleSceneSave::operator==(o) && ObjectId == o.ObjectId && LayerId == o.LayerId &&
         PrintHeight == o.PrintHeight && nbObjectsPrinted == o.nbObjectsPrinted;
}

void PrinterSceneSave::ClampToRanges(const std::string& prefix) {
  using namespace save_ranges;
  IdleSceneSave::ClampToRanges(prefix);
  ClampInt(prefix + ".ObjectId", ObjectId, 0, kMaxCount);
  ClampInt(prefix + ".LayerId", LayerId, 0, kMaxCount);
  // A NaN height becomes 0 and +infinity the largest finite float.
  ClampFloat(prefix + ".PrintHeight", PrintHeight, 0, std::numeric_limits<float>::max());
  ClampInt(prefix + ".nbObjectsPrinted", nbObjectsPrinted, 0, kMaxCount);
}
