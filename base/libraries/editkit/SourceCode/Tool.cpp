// The tool's life (its children, the bound editor commands), the road of a script command into
// the undo history, and putting objects into the engine and taking them out.
#include "editkit/Tool.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "drawcore/Layer2D.h"
#include "drawcore/Particle3D.h"
#include "drawcore/Renderer3D.h"
#include "editkit/AbstractCommand.h"
#include "editkit/ObjectCreationHelper.h"
#include "editkit/Selection.h"
#include "editkit/TerrainTool.h"
#include "editkit/ToolResourceMgr.h"
#include "editkit/ToolScript.h"
#include "editkit/UndoHistory.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "playcore/Game.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "playcore/Sprite.h"
#include "playcore/WinContainer.h"
#include "playcore/Window.h"
#include "playcore/WindowManager.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::editkit {

// Runs the editor's centre: Init hangs the selection, undo history, terrain tool, resource manager
// and creation helper under the tool as children and binds the script commands. A bound command
// comes back through ProcessCustomCommand, which passes its arguments to ProcessScriptCommand.
// There the command object is created by class name, set up and handed to the undo history, which
// runs it. AttachObject and DetachObject are the matching pair that enters an object into the
// world, the window manager or the particle system and takes it out again.
YARVO_IMPLEMENT_CLASS(cl_Tool, kernel::cl_CoreNode, 0)

namespace {

// Init names the layer with this and CleanUp finds it again by the same name, so both must keep
// using the one constant.
constexpr char kLayerName[] = "ToolUILayer";

// The editor commands scripts call by name, and the classes the editor registers for them.
struct st_EditorCommand {
  char const* m_Name;
  char const* m_ClassName;
};

// Init passes both strings on when it binds a command. The class name has to match the registered
// class exactly, because commands are created from that name at run time and the compiler can't
// check it.
constexpr st_EditorCommand kEditorCommands[] = {
    {"Group", "cl_ToolGroupCommand"},
    {"Select", "cl_ToolSelectCommand"},
    {"Unselect", "cl_ToolUnselectCommand"},
    {"UnselectAll", "cl_ToolUnselectAllCommand"},
    {"Move", "cl_ToolMoveCommand"},
    {"MoveAlt", "cl_ToolMoveAltCommand"},
    {"Rotate", "cl_ToolRotationCommand"},
    {"Delete", "cl_ToolDeleteCommand"},
    {"SetPropValue", "cl_ToolSetPropertyCommand"},
    {"CreateBuilding", "cl_CreateBuildingCommand"},
    {"CreateFence", "cl_CreateFenceCommand"},
    {"CreateDecorator", "cl_CreateDecoratorCommand"},
    {"CreateResource", "cl_CreateResourceCommand"},
    {"CreateSettlement", "cl_CreateSettlementCommand"},
    {"ObjectSetBrush", "cl_ObjectSetBrushCommand"},
    {"TweakTerrain", "cl_TerrainRectCommand"},
    {"LoadGUIObjects", "cl_GUILoadObjectsCmd"},
    {"CreateGUIWindow", "cl_GUICreateWindowCmd"},
    {"MoveGUIWindow", "cl_GUIMoveWindowCmd"},
    {"AssignGUIResource", "cl_GUIAssignResourceCmd"},
    {"DockGUIWindow", "cl_GUIDockWindowCmd"},
    {"ScaleGUIWindow", "cl_GUIScaleWindowCmd"},
    {"Shift", "cl_ToolShiftCommand"},
    {"DockObject", "cl_DockObjectCommand"},
    {"LoadPSObjects", "cl_PSLoadObjectsCmd"},
    {"CreateParticleSystem", "cl_PSCreateCmd"},
    {"CreateParticleFX", "cl_PSCreateFXCmd"},
    {"CreateParticleCtlr", "cl_PSCreateCtlrCmd"},
    {"SetParticleTexture", "cl_PSSetTextureCmd"},
    {"SetDecorator", "cl_SetDecoratorCommand"},
    {"CreateRiversplinepoint", "cl_CreateRiversplinepointCommand"},
    {"RemoveRiversplinepoint", "cl_RemoveRiversplinepointCommand"},
    {"SelectRiversplinepoint", "cl_SelectRiversplinepointCommand"},
    {"ScaleRiversplinepoint", "cl_ScaleRiversplinepointCommand"},
    {"ProcessRiver", "cl_ProcessRiverCommand"},
    {"CreateAreaEdge", "cl_CreateAreaEdgeCommand"},
    {"RemoveAreaEdge", "cl_RemoveAreaEdgeCommand"},
    {"RemoveArea", "cl_RemoveAreaCommand"},
    {"CreateArea", "cl_CreateAreaCommand"},
    {"ChangeLightProperty", "cl_ChangeLightPropCommand"},
    {"ChangeSeason", "cl_ChangeSeasonCommand"},
    {"ChangeTexturePoolProperty", "cl_ChangeTexturePoolProperty"},
    {"ChangeTexturePool", "cl_ChangeTexturePool"},
    {"ChangeSceneLightProperty", "cl_ChangeSceneLightProperty"},
    {"SwitchMoverRotator", "cl_SwitchMoverRotatorCommand"},
    {"CopyPasteNode", "cl_CopyPasteNode"},
    {"CreateLocator", "cl_CreateLocatorCommand"},
    {"CreateSoundSource", "cl_CreateSoundSourceCommand"},
};
// Adding or removing a command stops the build until the number here is changed as well, so an
// entry can't get lost unnoticed.
static_assert(std::size(kEditorCommands) == 48);

// The resource browser's categories, in the order it shows them; the plain collectors are the
// headings of the three editors and stay empty.
struct st_ResourceCategory {
  char const* m_Name;
  char const* m_ClassName;
};

// Init registers the entries from top to bottom, so a new category belongs below the heading of
// its editor.
constexpr st_ResourceCategory kResourceCategories[] = {
    {"-- World Editor --", "cl_ResourceCollector"},
    {"Buildings", "cl_BuildingResourceCollector"},
    {"Objects", "cl_ModelResourceCollector"},
    {"Vegetation", "cl_DecoratorResourceCollector"},
    {"VegetationGroup", "cl_DecoratorGroupResourceCollector"},
    {"Materials", "cl_MaterialResourceCollector"},
    {"PathfindingMaterials", "cl_CollisionMaterialResourceCollector"},
    {"GameLogicElements", "cl_GameLogicElementsResourceCollector"},
    {"Misc Visuals", "cl_VisualsResourceCollector"},
    {"-- GUI Editor --", "cl_ResourceCollector"},
    {"Textures", "cl_TextureResourceCollector"},
    {"Scripts", "cl_ScriptResourceCollector"},
    {"Fonts", "cl_FontResourceCollector"},
    {"Styles", "cl_StyleResourceCollector"},
    {"-- Particle Editor --", "cl_ResourceCollector"},
    {"ParticleFX", "cl_ParticleFXResourceCollector"},
    {"ParticleController", "cl_ParticleCtlrResourceCollector"},
    {"ParticleSystems", "cl_ParticleSystemResourceCollector"},
};

services::cl_LogSystem* ToolLog() { return services::cl_LogSystem::GetInstance(); }

// Hands back an object the registry made that nobody is going to hold.
void Discard(cl_Root* object) {
  // A counted object must end through its count, so it is held for a moment and let go. Only an
  // object without a count may be deleted directly.
  if (auto* counted = yarvo::DynamicCast<cl_RootRef>(object)) {
    cl_SmartPointer<cl_RootRef> drop = counted;
  } else {
    delete object;
  }
}

template <class T>
cl_SmartPointer<T> MakeNamed(char const* name) {
  // The smart pointer holds the node from the start, so it stays alive until the caller has added
  // it to a parent, even when the result is only a temporary within the call.
  cl_SmartPointer<T> node = new T();
  node->SetName(name);
  return node;
}

}  // namespace

