// The save file's root: the global progress plus one scene save of type T per unlocked scene;
// the entry at position i belongs to the scene whose SceneIndex is i, so scenes unlock in
// index order and UnlockedScenesCount is the length of scenes.
#pragma once

#include "economy/idle_game_save_base.h"
#include "economy/idle_scene_save.h"

#include <deque>
#include <string>
#include <type_traits>
#include <vector>

template <class T>
class IdleGameSave : public IdleGameSaveBase {
  static_assert(std::is_base_of_v<IdleSceneSave, T>, "scene saves derive from IdleSceneSave");

 public:
  // A deque, so the live scene's pointer to its save stays valid when scenes are appended.
  std::deque<T> scenes;

  IdleGameSave() = default;
  explicit IdleGameSave(int64_t baseDiamonds) : IdleGameSaveBase(baseDiamonds) {}

  IdleSceneSave* GetSceneSave(int index, bool create) override {
    if (index < 0) return nullptr;
    if (create) {
      while (static_cast<int>(scenes.size()) < index + 1) scenes.emplace_back();
    }
    return index < static_cast<int>(scenes.size()) ? &scenes[static_cast<size_t>(index)] : nullptr;
  }

  int UnlockedScenesCount() const override { return static_cast<int>(scenes.size()); }

  void WriteJson(JsonWriter& writer) const override {
    writer.BeginObject();
    WriteBaseMembers(writer);
    writer.Key("scenes");
    writer.BeginArray();
    for (const T& scene : scenes) scene.WriteJson(writer);
    writer.EndArray();
    writer.Key("UnlockedScenesCount");
    writer.Int(UnlockedScenesCount());
    writer.EndObject();
  }

  void ReadJson(const nlohmann::json& object) override {
    IdleGameSaveBase::ReadJson(object);
    if (const nlohmann::json* list = json_read::ObjectArray(object, "scenes")) {
      for (const nlohmann::json& item : *list) {
        T scene;
        scene.ReadJson(item);
        scenes.push_back(std::move(scene));
      }
    }
    // "UnlockedScenesCount" is derived from scenes; the member is ignored on read.
  }

  void ClampToRanges() override {
    IdleGameSaveBase::ClampToRanges();
    for (size_t i = 0; i < scenes.size(); ++i)
      scenes[i].ClampToRanges("scenes[" + std::to_string(i) + "]");
  }

  bool operator==(const IdleGameSave& other) const {
    return SameBaseAs(other) && scenes == other.scenes;
  }
};
