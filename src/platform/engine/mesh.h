// Triangle geometry: positions, normals, texture coordinates and (optionally) colours per
// vertex, and triangles as index triples, split into sub-meshes (one per material slot of the
// renderer). Shared by shared_ptr between renderers and colliders. After editing the arrays call
// MarkChanged(), so colliders built from the mesh rebuild.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

struct SubMesh {
  std::uint32_t indexStart = 0;
  std::uint32_t indexCount = 0;
};

struct Bounds {
  Vector3 min;
  Vector3 max;
  Vector3 Center() const { return (min + max) * 0.5f; }
  Vector3 Size() const { return max - min; }
};

class Mesh : public Object {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : Object(std::move(name)) {}

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  // Per-vertex RGBA, multiplied with the material's colour when drawn (the alpha blends only
  // where the material itself is transparent). Optional: empty (or shorter than the vertex
  // list) reads as white, so a mesh without colours draws as before.
  std::vector<Color> colors;
  std::vector<std::uint32_t> indices;  // three per triangle
  std::vector<SubMesh> subMeshes;      // empty: one sub-mesh of all indices

  std::size_t TriangleCount() const { return indices.size() / 3; }
  Bounds GetBounds() const;
  void MarkChanged() { ++version_; }
  std::uint64_t Version() const { return version_; }
  // Smooth normals from the triangles (area-weighted).
  void RecalculateNormals();
  // Appends [other] (its vertices moved by [offset]) as new triangles of the last sub-mesh.
  // Colours are kept when either side has them; the side without reads as white.
  void Append(const Mesh& other, Vector3 offset = {});

  // Procedural builders, centred on the origin, counter-clockwise triangles seen from outside.
  // A box of [size].
  static std::shared_ptr<Mesh> Box(Vector3 size);
  // An upright capped cylinder of [radius] and [height] around Y, with [segments] sides.
  static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 24);
  // A surface of revolution around Y of [profile] points (x = radius, y = height), bottom to
  // top, with [segments] steps around; closed by caps where the profile does not reach the
  // axis.
  static std::shared_ptr<Mesh> Lathe(const std::vector<Vector2>& profile, int segments = 24);
  // A flat XZ grid of [width] by [depth] facing +Y, with [divisionsX] by [divisionsZ] cells.
  static std::shared_ptr<Mesh> Plane(float width, float depth, int divisionsX = 1,
                                     int divisionsZ = 1);

 private:
  std::uint64_t version_ = 1;
};

}  // namespace engine
