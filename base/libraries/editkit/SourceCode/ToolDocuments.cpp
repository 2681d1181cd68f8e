// The tool's files: world documents, the raw copy of the GUI tree, particle-system files, and
// the identifier lists through which the editor hands object lists to its commands as text.
// Every file read here may only make the classes its kind holds.
#include <climits>
#include <cstdlib>
#include <string>

#include "drawcore/Particle3D.h"
#include "editkit/Tool.h"
#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyMap.h"
#include "kernel/String.h"
#include "playcore/Game.h"
#include "playcore/SimWorld.h"
#include "playcore/SimulationController.h"
#include "playcore/Sprite.h"
#include "playcore/WinContainer.h"
#include "playcore/Window.h"
#include "playcore/WindowManager.h"
#include "services/FileSerializeStream.h"
#include "services/Log.h"

namespace yarvo::editkit {

namespace {

// Moves editor content between files and the live node tree, and object lists between arrays and
// comma-separated text. Loading puts a class limit on a stream, reads the file and only then
// touches the tree, so a file that fails to load changes nothing there. Saving hands nodes to a
// stream and writes them in one go; for selected GUI elements this means taking them out of their
// parents until the file is written. Loaded GUI elements get fresh selection group numbers from a
// shared counter, and GUI and particle loading report the new objects by identifier.
services::cl_LogSystem* ToolDocumentsLog() { return services::cl_LogSystem::GetInstance(); }

// A world document: nodes of any kind (the world, its objects and their parts) with their
// properties; nothing that is no core node or property.
void LimitToWorldClasses(kernel::cl_SerializeStream& stream) {
  // The flag beside a class says whether classes derived from it may be made too: any node and any
  // property kind passes, while the holder, map and ID classes are taken exactly as named.
  stream.LimitClasses({{&kernel::cl_CoreNode::m_cs, true},
                       {&kernel::cl_PropertyHolder::m_cs, false},
                       {&kernel::cl_PropertyMap::m_cs, false},
                       {&kernel::cl_PropertyID::m_cs, false},
                       {&kernel::cl_Property::m_cs, true}});
}

// A particle-system file: systems, their effect and controller parts, and properties.
void LimitToParticleClasses(kernel::cl_SerializeStream& stream) {
  // Unlike in a world document, cl_CoreNode stands here with false: a plain node passes, but other
  // node kinds must derive from one of the three particle interfaces.
  stream.LimitClasses({{&drawcore::i_ParticleSystem::m_cs, true},
                       {&drawcore::i_ParticleFX::m_cs, true},
                       {&drawcore::i_ParticleCtlr::m_cs, true},
                       {&kernel::cl_CoreNode::m_cs, false},
                       {&kernel::cl_PropertyMap::m_cs, false},
                       {&kernel::cl_PropertyID::m_cs, false},
                       {&kernel::cl_Property::m_cs, true}});
}

// The game's simulation controller: the node "Controller" of the game, or its module of that
// kind.
playcore::cl_SimulationController* FindSimulationController() {
  auto* core = kernel::cl_Core::GetInstance();
  // The node path is tried first; the module lookup is the fallback when that node is absent or of
  // another class. Null comes back when neither gives a controller.
  if (auto* controller = yarvo::DynamicCast<playcore::cl_SimulationController>(
          core->FindNode("\\Application\\Game\\Controller")))
    return controller;
  auto* game = yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game"));
  return game ? yarvo::DynamicCast<playcore::cl_SimulationController>(
                    game->GetModuleByName("SimulationController"))
              : nullptr;
}

}  // namespace

bool cl_Tool::LoadDocument(char const* path) {
  if (!path) return false;
  playcore::cl_SimulationController* controller = FindSimulationController();
  if (!controller) {
    ToolDocumentsLog()->LogError("#E Load Document failed: %s", "no simulation controller");
    return false;
  }
  // The file is read before the current world goes: a document that cannot be loaded leaves
  // the world being edited in place.
  services::cl_FileSerializeStream stream;
  // The limit has to be set before Load, because Load is the step that makes the objects.
  LimitToWorldClasses(stream);
  if (!stream.Load(path)) {
    ToolDocumentsLog()->LogError("#E Load Document failed: %s", stream.GetLastError());
    return false;
  }
  // Only the first object in the file counts. An empty file, or a first object of another class,
  // gives null and ends the load with the current world still attached.
  cl_SmartPointer<playcore::cl_SimWorld> world =
      stream.GetSerializeableCnt() > 0
          ? yarvo::DynamicCast<playcore::cl_SimWorld>(stream.GetSerializeable(0))
          : nullptr;
  if (!world) {
    ToolDocumentsLog()->LogError("#E No world in file found !");
    return false;
  }
  world->SetValueString("File Location", path);
  // The old world goes before the new one is attached. Every check that can refuse the document
  // has to stay above this line, since nothing below can bring the old world back.
  controller->DeleteWorld();
  controller->AttachWorld(*world);
  controller->PhysicsFrame(0.0f, 0.0f);
  return true;
}

bool cl_Tool::SaveAllGUIObjects(char const* path) {
  playcore::cl_WindowManager* windows = playcore::cl_WindowManager::GetInstance();
  return path && windows && windows->SaveWindows(path);
}

// Builds a tree of plain nodes shaped like the source tree, calling itself for each child. The
// real class of a node survives only as text in "class_name", so the result can be stored without
// the GUI classes themselves. Null child slots are skipped, so child indexes in the copy can be
// lower than in the source.
cl_SmartPointer<kernel::cl_CoreNode> cl_Tool::DuplicateCoreNode(kernel::cl_CoreNode const* node) {
  if (!node) return nullptr;
  cl_SmartPointer<kernel::cl_CoreNode> copy = new kernel::cl_CoreNode();
  if (node->GetName()) copy->SetName(node->GetName());
  copy->CopyAllProperties(*node);
  // Set after CopyAllProperties, so that a "class_name" property copied from the source cannot
  // replace the real class name.
  copy->SetValueString("class_name", node->GetCreateStruct()->m_ClassName);
  for (int i = 0; i < node->GetChildCnt(); ++i)
    if (kernel::cl_CoreNode* child = node->GetChildAt(i)) {
      cl_SmartPointer<kernel::cl_CoreNode> childCopy = DuplicateCoreNode(child);
      copy->AddChild(*childCopy);
    }
  return copy;
}

bool cl_Tool::SaveGUIRaw(char const* path) {
  if (!path) return false;
  // The whole path is lowered, not just the extension, and the last ".gui" is swapped:
  // "Layouts/Main.GUI" is written as "layouts/main.raw". A path without ".gui" keeps its ending.
  std::string raw = kernel::LowerAscii(path);
  size_t extension = raw.rfind(".gui");
  if (extension != std::string::npos) raw.replace(extension, 4, ".raw");
  cl_SmartPointer<kernel::cl_CoreNode> copy =
      DuplicateCoreNode(kernel::cl_Core::GetInstance()->FindNode("\\GUI"));
  if (!copy) {
    ToolDocumentsLog()->LogError("#E cl_Tool : SaveGUIRaw finds no \\GUI");
    return false;
  }
  services::cl_FileSerializeStream stream;
  stream.AddSerializeable(*copy);
  if (!stream.Save(raw.c_str(), 0)) {
    ToolDocumentsLog()->LogError("#E cl_Tool : SaveGUIRaw cannot write %s", raw.c_str());
    return false;
  }
  return true;
}

// Saves the linked elements as top-level objects: note each place, take the element out of its
// parent, write the file, then put everything back. The live GUI is changed in between, so no
// early return may be added between the two later loops.
bool cl_Tool::SaveSelectedGUIObjects(char const* path) {
  kernel::cl_CoreNode* selection = FindChild("Selection");
  if (!path || !selection) return false;
  // Where each element sat, to put it back after the save.
  struct st_Place {
    // Holds the element while it belongs to no parent; without this reference, unregistering could
    // destroy it before it is put back.
    cl_SmartPointer<playcore::i_2DObject> m_spElement;
    playcore::cl_WinContainer* m_pParent;
    int m_ZOrder;
    playcore::cl_WinCoordinates m_Position;
  };
  std::vector<st_Place> places;
  for (int i = 0; i < selection->GetLinkCnt(); ++i) {
    auto* element = yarvo::DynamicCast<playcore::i_2DObject>(selection->GetLinkAt(i));
    // One link that is no 2D object refuses the whole save. This is decided while places are still
    // being collected, so no element has been moved yet.
    if (!element) return false;
    places.push_back({element, element->GetParentWindow(), 0, element->GetPosition()});
  }
  playcore::cl_WindowManager* windows = playcore::cl_WindowManager::GetInstance();
  services::cl_FileSerializeStream stream;
  for (st_Place& place : places) {
    playcore::i_2DObject& element = *place.m_spElement;
    // The z order has to be read before Unregister, while the parent still lists the element.
    // Elements without a parent are looked up in the window manager instead; if that is missing
    // too, the order stays 0.
    if (place.m_pParent)
      place.m_pParent->GetZOrderValue(&element, place.m_ZOrder);
    else if (windows)
      windows->GetZOrderValue(&element, place.m_ZOrder);
    if (place.m_pParent) element.Unregister();
    // The noted position is set again once the element stands alone, and the screen coordinates
    // are worked out anew for its place without a parent.
    element.SetPosition(place.m_Position);
    element.CalcScreenCoordinates(true);
    stream.AddSerializeable(element);
  }
  // The result is kept rather than returned at once, because the elements must go back to their
  // parents even when writing fails.
  bool saved = stream.Save(path, 0);
  for (st_Place& place : places) {
    // Elements without a parent were never unregistered, so they need no way back.
    if (!place.m_pParent) continue;
    playcore::i_2DObject& element = *place.m_spElement;
    if (auto* sprite = yarvo::DynamicCast<playcore::cl_Sprite>(&element)) {
      place.m_pParent->Register(*sprite, 0, true);
      sprite->SetPosition(place.m_Position);
    } else if (auto* window = yarvo::DynamicCast<playcore::cl_Window>(&element)) {
      place.m_pParent->Register(*window, -1, 0, true);
      window->SetPosition(place.m_Position.GetX(), place.m_Position.GetY(),
                          place.m_Position.GetWidth(), place.m_Position.GetHeight());
    }
    // Comes after Register, since the element must be back in its parent before its order there
    // can be changed.
    element.ChangeThisZOrder(playcore::EN_ZORDER_BACKWARD, place.m_ZOrder);
  }
  return saved;
}

void cl_Tool::LoadGUIObjects(char const* path, std::vector<int>& ids, int dx, int dy) {
  // Cleared before anything can fail, so a null path or an unreadable file leaves an empty list
  // and not identifiers from an earlier call.
  ids.clear();
  if (!path) return;
  services::cl_FileSerializeStream stream;
  playcore::cl_WindowManager::LimitToLayoutClasses(stream);
  if (!stream.Load(path)) return;
  playcore::cl_WindowManager* windows = playcore::cl_WindowManager::GetInstance();
  std::map<int, int> groups;  // one map for the whole file
  for (int i = 0; i < stream.GetSerializeableCnt(); ++i) {
    auto* element = yarvo::DynamicCast<playcore::i_2DObject>(stream.GetSerializeable(i));
    if (!element) continue;
    if (auto* window = yarvo::DynamicCast<playcore::cl_Window>(element)) {
      if (windows) windows->Register(*window, -1, true);
      element->Move(dx, dy);
    } else if (auto* sprite = yarvo::DynamicCast<playcore::cl_Sprite>(element)) {
      if (windows) windows->Register(*sprite, true);
      element->Move(dx, dy);
    }
    // Gives groups from the file new numbers, so they cannot merge with groups already in use.
    // With the counter at 12, elements of groups 5, 5 and 7 become 12, 12 and 13.
    RecursiveMapGID(*element, groups);
    ids.push_back(element->GetUniqueID());
  }
}

bool cl_Tool::SaveAllPSObjects(char const* path) {
  kernel::cl_CoreNode* systems = kernel::cl_Core::GetInstance()->FindNode("\\ParticleSystems");
  // Having nothing to save counts as success. No file is written then, and one already at that
  // path stays as it was.
  if (!path || !systems || systems->GetChildCnt() == 0) return true;
  services::cl_FileSerializeStream stream;
  for (int i = 0; i < systems->GetChildCnt(); ++i)
    if (auto* system = yarvo::DynamicCast<drawcore::i_ParticleSystem>(systems->GetChildAt(i)))
      stream.AddSerializeable(*system);
  if (!stream.Save(path, 0)) {
    ToolDocumentsLog()->LogError("#E cl_Tool : SaveAllPSObjects cannot write %s", path);
    return false;
  }
  return true;
}

void cl_Tool::LoadPSObjects(char const* path, std::vector<int>& ids) {
  kernel::cl_CoreNode* systems = kernel::cl_Core::GetInstance()->FindNode("\\ParticleSystems");
  if (!systems) {
    ToolDocumentsLog()->LogError("#E cl_Tool : LoadPSObjects needs \\ParticleSystems");
    return;
  }
  if (!path) return;
  services::cl_FileSerializeStream stream;
  LimitToParticleClasses(stream);
  if (!stream.Load(path)) return;
  for (int i = 0; i < stream.GetSerializeableCnt(); ++i)
    if (auto* system = yarvo::DynamicCast<drawcore::i_ParticleSystem>(stream.GetSerializeable(i))) {
      systems->AddChild(*system);
      // Identifiers are added to what the caller's list already holds; unlike LoadGUIObjects, this
      // method does not clear it first.
      ids.push_back(system->GetUniqueID());
    }
}

// ---- identifier lists and selection groups

namespace {

// Calls `take` with the number of every piece of the text that reads other than 0.
template <class Take>
void ForEachID(char const* text, Take take) {
  // Longest piece that is read; the buffer has one more place for the terminator. A longer piece
  // still delivers the number from its first 30 characters, and the rest of the text is dropped.
  constexpr int kPieceLength = 30;
  char piece[kPieceLength + 1];
  int length = 0;
  auto finish = [&] {
    piece[length] = '\0';
    // Leading digits; a number no int holds reads as nothing.
    long long value = std::strtoll(piece, nullptr, 10);
    // A number outside the int range becomes 0 and is skipped instead of being cut down to some
    // other valid identifier: "4294967297" gives nothing, not 1. Empty pieces and words also read
    // as 0, so "12,,abc,7x" yields 12 and 7.
    int id = value > INT_MAX || value < INT_MIN ? 0 : static_cast<int>(value);
    if (id != 0) take(id);
    length = 0;
  };
  for (char const* c = text;; ++c) {
    if (*c == '\0') {
      finish();
      return;
    }
    if (*c == ',') {
      finish();
      continue;
    }
    if (length == kPieceLength) {  // a 31st character ends the list
      finish();
      return;
    }
    piece[length++] = *c;
  }
}

}  // namespace

// Appends to the array without clearing it. True means only that there was a text; the array may
// have gained nothing.
bool cl_Tool::ConvertNodeIDString(char const* text, kernel::cl_Array<int>& ids) {
  if (!text) return false;
  ForEachID(text, [&ids](int id) { ids.Add(id); });
  return true;
}

bool cl_Tool::ConvertNodeIDString(char const* text, kernel::cl_Array<kernel::cl_CoreNode*>& nodes) {
  if (!text) return false;
  auto* core = kernel::cl_Core::GetInstance();
  ForEachID(text, [&nodes, core](int id) {
    // Identifiers that match no node are left out, so the result can be shorter than the list and
    // positions in the two need not agree.
    if (kernel::cl_CoreNode* node = core->GetNodeByID(id)) nodes.Add(node);
  });
  return true;
}

// Writes the form that ConvertNodeIDString reads: 12 and 7 become "12,7". The text is appended to
// what the string holds, with no comma in between, and an empty array leaves the string alone.
void cl_Tool::ExpandNodeIDsToString(kernel::cl_Array<int> const& ids, kernel::cl_String& out) {
  std::string text;
  for (int i = 0; i < ids.GetSize(); ++i) {
    if (i > 0) text += ",";
    text += std::to_string(ids[i]);
  }
  if (!text.empty()) out += text.c_str();
}

void cl_Tool::ExpandSelectionToString(kernel::cl_String& out) {
  kernel::cl_Array<int> ids;
  if (kernel::cl_CoreNode* selection = FindChild("Selection"))
    for (int i = 0; i < selection->GetLinkCnt(); ++i)
      if (auto* node = yarvo::DynamicCast<kernel::cl_CoreNode>(selection->GetLinkAt(i)))
        ids.Add(node->GetUniqueID());
  ExpandNodeIDsToString(ids, out);
}

int cl_Tool::GetGroupID() { return ms_NextGroupID++; }

void cl_Tool::RecursiveMapGID(kernel::cl_CoreNode& node, std::map<int, int>& map) {
  int group = -1;
  // A group of -1 means no group, as does a missing property; such nodes keep what they have, but
  // their children are still visited.
  if (node.GetValueInt("SelectionGroupID", group) && group != -1) {
    auto found = map.find(group);
    // The first node of an old group draws a new number and later ones find it in the map. Sharing
    // one map across calls is what keeps a group together when its members lie in separate trees.
    if (found == map.end()) found = map.emplace(group, GetGroupID()).first;
    node.SetValueInt("SelectionGroupID", found->second);
  }
  for (int i = 0; i < node.GetChildCnt(); ++i)
    if (kernel::cl_CoreNode* child = node.GetChildAt(i)) RecursiveMapGID(*child, map);
}

}  // namespace yarvo::editkit
