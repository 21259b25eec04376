// A named high-water mark that survives prestige and is exchanged by the cloud sync
// ("NoIVs", "OpenHours", "Prestige", "PrestigeCount"). Values only ever grow.
#pragma once

#include <string>
#include <utility>

struct PermanentBonus {
  std::string name;
  float value = 0;

  PermanentBonus() = default;
  PermanentBonus(std::string name_, float value_) : name(std::move(name_)), value(value_) {}
  bool operator==(const PermanentBonus&) const = default;

  // The record's fields, for the save file and the script binding (economy/save_fields.h).
  template <class V>
  static void Fields(V&& field) {
    field("name", &PermanentBonus::name);
    field("value", &PermanentBonus::value);
  }
};
