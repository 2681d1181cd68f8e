// Model descriptors: the node tree, bounds, materials and animations of one model file, parsed
// once per world and shared by every object made from it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "services/Maths.h"

namespace yarvo::platform::renderer {

struct st_NodeData {
  std::string name;
  int parent = -1;  // index into the model's nodes, -1 for the model itself
  std::string kind = "node";
  services::cl_Vector3 translation, rotation;
  float scale = 1.0f;
  // A part of a model that draws with materials of its own (a hair of a library, say).
  std::vector<std::string> materials;
};

struct st_AnimationData {
  std::string name;
  float length = 0.0f;
  std::vector<std::pair<float, std::string>> events;
};

struct st_MaterialData {
  std::string name, technique;
  std::vector<std::string> textures;
};

// One model descriptor, shared by every object made from it.
struct st_ModelData {
  std::string fileName;
  std::vector<st_NodeData> nodes;
  bool hasBounds = false;
  services::cl_Vector3 boundMin, boundMax;
  std::vector<st_MaterialData> materials;
  std::vector<st_AnimationData> animations;
  bool pickable = true;
};

// Parses a model descriptor; null and a log line for bad or oversized data.
std::shared_ptr<st_ModelData const> ParseModel(char const* fileName,
                                               std::vector<unsigned char> const& bytes);

}  // namespace yarvo::platform::renderer
