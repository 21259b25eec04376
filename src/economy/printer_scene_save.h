// The printer game's scene save: where the print of the current object stands.
#pragma once

#include "economy/idle_scene_save.h"

class PrinterSceneSave : public IdleSceneSave {
 public:
  int ObjectId = 0;          // which printable object is being printed
  int LayerId = 0;           // the layer reached
  float PrintHeight = 0;     // the print head's height in that layer
  int nbObjectsPrinted = 0;  // objects completed

  // This record's own fields (the base lists its own), for the save file and the binding.
  template <class V>
  static void Fields(V&& field) {
    field("ObjectId", &PrinterSceneSave::ObjectId);
    field("LayerId", &PrinterSceneSave::LayerId);
    field("PrintHeight", &PrinterSceneSave::PrintHeight);
    field("nbObjectsPrinted", &PrinterSceneSave::nbObjectsPrinted);
  }

  void WriteJson(JsonWriter& writer) const override;
  void ReadJson(const nlohmann::json& object) override;
  void ClampToRanges(const std::string& prefix) override;

  bool operator==(const PrinterSceneSave& other) const;
};
