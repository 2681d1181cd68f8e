// Worlds: the model data read from descriptors, and the scenes made from descriptions, scene
// files or the terrain's height map.
#include "World.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "Data.h"
#include "Model.h"
#include "Object.h"
#include "Scene.h"
#include "Terrain.h"
#include "Texture.h"
#include "drawcore/RenderLog.h"

namespace yarvo::platform::renderer {

using namespace drawcore;
using services::cl_Matrix3x4;
using services::cl_RGBA;
using services::cl_Vector3;

// Turns JSON descriptors and property descriptions into models, terrains, objects and scenes, and
// keeps the world's lists of them. GetModelData parses each descriptor into shared, read-only data
// and caches it; MakeModelObject builds objects on that data for CreateObject, LoadModel and
// LoadScene. Scenes are assembled privately and join m_Scenes only once loaded. m_Lock guards the
// model cache and both lists, but file reading and parsing run outside it, so a slow load on one
// thread does not hold up another. It is a plain mutex, so no method may call another locking
// method while holding it.
YARVO_IMPLEMENT_CLASS(cl_StandInWorld, i_World3D, 0)

namespace {

// One MiB, applied to model and scene descriptors alike.
constexpr std::size_t kMaxDescriptorBytes = 1 << 20;

// Writes out only after all three numbers have passed, so a caller keeps its default on failure.
// [1, 2] is refused for its length, and a number too large for a float is refused as infinite.
bool ReadVector(nlohmann::json const& value, cl_Vector3& out) {
  if (!value.is_array() || value.size() != 3) return false;
  float v[3];
  for (int i = 0; i < 3; ++i) {
    if (!value[i].is_number()) return false;
    v[i] = value[i].get<float>();
    if (!std::isfinite(v[i])) return false;
  }
  out = {v[0], v[1], v[2]};
  return true;
}

// The red channel of an image file, row by row from the top.
bool ReadRedChannel(char const* fileName, int& width, int& height,
                    std::vector<unsigned char>& red) {
  std::vector<unsigned char> rgba;
  if (!DecodeImageFile(fileName, width, height, rgba)) return false;
  red.resize(rgba.size() / 4);
  // Four bytes a pixel with red first, so pixel i has its red at i * 4.
  for (std::size_t i = 0; i < red.size(); ++i) red[i] = rgba[i * 4];
  return true;
}

}  // namespace

// A terrain from the description: heights from "HeightMap" (red x "HeightMapScale" / 255),
// quads of "QuadSize", the optional 8-bit layers "MaterialMap", "TypeMap" and "WaterMap"
// with one pixel per quad, and the optional "WaterLevel".
cl_SmartPointer<cl_StandInTerrain> MakeTerrain(kernel::cl_PropertyHolder const& description) {
  char const* heightMap = description.GetValueString("HeightMap");
  float scale = 1.0f, quadSize = 32.0f;
  description.GetValueFloat("HeightMapScale", scale);
  description.GetValueFloat("QuadSize", quadSize);
  int width = 0, height = 0;
  std::vector<unsigned char> red;
  // Written as a negated comparison so that a NaN quad size fails along with zero and negative
  // ones. The cheap tests run before the image is read, and a side under 2 points could not bound
  // a single quad.
  if (!(quadSize > 0.0f) || !std::isfinite(scale) ||
      !ReadRedChannel(heightMap, width, height, red) || width < 2 || height < 2) {
    return nullptr;
  }
  std::vector<float> heights(red.size());
  // Red 51 with a scale of 100 gives 51 / 255 * 100 = 20.
  for (std::size_t i = 0; i < red.size(); ++i) heights[i] = red[i] / 255.0f * scale;
  cl_SmartPointer<cl_StandInTerrain> terrain = new cl_StandInTerrain();
  if (!terrain->Init(width, height, std::move(heights), quadSize)) return nullptr;
  // The order is the layer number SetLayer expects: 0 materials, 1 terrain types, 2 water.
  // Reordering the names would load images into the wrong layers.
  static char const* const kLayers[] = {"MaterialMap", "TypeMap", "WaterMap"};
  for (int layer = 0; layer < 3; ++layer) {
    char const* file = description.GetValueString(kLayers[layer]);
    // An absent layer is fine, but one that is named and cannot be read, or does not match the
    // cell grid, makes the whole terrain fail. A 257 x 257 height map has 256 x 256 quads and
    // needs layers of that size.
    if (!file) continue;
    int w = 0, h = 0;
    std::vector<unsigned char> values;
    if (!ReadRedChannel(file, w, h, values) || !terrain->SetLayer(layer, w, h, values))
      return nullptr;
  }
  if (char const* colourMap = description.GetValueString("ColorMap"))
    terrain->SetColourMap(colourMap);
  // The return value below decides, not the number, because 0 is a valid water level.
  float waterLevel = 0.0f;
  if (description.GetValueFloat("WaterLevel", waterLevel))
    terrain->SetWaterLevel(waterLevel, 0.0f, 0.0f);
  return terrain;
}

// Gives a complete model or null, never a partly filled one. Missing optional keys keep the
// defaults of the data structs, and broken nodes, bounds, materials or animations refuse the whole
// descriptor.
std::shared_ptr<st_ModelData const> ParseModel(char const* fileName,
                                               std::vector<unsigned char> const& bytes) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value,
  // tested next. An array at the top level is valid JSON but is refused as well.
  nlohmann::json root = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    RenderLog(EN_RENDER_WARNING, "model \"%s\": the descriptor is no JSON object", fileName);
    return nullptr;
  }
  auto model = std::make_shared<st_ModelData>();
  model->fileName = fileName;
  // Logs and yields a null pointer, so each check can report and leave in a single return
  // statement.
  auto fail = [&](char const* what) {
    RenderLog(EN_RENDER_WARNING, "model \"%s\": %s", fileName, what);
    return nullptr;
  };
  if (root.contains("nodes")) {
    nlohmann::json const& nodes = root["nodes"];
    if (!nodes.is_array() || nodes.size() > 10000) return fail("bad or too many nodes");
    for (nlohmann::json const& n : nodes) {
      st_NodeData node;
      if (!n.is_object() || !n.contains("name") || !n["name"].is_string())
        return fail("a node without a name");
      node.name = n["name"].get<std::string>();
      // A kind of the wrong type is skipped and the default stays, while a bad translation,
      // rotation or scale refuses the model.
      if (n.contains("kind") && n["kind"].is_string()) node.kind = n["kind"].get<std::string>();
      if (n.contains("parent") && n["parent"].is_string()) {
        std::string parent = n["parent"].get<std::string>();
        // Searches only the nodes already stored, so a parent's index is always lower than its
        // child's and no cycle can form; code that walks the list forwards meets parents first.
        // Where names repeat, the last one before the child wins.
        for (std::size_t i = 0; i < model->nodes.size(); ++i)
          if (model->nodes[i].name == parent) node.parent = static_cast<int>(i);
        // Still negative means nothing matched, either because the name is unknown or because it
        // comes later in the file.
        if (node.parent < 0) return fail("a node's parent must come before it");
      }
      if (n.contains("translation") && !ReadVector(n["translation"], node.translation))
        return fail("a bad translation");
      if (n.contains("rotation") && !ReadVector(n["rotation"], node.rotation))
        return fail("a bad rotation");
      if (n.contains("materials") && n["materials"].is_array()) {
        // Entries that are not strings are dropped and later ones move up, unlike the textures of
        // a material below.
        for (nlohmann::json const& m : n["materials"])
          if (m.is_string()) node.materials.push_back(m.get<std::string>());
      }
      if (n.contains("scale")) {
        if (!n["scale"].is_number()) return fail("a bad scale");
        node.scale = n["scale"].get<float>();
        // Zero and negative scales are refused along with infinite ones.
        if (!std::isfinite(node.scale) || node.scale <= 0.0f) return fail("a bad scale");
      }
      model->nodes.push_back(node);
    }
  }
  if (root.contains("bounds")) {
    nlohmann::json const& b = root["bounds"];
    if (!b.is_object() || !b.contains("min") || !b.contains("max") ||
        !ReadVector(b["min"], model->boundMin) || !ReadVector(b["max"], model->boundMax))
      return fail("bad bounds");
    // Set only after both corners were read, so a true flag vouches for both.
    model->hasBounds = true;
  }
  if (root.contains("pickable") && root["pickable"].is_boolean())
    model->pickable = root["pickable"].get<bool>();
  if (root.contains("materials") && root["materials"].is_array()) {
    for (nlohmann::json const& m : root["materials"]) {
      st_MaterialData material;
      if (!m.is_object() || !m.contains("name") || !m["name"].is_string())
        return fail("a material without a name");
      material.name = m["name"].get<std::string>();
      if (m.contains("technique") && m["technique"].is_string())
        material.technique = m["technique"].get<std::string>();
      // An entry that is not a string becomes an empty one instead of being dropped, so later
      // textures keep their index: ["a", 5, "b"] is stored as "a", "", "b".
      if (m.contains("textures") && m["textures"].is_array())
        for (nlohmann::json const& t : m["textures"])
          material.textures.push_back(t.is_string() ? t.get<std::string>() : "");
      model->materials.push_back(material);
    }
  }
  if (root.contains("animations") && root["animations"].is_array()) {
    for (nlohmann::json const& a : root["animations"]) {
      st_AnimationData animation;
      if (!a.is_object() || !a.contains("name") || !a["name"].is_string() ||
          !a.contains("length") || !a["length"].is_number())
        return fail("an animation needs a name and a length");
      animation.name = a["name"].get<std::string>();
      animation.length = a["length"].get<float>();
      // A length of 0 is allowed; negative or infinite ones are not.
      if (!std::isfinite(animation.length) || animation.length < 0.0f)
        return fail("a bad animation length");
      if (a.contains("events") && a["events"].is_array()) {
        for (nlohmann::json const& e : a["events"]) {
          // For example [0.5, "step"]. Events keep the order of the file; they are not sorted by
          // time here.
          if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_string())
            return fail("an event is [time, text]");
          float time = e[0].get<float>();
          if (!std::isfinite(time)) return fail("a bad event time");
          animation.events.emplace_back(time, e[1].get<std::string>());
        }
      }
      model->animations.push_back(animation);
    }
  }
  return model;
}

