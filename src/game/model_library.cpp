/*
 * Turns JSON model files into printable templates, each a tree of a root object, layer objects and
 * shape objects. LoadModels lists and sorts a directory's files and hands each text to LoadModel,
 * which parses it, creates the root and lets BuildModel fill it. The small readers check one
 * member at a time and throw ModelError with its path; LoadModel turns that into an error line and
 * destroys the root, so a bad file adds no model. Names in Avoid and Colliders are resolved after
 * the layers are built, through a map filled as shapes are created.
 */
#include "game/model_library.h"

#include "platform/engine/mesh.h"
#include "platform/engine/mesh_renderer.h"
#include "platform/engine/world.h"
#include "printing/exclude_from_detection.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

using nlohmann::json;

// A fault in the model text, with the member path where it was found.
struct ModelError : std::runtime_error {
  // Kept apart from what(), which holds just the problem; LoadModel joins them, as in "vase.json:
  // layers[0].printStride: must be 0.05 to 2".
  std::string member;
  ModelError(std::string member_, const std::string& problem)
      : std::runtime_error(problem), member(std::move(member_)) {}
};

// The error texts in BuildModel and Segments spell out 256 and 128, so they need the same edit
// when these limits change.
constexpr std::size_t kMaxShapes = 256;  // per layer: a model is a handful of shapes
constexpr int kMaxSegments = 128;
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

// An absent key gives the fallback, but a key of the wrong type, null included, is an error, so a
// mistyped value does not pass as a default.
float Number(const json& o, const std::string& key, float fallback, const std::string& at) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (!it->is_number()) throw ModelError(at + "." + key, "must be a number");
  double v = it->get<double>();
  if (!std::isfinite(v)) throw ModelError(at + "." + key, "must be finite");
  return static_cast<float>(v);
}

float Positive(const json& o, const std::string& key, const std::string& at) {
  // Tested first because Number would return 0 for an absent key, and the message would then
  // complain about the range.
  if (!o.contains(key)) throw ModelError(at + "." + key, "is missing");
  float v = Number(o, key, 0, at);
  if (v <= 0 || v > 100) throw ModelError(at + "." + key, "must be above 0 and at most 100");
  return v;
}

engine::Vector3 Vec3(const json& o, const std::string& key, engine::Vector3 fallback,
                     const std::string& at) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (!it->is_array() || it->size() != 3)
    throw ModelError(at + "." + key, "must be an array of three numbers");
  float v[3];
  for (std::size_t i = 0; i < 3; ++i) {
    if (!(*it)[i].is_number())
      throw ModelError(at + "." + key, "must be an array of three numbers");
    // Converted before the finite test, so 1e39, which is finite as a double but infinite as a
    // float, is refused.
    v[i] = (*it)[i].get<float>();
    if (!std::isfinite(v[i])) throw ModelError(at + "." + key, "must be finite");
  }
  return {v[0], v[1], v[2]};
}

bool Flag(const json& o, const std::string& key, const std::string& at) {
  auto it = o.find(key);
  if (it == o.end()) return false;
  if (!it->is_boolean()) throw ModelError(at + "." + key, "must be true or false");
  return it->get<bool>();
}

int Segments(const json& o, const std::string& at) {
  float s = Number(o, "segments", 24, at);
  // The range is tested before the cast, which drops a fraction: 12.7 gives 12, while 2.9 and
  // 128.5 are refused.
  if (s < 3 || s > kMaxSegments) throw ModelError(at + ".segments", "must be 3 to 128");
  return static_cast<int>(s);
}

// Picks the engine's builder by the shape's type and checks its inputs first, so a bad number is
// reported against its own member. Members of other types are not looked at: a box with a "radius"
// still loads.
std::shared_ptr<engine::Mesh> BuildMesh(const json& shape, const std::string& at) {
  auto type = shape.find("type");
  if (type == shape.end() || !type->is_string()) throw ModelError(at + ".type", "is missing");
  const std::string t = type->get<std::string>();
  if (t == "box") {
    // The zero fallback makes size required: an absent member fails the positive test below, just
    // as a zero one does.
    engine::Vector3 size = Vec3(shape, "size", {0, 0, 0}, at);
    if (size.x <= 0 || size.y <= 0 || size.z <= 0)
      throw ModelError(at + ".size", "must be three positive numbers");
    return engine::Mesh::Box(size);
  }
  if (t == "cylinder")
    return engine::Mesh::Cylinder(Positive(shape, "radius", at), Positive(shape, "height", at),
                                  Segments(shape, at));
  if (t == "plane")
    return engine::Mesh::Plane(Positive(shape, "width", at), Positive(shape, "depth", at));
  if (t == "lathe") {
    auto profile = shape.find("profile");
    if (profile == shape.end() || !profile->is_array() || profile->size() < 2 ||
        profile->size() > 256)
      throw ModelError(at + ".profile", "must list 2 to 256 [radius, height] points");
    std::vector<engine::Vector2> points;
    for (const json& p : *profile) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        throw ModelError(at + ".profile", "each point must be [radius, height]");
      float r = p[0].get<float>(), y = p[1].get<float>();
      // A radius of 0 is allowed, so a profile can start or end on the axis. Heights may be
      // negative.
      if (!std::isfinite(r) || !std::isfinite(y) || r < 0)
        throw ModelError(at + ".profile", "radius must be finite and not negative");
      points.push_back({r, y});
    }
    return engine::Mesh::Lathe(points, Segments(shape, at));
  }
  throw ModelError(at + ".type", "unknown shape type \"" + t + "\"");
}

