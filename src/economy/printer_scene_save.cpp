#include "economy/printer_scene_save.h"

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