// The script manager may not exist yet at this point. That is no error here, since Init looks
// again and only then gives up.
cl_Tool::cl_Tool() {
  m_spScriptMgr = yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(
      kernel::cl_Core::GetInstance()->FindNode("\\ScriptMgr"));
}

cl_Tool::~cl_Tool() {
  if (m_Initialised) CleanUp();
}

bool cl_Tool::Init() {
  if (m_Initialised) return false;
  if (!m_spScriptMgr) {
    m_spScriptMgr = yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(
        kernel::cl_Core::GetInstance()->FindNode("\\ScriptMgr"));
  }
  // This check comes before any child is added or command bound, so a failed Init leaves the tool
  // unchanged and can be called again later.
  if (!m_spScriptMgr) {
    ToolLog()->LogError("#E cl_Tool : Init needs the script manager at \\ScriptMgr");
    return false;
  }

  cl_SmartPointer<cl_Selection> selection = new cl_Selection();
  AddChild(*selection);
  LoadOptions();
  AddChild(*MakeNamed<kernel::cl_CoreNode>("Plugins"));
  cl_SmartPointer<cl_UndoHistory> history = MakeNamed<cl_UndoHistory>("UndoHistory");
  // Set before the commands are bound, because ProcessScriptCommand refuses to work without a
  // history.
  m_pUndoHistory = history;
  AddChild(*history);

  for (st_EditorCommand const& command : kEditorCommands)
    m_spScriptMgr->BindCustomScriptCommand(command.m_Name, kScriptCommandID, command.m_ClassName);
  m_spScriptMgr->RegisterBinding("varnit", &ToolScriptBinding);

  // The renderer is optional. Without it the tool starts with no layer of its own, and CleanUp
  // copes with the layer being absent.
  if (drawcore::i_Renderer3D* renderer = drawcore::i_Renderer3D::GetInstance()) {
    cl_SmartPointer<drawcore::i_Layer2D> layer = renderer->CreateLayer2D();
    if (layer) {
      layer->SetName(kLayerName);
      AddChild(*layer);
      renderer->AddLayer2D(layer);
    }
  }

  cl_SmartPointer<cl_TerrainTool> terrain = new cl_TerrainTool();
  terrain->Init();
  terrain->SetName("TerrainTool");
  AddChild(*terrain);
  cl_SmartPointer<cl_ToolResourceMgr> resources = new cl_ToolResourceMgr();
  resources->Init();
  resources->SetName("ResourceMgr");
  AddChild(*resources);
  for (st_ResourceCategory const& category : kResourceCategories)
    resources->RegisterResourceCategory(category.m_Name, category.m_ClassName);
  // Comes after the loop so that all categories are registered when the resources are collected.
  resources->UpdateResources(nullptr);

  SetValueString("EditorMode", "Idle");
  SetValueString("ActiveUniqueModule", "");
  m_Modules.clear();

  cl_SmartPointer<cl_ObjectCreationHelper> helper =
      MakeNamed<cl_ObjectCreationHelper>("ObjectHelper");
  AddChild(*helper);
  helper->SetPossibleChildClass("cl_CoreNode", "cl_CoreNode", &StdObjectCreationCallback);
  helper->SetPossibleChildClass("cl_Terrain", "cl_Settlement", &StdObjectCreationCallback);

  // Set last, so CleanUp does nothing on a tool whose Init didn't get to the end.
  m_Initialised = 1;
  return true;
}