using Palette = std::vector<std::shared_ptr<engine::Material>>;

// Builds the model under [root]; the named shapes land in [named].
void BuildModel(engine::World& world, const json& doc, engine::SceneObject& root,
                PrintableObject& model, const Palette& palette,
                std::map<std::string, engine::SceneObject*>& named, std::size_t& triangles) {
  if (!doc.is_object()) throw ModelError("(top)", "must be an object");
  auto layers = doc.find("layers");
  if (layers == doc.end() || !layers->is_array() || layers->empty())
    throw ModelError("layers", "a model needs at least one layer");
  if (layers->size() > 64) throw ModelError("layers", "at most 64 layers");
  // Names stay as text during the layer loop, because Avoid may name a shape of a later layer:
  // layer 0 can avoid a shape that is created with layer 2.
  std::vector<std::vector<std::string>> avoidNames;
  for (std::size_t i = 0; i < layers->size(); ++i) {
    const json& l = (*layers)[i];
    const std::string at = "layers[" + std::to_string(i) + "]";
    if (!l.is_object()) throw ModelError(at, "must be an object");
    PrintLayer layer;
    layer.hollow = Flag(l, "hollow", at);
    layer.ArmAngle = Number(l, "ArmAngle", 0, at);
    layer.ArmAngleOverZ = Number(l, "ArmAngleOverZ", 0, at);
    layer.HeadAngle = Number(l, "HeadAngle", 0, at);
    layer.HeadAngleOverX = Number(l, "HeadAngleOverX", 0, at);
    layer.HeadAngleOverZ = Number(l, "HeadAngleOverZ", 0, at);
    layer.printStride = Number(l, "printStride", 0.3f, at);
    layer.printHeight = Number(l, "printHeight", 0.3f, at);
    layer.StartY = Number(l, "StartY", -4, at);
    if (layer.printStride < 0.05f || layer.printStride > 2)
      throw ModelError(at + ".printStride", "must be 0.05 to 2");
    if (layer.printHeight < 0.05f || layer.printHeight > 2)
      throw ModelError(at + ".printHeight", "must be 0.05 to 2");
    engine::SceneObject* layerRoot = world.CreateObject("Layer" + std::to_string(i), &root);
    layer.root = layerRoot;
    auto shapes = l.find("shapes");
    if (shapes == l.end() || !shapes->is_array())
      throw ModelError(at + ".shapes", "must be an array of shapes");
    if (shapes->size() > kMaxShapes) throw ModelError(at + ".shapes", "at most 256 shapes");
    for (std::size_t k = 0; k < shapes->size(); ++k) {
      const json& s = (*shapes)[k];
      const std::string sat = at + ".shapes[" + std::to_string(k) + "]";
      if (!s.is_object()) throw ModelError(sat, "must be an object");
      // The index restarts in each layer, so "Shape0" can occur several times in one model.
      std::string name = "Shape" + std::to_string(k);
      if (auto n = s.find("name"); n != s.end()) {
        if (!n->is_string()) throw ModelError(sat + ".name", "must be a text");
        name = n->get<std::string>();
      }
      // Mesh and colour are checked before the object is created, position, rotation and scale
      // after it. A fault there leaves a half-made shape for LoadModel to discard.
      auto mesh = BuildMesh(s, sat);
      float color = Number(s, "color", 0, sat);
      // With 8 palette entries, 0 to 7 pass while 8 and 2.5 are refused; an empty palette refuses
      // every shape. This must come before the cast below, which uses the value as an index.
      if (color < 0 || color >= static_cast<float>(palette.size()) || color != std::floor(color))
        throw ModelError(sat + ".color", "must index the palette (0 to " +
                                             std::to_string(palette.size()) + " - 1)");
      engine::SceneObject* o = world.CreateObject(name, layerRoot);
      o->GetTransform().SetLocalPosition(Vec3(s, "position", {0, 0, 0}, sat));
      o->GetTransform().SetLocalEulerAngles(Vec3(s, "rotation", {0, 0, 0}, sat));
      o->GetTransform().SetLocalScale(Vec3(s, "scale", {1, 1, 1}, sat));
      auto* renderer = o->AddComponent<engine::MeshRenderer>();
      renderer->mesh = mesh;
      renderer->materials = {palette[static_cast<std::size_t>(color)]};
      if (Flag(s, "ExcludeFromDetection", sat)) o->AddComponent<ExcludeFromDetection>();
      triangles += mesh->TriangleCount();
      // A repeated name keeps the last shape, also across layers, so a shape listed in Avoid or
      // Colliders needs a name of its own.
      named[name] = o;
    }
    std::vector<std::string> avoid;
    if (auto a = l.find("Avoid"); a != l.end()) {
      if (!a->is_array()) throw ModelError(at + ".Avoid", "must be an array of shape names");
      for (const json& n : *a) {
        if (!n.is_string()) throw ModelError(at + ".Avoid", "must be an array of shape names");
        avoid.push_back(n.get<std::string>());
      }
    }
    // Pushed even when empty, because the loop after the last layer uses one index for both
    // avoidNames and model.layers.
    avoidNames.push_back(std::move(avoid));
    model.layers.push_back(std::move(layer));
  }
  // Searches the whole model, not one layer. [at] is the list that holds the name, so an unknown
  // name is reported where it was written.
  auto find = [&](const std::string& name, const std::string& at) {
    auto it = named.find(name);
    if (it == named.end()) throw ModelError(at, "no shape named \"" + name + "\"");
    return engine::Handle<engine::SceneObject>(it->second);
  };
  for (std::size_t i = 0; i < avoidNames.size(); ++i)
    for (const std::string& n : avoidNames[i])
      model.layers[i].Avoid.push_back(find(n, "layers[" + std::to_string(i) + "].Avoid"));
  if (auto c = doc.find("Colliders"); c != doc.end()) {
    if (!c->is_array()) throw ModelError("Colliders", "must be an array of shape names");
    for (const json& n : *c) {
      if (!n.is_string()) throw ModelError("Colliders", "must be an array of shape names");
      model.Colliders.push_back(find(n.get<std::string>(), "Colliders"));
    }
  }
}

}  // namespace

