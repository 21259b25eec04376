#include "economy/printer_scene_save.h"

#include "economy/save_ranges.h"

#include <limits>

void PrinterSceneSave::WriteJson(JsonWriter& w) const {
  w.BeginObject();
  WriteMembers(w);
  w.Key("ObjectId");
  w.Int(ObjectId);
  w.Key("LayerId");
  w.Int(LayerId);
  w.Key("PrintHeight");
  w.Float(PrintHeight);
  w.Key("nbObjectsPrinted");
  w.Int(nbObjectsPrinted);
  w.EndObject();
}

void PrinterSceneSave::ReadJson(const nlohmann::json& o) {
  IdleSceneSave::ReadJson(o);
  json_read::Int(o, "ObjectId", ObjectId);
  json_read::Int(o, "LayerId", LayerId);
  json_read::Float(o, "PrintHeight", PrintHeight);
  json_read::Int(o, "nbObjectsPrinted", nbObjectsPrinted);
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
  ClampFloat(prefix + ".PrintHeight", PrintHeight, 0, std::numeric_limits<float>::max());
  ClampInt(prefix + ".nbObjectsPrinted", nbObjectsPrinted, 0, kMaxCount);
}
