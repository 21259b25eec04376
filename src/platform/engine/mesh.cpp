/*
 * Builds and edits triangle meshes on the CPU. The builders push vertices through shared helpers
 * and join them by index triples, whose order decides which side faces out. Box and Plane write
 * known normals directly, while Lathe derives its side normals from the finished triangles before
 * adding flat caps, and Cylinder is a two-point Lathe. RecalculateNormals and Append finish by
 * raising the version.
 */
#include "platform/engine/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Pushing to all three arrays together keeps them in step, so the returned index fits each of
// them.
std::uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv) {
  m.vertices.push_back(p);
  m.normals.push_back(n);
  m.uv.push_back(uv);
  return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

void AddTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A quad a-b-c-d, counter-clockwise seen from the side [n] points to.
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
  std::uint32_t i0 = AddVertex(m, a, n, {0, 0});
  std::uint32_t i1 = AddVertex(m, b, n, {1, 0});
  std::uint32_t i2 = AddVertex(m, c, n, {1, 1});
  std::uint32_t i3 = AddVertex(m, d, n, {0, 1});
  // The four corners belong to this quad alone, so adjoining box faces share no normals and the
  // edges stay sharp.
  AddTriangle(m, i0, i1, i2);
  AddTriangle(m, i0, i2, i3);
}
}  // namespace

// Starting from the first vertex rather than zero keeps the origin out of the result: x values 5
// and 7 give 5..7. With no vertices both corners are zero.
Bounds Mesh::GetBounds() const {
  if (vertices.empty()) return {};
  Bounds b{vertices[0], vertices[0]};
  for (const Vector3& v : vertices) {
    b.min = {std::min(b.min.x, v.x), std::min(b.min.y, v.y), std::min(b.min.z, v.z)};
    b.max = {std::max(b.max.x, v.x), std::max(b.max.y, v.y), std::max(b.max.z, v.z)};
  }
  return b;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3{});
  // Triangles that share an index add to the same normal, which smooths across them; an incomplete
  // triple at the end is skipped.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vector3 a = vertices[indices[i]], b = vertices[indices[i + 1]], c = vertices[indices[i + 2]];
    Vector3 n = Vector3::Cross(b - a, c - a);  // length = twice the area: area weighting
    for (int k = 0; k < 3; ++k) normals[indices[i + k]] += n;
  }
  for (auto& n : normals) n = n.Normalized();
  MarkChanged();
}

void Mesh::Append(const Mesh& other, Vector3 offset) {
  auto base = static_cast<std::uint32_t>(vertices.size());
  for (const Vector3& v : other.vertices) vertices.push_back(v + offset);
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  uv.insert(uv.end(), other.uv.begin(), other.uv.end());
  normals.resize(vertices.size());
  uv.resize(vertices.size());
  if (!colors.empty() || !other.colors.empty()) {
    // Gives the old part exactly one colour per vertex first, so the appended colours start at
    // index base: 4 uncoloured vertices become 4 whites.
    colors.resize(base, Color::White());
    colors.insert(colors.end(), other.colors.begin(), other.colors.end());
    colors.resize(vertices.size(), Color::White());
  }
  for (std::uint32_t i : other.indices) indices.push_back(base + i);
  // Stretches the last sub-mesh to the end of the indices: start 6 with 18 indices gives a count
  // of 12. An empty list already covers everything.
  if (!subMeshes.empty())
    subMeshes.back().indexCount =
        static_cast<std::uint32_t>(indices.size()) - subMeshes.back().indexStart;
  MarkChanged();
}

std::shared_ptr<Mesh> Mesh::Box(Vector3 size) {
  auto m = std::make_shared<Mesh>("Box");
  Vector3 h = size * 0.5f;
  float x = h.x, y = h.y, z = h.z;
  AddQuad(*m, {x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}, {1, 0, 0});
  AddQuad(*m, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-x, -y, -z}, {-1, 0, 0});
  AddQuad(*m, {-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}, {0, 1, 0});
  AddQuad(*m, {-x, -y, z}, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {0, -1, 0});
  AddQuad(*m, {x, -y, z}, {x, y, z}, {-x, y, z}, {-x, -y, z}, {0, 0, 1});
  AddQuad(*m, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z}, {0, 0, -1});
  return m;
}