PrintableObject* LoadModel(engine::World& world, const std::string& text, const std::string& file,
                           const Palette& palette, std::vector<std::string>& errors,
                           std::size_t* triangles) {
  // With exceptions off, bad text gives a discarded value, which becomes an error line like the
  // other faults.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    errors.push_back(file + ": (top): not valid JSON");
    return nullptr;
  }
  // The file's stem is the default: "models/vase.json" gives "vase". A "name" that is not a text
  // is ignored.
  std::string name = std::filesystem::path(file).stem().string();
  if (doc.is_object() && doc.contains("name") && doc["name"].is_string())
    name = doc["name"].get<std::string>();
  engine::SceneObject* root = world.CreateObject(name, world.TemplateRoot());
  auto* model = root->AddComponent<PrintableObject>();
  std::map<std::string, engine::SceneObject*> named;
  std::size_t count = 0;
  try {
    BuildModel(world, doc, *root, *model, palette, named, count);
  } catch (const ModelError& e) {
    errors.push_back(file + ": " + e.member + ": " + e.what());
    // The layers and shapes made so far hang under this root, and [model] is its component, so
    // neither may be used afterwards.
    world.Destroy(root);
    return nullptr;
  }
  // Written on success only; a failed load leaves the caller's value as it was.
  if (triangles) *triangles = count;
  return model;
}

ModelLibrary LoadModels(engine::World& world, const std::filesystem::path& directory,
                        const Palette& palette) {
  // models, names and triangleCounts grow together, so one index fits all three; errors has its
  // own length.
  ModelLibrary library;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With an error_code, a directory that can't be opened is reported instead of thrown. The
  // extension must match exactly, so "VASE.JSON" is passed over.
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) library.errors.push_back(directory.string() + ": " + ec.message());
  // Directory order is unspecified; sorting gives the models the same indices on each run.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    if (std::filesystem::file_size(path, ec) > kMaxFileBytes) {
      library.errors.push_back(path.string() + ": (top): larger than 1 MB");
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::size_t triangles = 0;
    if (PrintableObject* model =
            LoadModel(world, text.str(), path.string(), palette, library.errors, &triangles)) {
      library.models.emplace_back(model);
      library.names.push_back(model->Owner().Name());
      library.triangleCounts.push_back(triangles);
    }
  }
  return library;
}
