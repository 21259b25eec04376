// The process-wide table of collision layer names (0..31) and the masks built from them.
// Layer numbers are what scene objects carry; masks are 1 << layer, combined with |. The game
// registers its own names at start ("Complete", "Avoid", "3DPrint", ...); layer 0 is "Default"
// and layer 5 "UI" from the start. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kUI = 5;
  static constexpr std::uint32_t kAllMask = 0xFFFFFFFFu;

  // Names [layer] (0..31) [name]; an empty name frees it. Registering the same pair again is
  // harmless, so every world and test may register the game's names.
  static void Register(int layer, std::string name);
  // The layer of [name], or -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // The name of [layer], or "" when unnamed or out of range.
  static const std::string& LayerToName(int layer);
  // The mask of the named layers; unknown names add nothing.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
  static constexpr std::uint32_t MaskOf(int layer) {
    return layer >= 0 && layer < kCount ? (1u << layer) : 0u;
  }
};

}  // namespace engine