// Returns the same shared data for repeated requests. A failure is not remembered, so the next
// call with that name tries the file again.
std::shared_ptr<st_ModelData const> cl_StandInWorld::GetModelData(char const* fileName) {
  if (!fileName || !*fileName) return nullptr;
  {
    // The inner block releases the lock before the file is read and parsed.
    std::lock_guard<std::mutex> lock(m_Lock);
    auto it = m_Models.find(fileName);
    if (it != m_Models.end()) return it->second;
  }
  std::vector<unsigned char> bytes;
  std::string descriptor = ReplaceExtension(fileName, ".model.json");
  if (!ReadDataFile(descriptor.c_str(), bytes, kMaxDescriptorBytes)) return nullptr;
  std::shared_ptr<st_ModelData const> model = ParseModel(fileName, bytes);
  if (!model) return nullptr;
  std::lock_guard<std::mutex> lock(m_Lock);
  // Two threads may have parsed the same file at once. emplace keeps the entry that came first,
  // and both callers get that one, so a name never has two sets of data in use.
  return m_Models.emplace(fileName, model).first->second;
}

// The object is not entered in m_Objects; that takes a call to AddObject.
i_Object3D* cl_StandInWorld::MakeModelObject(char const* fileName) {
  std::shared_ptr<st_ModelData const> model = GetModelData(fileName);
  if (!model) {
    RenderLog(EN_RENDER_WARNING, "no model \"%s\"", fileName ? fileName : "(null)");
    return nullptr;
  }
  auto* object = new cl_StandInObject();
  object->SetName(fileName);
  object->BuildFromModel(model);
  // Comes after the build, so a missing or broken model is not noted as loaded.
  NoteModelLoad(fileName);
  return object;
}

