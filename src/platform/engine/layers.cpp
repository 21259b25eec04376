/*
 * Keeps layer names in one array indexed by layer number and scans it for the reverse lookup. The
 * array is built on first use, so it exists whenever a caller reaches it.
 */
#include "platform/engine/layers.h"

#include <array>

namespace engine {

namespace {
std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> names = [] {
    std::array<std::string, Layers::kCount> n;
    n[Layers::kDefault] = "Default";
    n[Layers::kUI] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

void Layers::Register(int layer, std::string name) {
  if (layer < 0 || layer >= kCount) return;
  Names()[layer] = std::move(name);
}

int Layers::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  auto& names = Names();
  // When two layers share a name, the lower number wins.
  for (int i = 0; i < kCount; ++i)
    if (names[i] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string empty;
  if (layer < 0 || layer >= kCount) return empty;
  return Names()[layer];
}

std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  // An unknown name gives -1, which MaskOf turns into 0; a name on layer 5 adds 32.
  for (auto n : names) mask |= MaskOf(NameToLayer(n));
  return mask;
}

}  // namespace engine
