// The resource manager: its collectors as children, the category nodes under "\Resources" they
// fill, and the announcement of a picked resource.
#include "editkit/ToolResourceMgr.h"

#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "playcore/GameModule.h"
#include "services/Log.h"
#include "shellkit/Application.h"
#include "shellkit/ProcessInfo.h"

namespace yarvo::editkit {

// Lets collectors fill category nodes under one shared resource node and tells game modules when a
// resource is picked. Collectors are children of the manager, made by class name; each is paired
// by name with a category node, created the first time the collector is updated. A picked resource
// is traced up to its category, whose links name the modules that receive the command. Collectors
// registered after Init stay unfilled until UpdateResources is called, since registering does not
// run them.
YARVO_IMPLEMENT_CLASS(cl_ResourceCategory, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_ResourceCollector, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_ResourceSelectionCommand, playcore::cl_Command, 0)
YARVO_IMPLEMENT_INTERFACE(i_ToolUI, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_ToolResourceMgr, kernel::cl_CoreNode, 0)

namespace {

constexpr char kResourcesPath[] = "\\Resources";

// Hands back an object the registry made that nobody is going to hold.
void ToolResourceMgrDiscard(cl_Root* object) {
  // A counted object is released by letting a smart pointer take it and go out of scope; anything
  // else has no count and is deleted directly.
  if (auto* counted = yarvo::DynamicCast<cl_RootRef>(object)) {
    cl_SmartPointer<cl_RootRef> drop = counted;
  } else {
    delete object;
  }
}

}  // namespace

// ---- the base collector

bool cl_ResourceCollector::Init() {
  // A second Init without a CleanUp between them reports false and changes nothing.
  if (m_Initialised) return false;
  m_Initialised = 1;
  return true;
}

bool cl_ResourceCollector::CleanUp() {
  if (!m_Initialised) return false;
  m_Initialised = 0;
  return true;
}

bool cl_ResourceCollector::UpdateResources(kernel::cl_CoreNode*) { return true; }

// The base version makes a plain node bearing the parent's name, but does not attach it; the
// caller has to take hold of the new node.
kernel::cl_CoreNode* cl_ResourceCollector::CreateResource(kernel::cl_CoreNode* parent) {
  auto* node = new kernel::cl_CoreNode();
  if (parent && parent->GetName()) node->SetName(parent->GetName());
  return node;
}

void cl_ResourceCollector::ClearResources(kernel::cl_CoreNode* category) {
  if (!category) return;
  for (int i = 0; i < category->GetChildCnt(); ++i) category->SetChildAt(nullptr, i);
}

// ---- the manager

cl_ToolResourceMgr::~cl_ToolResourceMgr() {
  if (m_Initialised) CleanUp();
}

bool cl_ToolResourceMgr::Init() {
  if (m_Initialised) return false;
  UpdateResources(nullptr);
  m_Initialised = 1;
  return true;
}

bool cl_ToolResourceMgr::CleanUp() {
  if (!m_Initialised) return false;
  CleanUpHierarchy();
  auto* core = kernel::cl_Core::GetInstance();
  if (kernel::cl_CoreNode* resources = core->FindNode(kResourcesPath)) {
    // Keeps the node alive through its own clean-up and until the core has let go of it.
    cl_SmartPointer<kernel::cl_CoreNode> held = resources;
    resources->CleanUpHierarchy();
    core->UnregisterNode(*resources);
  }
  m_Initialised = 0;
  return true;
}

bool cl_ToolResourceMgr::RegisterResourceCategory(char const* name, char const* className) {
  if (!name || !className) return false;
  cl_Root* object = cl_ClassRegistrar::CreateObject(className);
  cl_SmartPointer<cl_ResourceCollector> collector =
      yarvo::DynamicCast<cl_ResourceCollector>(object);
  if (!collector) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E cl_ToolResourceMgr : %s is no resource collector", className);
    ToolResourceMgrDiscard(object);
    return false;
  }
  // The new collector must initialise before the old one of that name is removed, so a failure
  // leaves the existing collector in place.
  if (!collector->Init()) return false;
  if (kernel::cl_CoreNode* old = FindChild(name)) RemoveChild(*old);
  collector->SetName(name);
  AddChild(*collector);
  return true;
}

// A null category updates all named collectors. A name that matches none still returns true; false
// means the resource node could not be registered.
bool cl_ToolResourceMgr::UpdateResources(char const* category) {
  auto* core = kernel::cl_Core::GetInstance();
  kernel::cl_CoreNode* resources = core->FindNode(kResourcesPath);
  if (!resources) {
    cl_SmartPointer<kernel::cl_CoreNode> made = new kernel::cl_CoreNode("Resources");
    if (!core->RegisterNode(*made, kResourcesPath)) return false;
    // From here the core's registration keeps the new node alive, as the local smart pointer ends
    // with this block.
    resources = made;
  }
  for (int i = 0; i < GetChildCnt(); ++i) {
    auto* collector = yarvo::DynamicCast<cl_ResourceCollector>(GetChildAt(i));
    if (!collector || !collector->GetName()) continue;
    if (category && std::string_view(collector->GetName()) != category) continue;
    UpdateCollector(*collector, *resources);
  }
  return true;
}

bool cl_ToolResourceMgr::UpdateCollector(cl_ResourceCollector& collector,
                                         kernel::cl_CoreNode& resources) {
  // An existing category is used again rather than replaced, which keeps its links and so the
  // modules that TriggerResourceSelection informs.
  auto* category =
      yarvo::DynamicCast<cl_ResourceCategory>(resources.FindChild(collector.GetName()));
  if (!category) {
    cl_SmartPointer<cl_ResourceCategory> made = new cl_ResourceCategory();
    made->SetName(collector.GetName());
    resources.AddChild(*made);
    category = made;
  }
  collector.UpdateResources(category);
  return true;
}

kernel::cl_CoreNode* cl_ToolResourceMgr::CreateNewResource(char const* category,
                                                           kernel::cl_CoreNode* parent) {
  auto* collector =
      category ? yarvo::DynamicCast<cl_ResourceCollector>(FindChild(category)) : nullptr;
  return collector ? collector->CreateResource(parent) : nullptr;
}

void cl_ToolResourceMgr::TriggerResourceSelection(kernel::cl_CoreNode* resource) {
  if (!resource) return;
  cl_ResourceCategory* category = nullptr;
  // The search starts at the parent and stops at the nearest category, so subfolders between the
  // two do no harm. A resource outside any category is ignored.
  for (kernel::cl_CoreNode* node = resource->GetParent(); node && !category;
       node = node->GetParent())
    category = yarvo::DynamicCast<cl_ResourceCategory>(node);
  if (!category) return;
  // The command lives on the stack and is shared by all linked modules; it is gone once this
  // method returns.
  cl_ResourceSelectionCommand command(*resource);
  for (int i = 0; i < category->GetLinkCnt(); ++i)
    if (auto* module = yarvo::DynamicCast<playcore::cl_GameModule>(category->GetLinkAt(i)))
      module->ProcessCommand(command);
}

kernel::cl_String cl_ToolResourceMgr::GetWorkingDirectory() {
  shellkit::i_Application* application = shellkit::i_Application::GetInstance();
  shellkit::cl_ProcessInfo* info = application ? application->GetProcessInfo() : nullptr;
  // Without an application or its process info the result is an empty string.
  return info ? info->GetApplicationPath() : kernel::cl_String("");
}

}  // namespace yarvo::editkit
