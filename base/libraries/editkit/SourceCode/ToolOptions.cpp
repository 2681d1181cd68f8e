// The editor's options: one core node "Options" whose integer properties are the settings,
// kept as the single object of a serialise-stream file in the write root.
#include "editkit/Tool.h"
#include "kernel/PlainNodeStream.h"
#include "services/FileSerializeStream.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::editkit {

namespace {

struct st_OptionDefault {
  char const* m_Key;
  int m_Value;
};

// A key that reads 0 (missing or stored as 0) takes its default, so "InvertedMouse" is never 0.
constexpr st_OptionDefault kOptionDefaults[] = {
    {"MoveSpeedMouse", 30}, {"MoveSpeedKeys", 6000}, {"InvertedMouse", -1},
    {"RangeOfSight", 20},   {"GridSize", 0},         {"HandleSize", 0},
    {"Snap Tolerance", 0},  {"Snap DistanceX", 0},   {"Snap DistanceY", 0},
};

void ApplyDefaults(kernel::cl_CoreNode& options) {
  for (st_OptionDefault const& option : kOptionDefaults)
    if (options.GetValueInt(option.m_Key) == 0) options.SetValueInt(option.m_Key, option.m_Value);
}

// The file is the user's to edit: it may make a plain node and its properties, nothing else.
cl_SmartPointer<kernel::cl_CoreNode> ReadOptionsFile() {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  if (!files->Exists(cl_Tool::kOptionsFile, services::cl_FileSystem::EN_LOCATION_WRITE))
    return nullptr;
  services::cl_FileSerializeStream stream;
  kernel::LimitToPlainNodes(stream);
  if (!stream.Load(cl_Tool::kOptionsFile, services::cl_FileSystem::EN_LOCATION_WRITE))
    return nullptr;
  if (stream.GetSerializeableCnt() != 1) return nullptr;
  // Exactly a plain node: a derived class in the file would have been refused above.
  return yarvo::DynamicCast<kernel::cl_CoreNode>(stream.GetSerializeable(0));
}

}  // namespace

void cl_Tool::LoadOptions() {
  cl_SmartPointer<kernel::cl_CoreNode> options = ReadOptionsFile();
  if (!options) options = new kernel::cl_CoreNode();
  options->SetName("Options");
  ApplyDefaults(*options);
  if (kernel::cl_CoreNode* old = FindChild("Options")) RemoveChild(*old);
  AddChild(*options);
}

bool cl_Tool::SaveOptions() {
  kernel::cl_CoreNode* options = FindChild("Options");
  if (!options) return false;
  services::cl_FileSerializeStream stream;
  stream.AddSerializeable(*options);
  if (!stream.Save(kOptionsFile, 0)) {
    services::cl_LogSystem::GetInstance()->LogError("#E cl_Tool : could not write %s",
                                                    kOptionsFile);
    return false;
  }
  return true;
}

}  // namespace yarvo::editkit