std::shared_ptr<Mesh> Mesh::Lathe(const std::vector<Vector2>& profile, int segments) {
  auto m = std::make_shared<Mesh>("Lathe");
  if (profile.size() < 2) return m;
  segments = std::max(3, segments);
  const auto rings = profile.size();
  // Side: one ring of vertices per profile point, the seam duplicated for the texture.
  for (std::size_t r = 0; r < rings; ++r)
    for (int s = 0; s <= segments; ++s) {
      // The angle starts at +Z and turns towards +X, so a quarter turn puts the point on +X.
      float a = kTau * static_cast<float>(s) / segments;
      Vector3 p{profile[r].x * std::sin(a), profile[r].y, profile[r].x * std::cos(a)};
      AddVertex(*m, p, {},
                {static_cast<float>(s) / segments,
                 static_cast<float>(r) / static_cast<float>(rings - 1)});
    }
  // Each ring holds segments + 1 vertices, so with 24 segments ring 1 starts at index 25.
  auto at = [segments](std::size_t r, int s) {
    return static_cast<std::uint32_t>(r * (segments + 1) + s);
  };
  // A ring on the axis is a single point: its half of each quad would have no area.
  auto onAxis = [&](std::size_t r) { return profile[r].x <= 1e-6f; };
  for (std::size_t r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // A cone {(1, 0), (0, 2)} gets only this triangle per step, as its upper ring is on the
      // axis.
      if (!onAxis(r)) AddTriangle(*m, at(r, s), at(r, s + 1), at(r + 1, s + 1));
      if (!onAxis(r + 1)) AddTriangle(*m, at(r, s), at(r + 1, s + 1), at(r + 1, s));
    }
  m->RecalculateNormals();
  // Points on the axis take the axis as their normal, pointing away from the body.
  for (std::size_t r = 0; r < rings; ++r)
    if (onAxis(r)) {
      bool top =
          r + 1 == rings ? profile[r].y >= profile[r - 1].y : profile[r].y > profile[r + 1].y;
      // Only zero normals, left on vertices that no side triangle uses, are replaced; unit ones
      // stay. At a cone's tip in the last ring that is s = 0, since the triangles there use s + 1.
      for (int s = 0; s <= segments; ++s)
        if (m->normals[at(r, s)].Magnitude() < 0.5f)
          m->normals[at(r, s)] = {0, top ? 1.0f : -1.0f, 0};
    }
  // Caps where the profile ends away from the axis.
  auto cap = [&](std::size_t r, bool top) {
    if (profile[r].x <= 1e-6f) return;
    Vector3 n{0, top ? 1.0f : -1.0f, 0};
    // The cap gets its own centre and rim vertices, so its flat normal does not blend with the
    // side.
    std::uint32_t c = AddVertex(*m, {0, profile[r].y, 0}, n, {0.5f, 0.5f});
    std::uint32_t first = static_cast<std::uint32_t>(m->vertices.size());
    for (int s = 0; s <= segments; ++s) {
      float a = kTau * static_cast<float>(s) / segments;
      AddVertex(*m, {profile[r].x * std::sin(a), profile[r].y, profile[r].x * std::cos(a)}, n,
                {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (int s = 0; s < segments; ++s) {
      if (top)
        AddTriangle(*m, c, first + s, first + s + 1);
      else
        AddTriangle(*m, c, first + s + 1, first + s);
    }
  };
  // The two tests are opposites, so the caps face opposite ways even when both ends have equal
  // height: the first down, the last up.
  cap(0, profile.front().y > profile.back().y);
  cap(rings - 1, profile.back().y >= profile.front().y);
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  float h = height / 2;
  auto m = Lathe({{radius, -h}, {radius, h}}, segments);
  m->SetName("Cylinder");
  return m;
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, int divisionsX, int divisionsZ) {
  auto m = std::make_shared<Mesh>("Plane");
  divisionsX = std::max(1, divisionsX);
  divisionsZ = std::max(1, divisionsZ);
  for (int z = 0; z <= divisionsZ; ++z)
    for (int x = 0; x <= divisionsX; ++x) {
      float u = static_cast<float>(x) / divisionsX, v = static_cast<float>(z) / divisionsZ;
      AddVertex(*m, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
    }
  // Vertices run along x first: with 2 divisions in x, row z = 1 starts at index 3.
  auto at = [divisionsX](int x, int z) {
    return static_cast<std::uint32_t>(z * (divisionsX + 1) + x);
  };
  for (int z = 0; z < divisionsZ; ++z)
    for (int x = 0; x < divisionsX; ++x) {
      // Counter-clockwise seen from +Y.
      AddTriangle(*m, at(x, z), at(x, z + 1), at(x + 1, z + 1));
      AddTriangle(*m, at(x, z), at(x + 1, z + 1), at(x + 1, z));
    }
  return m;
}

}  // namespace engine