// Sorts the node by its type, scenes first. The lock is held throughout, so SetWorld must not call
// back into a locking method of the world.
bool cl_StandInWorld::AddObject(kernel::cl_CoreNode* node) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (auto* scene = ::yarvo::DynamicCast<i_Scene3D>(node)) {
    if (auto* own = ::yarvo::DynamicCast<cl_StandInScene>(scene)) own->SetWorld(this);
    AddHeld(m_Scenes, scene);
    return true;
  }
  if (auto* object = ::yarvo::DynamicCast<i_Object3D>(node)) {
    AddHeld(m_Objects, object);
    return true;
  }
  RenderLog(EN_RENDER_WARNING, "World AddObject: %s is no model and no scene",
            node ? node->GetCreateStruct()->m_ClassName : "(null)");
  return false;
}

// Does not touch the scene beyond taking it off the list; an unknown scene is logged and answered
// with false.
bool cl_StandInWorld::RemoveScene(i_Scene3D* scene) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (EraseHeld(m_Scenes, scene)) return true;
  RenderLog(EN_RENDER_WARNING, "World RemoveScene: the scene is not in the world");
  return false;
}

bool cl_StandInWorld::RemoveObject(i_Object3D* object) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (EraseHeld(m_Objects, object)) return true;
  RenderLog(EN_RENDER_WARNING, "World RemoveObject: the object is not in the world");
  return false;
}