bool cl_Tool::CleanUp() {
  if (!m_Initialised) return false;
  auto* game = yarvo::DynamicCast<playcore::i_Game>(
      kernel::cl_Core::GetInstance()->FindNode("\\Application\\Game"));
  for (auto& entry : m_Modules) {
    char const* name = entry->m_ModuleName.GetBuffer();
    // The modules are detached while the list still holds their names, so the list may be cleared
    // only after this loop. Without a game there is nothing to detach from, and the entries are
    // simply dropped.
    if (game && name) game->DetachModule(name);
  }
  m_Modules.clear();
  if (auto* layer = yarvo::DynamicCast<drawcore::i_Layer2D>(FindChild(kLayerName))) {
    // Keeps the layer alive through both removals. Otherwise taking it from the renderer could
    // drop the last reference before RemoveChild uses it.
    cl_SmartPointer<drawcore::i_Layer2D> held = layer;
    if (drawcore::i_Renderer3D* renderer = drawcore::i_Renderer3D::GetInstance())
      renderer->RemoveLayer2D(layer);
    RemoveChild(*layer);
  }
  m_Initialised = 0;
  return true;
}

// The data is cast without a check, so whoever sends kScriptCommandID must pass a property holder.
// The answer is 0 in every case, and a failed command shows only in the log, if at all.
int cl_Tool::ProcessCustomCommand(unsigned int command, void* data) {
  if (command == kScriptCommandID && data)
    ProcessScriptCommand(*static_cast<kernel::cl_PropertyHolder*>(data));
  return 0;
}

// Turns the class name under "Context" into a command and returns the history's verdict on it. An
// empty name or a missing history fails silently, while an unknown class or one that is no command
// logs a warning.
bool cl_Tool::ProcessScriptCommand(kernel::cl_PropertyHolder& arguments) {
  char const* context = arguments.GetValueString("Context");
  if (!context || !*context || !m_pUndoHistory) return false;
  cl_Root* object = cl_ClassRegistrar::CreateObject(context);
  if (!object) {
    ToolLog()->LogWarning("#w cl_Tool : no editor command of class %s", context);
    return false;
  }
  // Only a command can be done and undone: anything else the registry made goes at once.
  cl_SmartPointer<i_AbstractCommand> command = yarvo::DynamicCast<i_AbstractCommand>(object);
  if (!command) {
    ToolLog()->LogWarning("#w cl_Tool : %s is no editor command", context);
    // The cast gave null, so the smart pointer doesn't hold the object and it has to be disposed
    // of here.
    Discard(object);
    return false;
  }
  // The arguments must be read into the command before it is processed, as the history receives
  // only the command itself.
  command->Set(*this, arguments);
  return m_pUndoHistory->Process(*command);
}

