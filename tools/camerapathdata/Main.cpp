// camerapathdata <description.json> <path file>: makes a camera path file, the node tree the
// camera drive flies, from its readable description:
//   {"duration": 12,                                   optional: the flight's seconds
//    "keys": [{"pos": [x, y, z], "rot": [x, y, z]}, ...]}   each key may lack either
// The root node carries "CamDriveDuration", its children in order are the keys with the vector
// properties "Pos" and "Rot" (degrees). A description it cannot read fails the whole file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "services/FileSerializeStream.h"
#include "services/FileSystem.h"

namespace {

using namespace yarvo;
using nlohmann::json;

int Fail(char const* file, std::string const& why) {
  std::fprintf(stderr, "camerapathdata: %s: %s\n", file, why.c_str());
  return 1;
}

// Three numbers, or false.
bool VectorOf(json const& value, services::cl_Vector3& out) {
  if (!value.is_array() || value.size() != 3) return false;
  for (auto const& number : value)
    if (!number.is_number()) return false;
  out.Set(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: camerapathdata <description.json> <path file>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) return Fail(argv[1], "cannot read the description");
  json const description = json::parse(in, nullptr, false);
  if (description.is_discarded() || !description.is_object())
    return Fail(argv[1], "no JSON object");
  json const keys = description.value("keys", json());
  if (!keys.is_array() || keys.size() < 2) return Fail(argv[1], "a path needs two keys or more");

  [[maybe_unused]] static kernel::cl_Core* core = new kernel::cl_Core();  // numbers the nodes
  cl_SmartPointer<kernel::cl_CoreNode> root = new kernel::cl_CoreNode("CameraPath");
  if (description.contains("duration")) {
    if (!description["duration"].is_number_integer())
      return Fail(argv[1], "\"duration\" is a whole number of seconds");
    root->SetValueInt("CamDriveDuration", description["duration"].get<int>());
  }
  int number = 0;
  for (auto const& key : keys) {
    if (!key.is_object()) return Fail(argv[1], "key " + std::to_string(number) + " is no object");
    cl_SmartPointer<kernel::cl_CoreNode> node =
        new kernel::cl_CoreNode(("Key" + std::to_string(number)).c_str());
    for (auto const& [field, name] : {std::pair{"pos", "Pos"}, std::pair{"rot", "Rot"}}) {
      if (!key.contains(field)) continue;
      services::cl_Vector3 value;
      if (!VectorOf(key[field], value))
        return Fail(argv[1],
                    "key " + std::to_string(number) + ": \"" + field + "\" is three numbers");
      drawcore::cl_VectorProperty::SetValueVector(*node, name, value);
    }
    root->AddChild(*node);
    ++number;
  }
  // The output's folder becomes every root, so the stream writes the file by its bare name.
  std::filesystem::path const out = std::filesystem::absolute(argv[2]);
  std::string const folder = out.parent_path().string();
  std::filesystem::create_directories(folder);
  if (!services::cl_FileSystem::GetInstance()->Init(folder.c_str(), folder.c_str(), folder.c_str()))
    return Fail(argv[2], "cannot use its folder");
  services::cl_FileSerializeStream stream;
  stream.AddSerializeable(*root);
  if (!stream.Save(out.filename().string().c_str())) return Fail(argv[2], "cannot write it");
  return 0;
}