i_Scene3D* cl_StandInWorld::CreateScene(kernel::cl_PropertyHolder const& description, int, int) {
  // A scene file named by the description loads as LoadScene loads it (a room's scene, made on
  // the room loader's worker while the main thread draws); the light-map values travel along.
  if (char const* fileName = description.GetValueString("FileName")) {
    // LoadScene has already put the scene into m_Scenes, so this path returns without adding it a
    // second time.
    i_Scene3D* loaded = LoadScene(fileName, 0, 0);
    if (loaded) loaded->CopyAllProperties(description);
    return loaded;
  }
  // The smart pointer gives the scene up again if the terrain fails below.
  cl_SmartPointer<cl_StandInScene> scene = new cl_StandInScene();
  scene->SetWorld(this);
  if (char const* heightMap = description.GetValueString("HeightMap")) {
    cl_SmartPointer<cl_StandInTerrain> terrain = MakeTerrain(description);
    // A scene without a "HeightMap" simply has no terrain, but one that names a height map is
    // refused when the terrain cannot be made.
    if (!terrain) {
      RenderLog(EN_RENDER_WARNING, "CreateScene: no terrain from \"%s\"", heightMap);
      return nullptr;
    }
    scene->SetTerrain(terrain);
  }
  // The scene keeps the description it was made from: its record carries it, so a loaded scene
  // makes the same terrain again.
  scene->CopyAllProperties(description);
  // Taken only now, since making the terrain reads image files.
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Scenes.push_back(scene.Get());  // the world holds its scenes
  // The caller gets a plain pointer; it outlives the local smart pointer because m_Scenes holds
  // the scene.
  return scene;
}