// Formats the text and runs it as a script. The format follows the printf rules, so a literal
// percent sign has to be doubled, and text that is already complete is better given to
// RunScriptText.
bool cl_Tool::DoScriptCommand(char const* format, ...) {
  if (!format) return true;
  va_list args;
  va_start(args, format);
  va_list measure;
  // Measuring uses up an argument list, so it works on a copy and leaves the original for the real
  // formatting.
  va_copy(measure, args);
  int const length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The size passed includes the closing zero: "Select(%d)" with 42 measures 10 characters, so the
  // call may write 11, the last onto the string's own terminator. If measuring fails, the length
  // is negative and an empty script runs.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return RunScriptText(text.c_str());
}

// Returns true even without a script manager or text, so the result says nothing about whether the
// script ran.
bool cl_Tool::RunScriptText(char const* text) {
  if (m_spScriptMgr && text)
    m_spScriptMgr->StartStringScript(kernel::cl_String(text), nullptr, this, nullptr);
  return true;
}

bool cl_Tool::AttachObject(kernel::cl_CoreNode& object) {
  // Holds the object for the whole call, so that it can't vanish if one of the steps below gives
  // up a reference to it.
  cl_SmartPointer<kernel::cl_CoreNode> held = &object;
  // The object is told first, before any system knows it. The checks that follow are independent
  // of each other, so an object of several of these kinds is entered for each of them, and one of
  // none gets only the notification.
  object.ProcessCustomCommand(kAttachNotification, nullptr);
  if (auto* simObject = yarvo::DynamicCast<playcore::cl_SimObject>(&object)) {
    if (auto* world = yarvo::DynamicCast<playcore::cl_SimWorld>(
            kernel::cl_Core::GetInstance()->FindNode("\\World")))
      world->AttachObject(*simObject);
  }
  if (auto* window = yarvo::DynamicCast<playcore::cl_Window>(&object))
    playcore::cl_WindowManager::GetInstance()->Register(*window, -1, 1);
  if (auto* sprite = yarvo::DynamicCast<playcore::cl_Sprite>(&object))
    playcore::cl_WindowManager::GetInstance()->Register(*sprite, 1);
  if (auto* effect = yarvo::DynamicCast<drawcore::i_ParticleFX>(&object)) effect->Attach();
  if (auto* system = yarvo::DynamicCast<drawcore::i_ParticleSystem>(&object)) system->Attach();
  return true;
}

bool cl_Tool::DetachObject(kernel::cl_CoreNode& object) {
  cl_SmartPointer<kernel::cl_CoreNode> held = &object;
  // As on attaching, the object hears of it first, here while it is still registered everywhere.
  object.ProcessCustomCommand(kDetachNotification, nullptr);
  if (auto* simObject = yarvo::DynamicCast<playcore::cl_SimObject>(&object)) {
    if (auto* world = yarvo::DynamicCast<playcore::cl_SimWorld>(
            kernel::cl_Core::GetInstance()->FindNode("\\World")))
      world->DetachObject(*simObject);
  }
  if (auto* window = yarvo::DynamicCast<playcore::cl_Window>(&object)) {
    // A window may sit inside a container rather than directly under the window manager, so it
    // must be taken out where it is now. Sprites below follow the same rule.
    if (playcore::cl_WinContainer* parent = window->GetParentWindow())
      parent->Unregister(*window);
    else
      playcore::cl_WindowManager::GetInstance()->Unregister(*window, true);
  }
  if (auto* sprite = yarvo::DynamicCast<playcore::cl_Sprite>(&object)) {
    if (playcore::cl_WinContainer* parent = sprite->GetParentWindow())
      parent->Unregister(*sprite);
    else
      playcore::cl_WindowManager::GetInstance()->Unregister(*sprite, true);
  }
  if (auto* effect = yarvo::DynamicCast<drawcore::i_ParticleFX>(&object)) effect->Detach();
  if (auto* system = yarvo::DynamicCast<drawcore::i_ParticleSystem>(&object)) system->Detach();
  if (auto* controller = yarvo::DynamicCast<drawcore::i_ParticleCtlr>(&object))
    controller->Detach();
  return true;
}

// Forwards to the history, and does nothing while there is none. Each call needs its EndUndoSet,
// also on paths that leave early.
void cl_Tool::BeginUndoSet() {
  if (m_pUndoHistory) m_pUndoHistory->BeginUndoSet();
}

void cl_Tool::EndUndoSet() {
  if (m_pUndoHistory) m_pUndoHistory->EndUndoSet();
}

}  // namespace yarvo::editkit