i_Scene3D* cl_StandInWorld::LoadScene(char const* fileName, int, int) {
  if (!fileName) {
    RenderLog(EN_RENDER_WARNING, "LoadScene: no file name");
    return nullptr;
  }
  std::vector<unsigned char> bytes;
  // "rooms/hall.nif" is looked up as "rooms/hall.scene.json", while the scene itself keeps the
  // name it was asked for.
  std::string path = ReplaceExtension(fileName, ".scene.json");
  if (!ReadDataFile(path.c_str(), bytes, kMaxDescriptorBytes)) return nullptr;
  nlohmann::json root = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    RenderLog(EN_RENDER_WARNING, "LoadScene: \"%s\" is no JSON object", path.c_str());
    return nullptr;
  }
  cl_SmartPointer<cl_StandInScene> scene = new cl_StandInScene();
  scene->SetWorld(this);
  scene->SetName(fileName);
  if (root.contains("objects") && root["objects"].is_array()) {
    // Too many objects refuse the whole scene, while a single bad entry is just skipped.
    if (root["objects"].size() > 10000) {
      RenderLog(EN_RENDER_WARNING, "LoadScene: \"%s\" has too many objects", path.c_str());
      return nullptr;
    }
    for (nlohmann::json const& o : root["objects"]) {
      if (!o.is_object()) continue;
      cl_SmartPointer<i_Object3D> object;
      if (o.contains("model") && o["model"].is_string()) {
        object = MakeModelObject(o["model"].get<std::string>().c_str());
        // An object whose model cannot be loaded is left out and the scene still loads. An entry
        // with no "model" gets an empty object instead, which can still carry a name and a
        // placement.
        if (!object) continue;
      } else {
        object = new cl_StandInObject();
      }
      if (o.contains("name") && o["name"].is_string())
        object->SetName(o["name"].get<std::string>().c_str());
      // Shared by position and rotation, which works because each use follows a successful read
      // that filled all three parts.
      cl_Vector3 v;
      if (o.contains("position") && ReadVector(o["position"], v)) object->SetPosition(v);
      if (o.contains("rotation") && ReadVector(o["rotation"], v)) object->SetRotation(v);
      if (o.contains("scale") && o["scale"].is_number()) object->SetScale(o["scale"].get<float>());
      scene->AddObject(object);
    }
  }
  if (root.contains("lights") && root["lights"].is_array()) {
    for (nlohmann::json const& l : root["lights"]) {
      if (!l.is_object() || !l.contains("type") || !l["type"].is_number_integer()) continue;
      // Starts as opaque white; a component that is no number keeps its 1, and a list that does
      // not have four entries is ignored as a whole.
      float colour[4] = {1, 1, 1, 1};
      if (l.contains("colour") && l["colour"].is_array() && l["colour"].size() == 4)
        for (int i = 0; i < 4; ++i)
          if (l["colour"][i].is_number()) colour[i] = l["colour"][i].get<float>();
      cl_Vector3 vector;
      bool hasVector = l.contains("vector") && ReadVector(l["vector"], vector);
      // The scene makes the light itself and gets a null vector when the file has no usable one.
      i_Light* light =
          scene->CreateLight(l["type"].get<int>(), colour, hasVector ? &vector : nullptr);
      // Only a light with a name is also attached as a child node of the scene.
      if (light && l.contains("name") && l["name"].is_string()) {
        light->SetName(l["name"].get<std::string>().c_str());
        scene->AddChild(*light);
      }
    }
  }
  // Must stay after the object loop: MakeModelObject takes the same lock through GetModelData, and
  // holding it there would deadlock. It also means other threads see the scene only with its
  // contents in place.
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Scenes.push_back(scene.Get());
  return scene;
}

// The current scene is the one added last, or null in an empty world. The lock covers the lookup
// alone, so the pointer is good only as long as someone still holds the scene.
i_Scene3D* cl_StandInWorld::GetCurrentScene() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Scenes.empty() ? nullptr : m_Scenes.back().Get();
}

i_Object3D* cl_StandInWorld::CreateObject(kernel::cl_PropertyHolder const& description) {
  char const* fileName = description.GetValueString("FileName");
  if (!fileName) {
    RenderLog(EN_RENDER_WARNING, "CreateObject: the description names no \"FileName\"");
    return nullptr;
  }
  i_Object3D* object = MakeModelObject(fileName);
  if (object) {
    if (char const* cache = description.GetValueString("AnimCache")) {
      object->SetValueString("AnimCache", cache);
      // Characters share one animation set; a model without animations of its own plays it.
      auto* own = ::yarvo::DynamicCast<cl_StandInObject>(object);
      // An "AnimCache" of "hero" asks for "characters/hero.nif", whose data comes from
      // "characters/hero.model.json". The cache makes objects with the same set share one copy.
      std::shared_ptr<st_ModelData const> set =
          GetModelData(("characters/" + std::string(cache) + ".nif").c_str());
      // A model with animations of its own keeps them, and a set that cannot be loaded leaves the
      // object as it was rather than failing the call.
      if (own && set && own->GetModel() && own->GetModel()->animations.empty()) {
        cl_SmartPointer<cl_RootRef> animated =
            own->GetInterface(&i_AnimatedObject3D::m_cs, nullptr);
        if (auto* animation = ::yarvo::DynamicCast<cl_StandInAnimation>(animated.Get()))
          animation->SetModel(set);
      }
    }
    // Copied whether or not an "AnimCache" was named.
    object->SetValueInt("Animated", description.GetValueInt("Animated"));
  }
  return object;
}

i_AnimatedObject3D* cl_StandInWorld::CreateAnimatedObject() { return new cl_StandInAnimation(); }

// Builds the object as CreateObject does, but without the animation set or the "Animated" value.
i_Object3D* cl_StandInWorld::LoadModel(char const* fileName) { return MakeModelObject(fileName); }

}  // namespace yarvo::platform::renderer
