// The editor's tool ("\Tool"): owns the selection, the editor options, the plug-in node, the
// undo history, a 2D layer for tool graphics, the terrain tool, the resource manager and the
// object-creation helper as its children; binds the editor commands that scripts call by name;
// and keeps the tool modules (game modules attached and enabled by editor mode). The editor
// makes it by class name, registers it as "\Tool" and calls Init once the game, the script
// manager and the renderer exist.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "kernel/Array.h"
#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"

namespace yarvo::shellkit {
class cl_LuaScriptMgr;
}

namespace yarvo::editkit {

class cl_UndoHistory;

// One registered tool module.
struct st_ToolModuleEntry {
  kernel::cl_String m_ModuleName;  // the name it is attached under
  kernel::cl_String m_EditorMode;  // the "EditorMode" it lives in; empty matches only empty
  kernel::cl_String m_ClassName;   // the cl_GameModule class made when attached
  kernel::cl_String m_Condition;   // Lua statements deciding whether it is enabled; empty: always
  int m_Type = 0;                  // en_ToolModuleType
  int m_Priority = 0;
  int m_Attached = 0;
  std::vector<kernel::cl_String> m_ExcludedModules;  // disabled while this unique module is active
  std::vector<kernel::cl_String> m_IncludedModules;  // enabled while this unique module is active
};

enum en_ToolModuleType : int {
  EN_TOOLMODULE_ALWAYS = 1,  // attached in every mode, enabled while its condition holds
  EN_TOOLMODULE_MODE = 2,    // attached in its mode, enabled while its condition holds
  EN_TOOLMODULE_UNIQUE = 3,  // attached in its mode, enabled while "ActiveUniqueModule" names it
};

class cl_Tool : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // The custom command through which the bound editor commands reach the tool.
  static constexpr unsigned kScriptCommandID = 1254;
  // What AttachObject and DetachObject tell an object before they put it in or take it out.
  static constexpr unsigned kAttachNotification = 2456;
  static constexpr unsigned kDetachNotification = 2457;
  static constexpr char const* kOptionsFile = "EditorOptions.dat";

  cl_Tool();
  ~cl_Tool() override;

  // Id kScriptCommandID runs ProcessScriptCommand on `data` (a cl_PropertyHolder). 0.
  int ProcessCustomCommand(unsigned int command, void* data) override;

  // False when already initialised (or without a script manager); else builds the children,
  // binds the commands and the script functions, and answers true.
  virtual bool Init();
  // False when not initialised; else detaches every tool module, forgets them and drops the
  // tool layer.
  virtual bool CleanUp();
  // Formats a Lua text printf-style and runs it with the tool as this-object. True.
  virtual bool DoScriptCommand(char const* format, ...) __attribute__((format(printf, 2, 3)));
  // Put an object into the engine, or take it out, by its kind. True.
  virtual bool DetachObject(kernel::cl_CoreNode& object);
  virtual bool AttachObject(kernel::cl_CoreNode& object);

  // Runs a Lua text as it stands with the tool as this-object. True.
  bool RunScriptText(char const* text);

  // ---- tool modules
  // Registers a module (an earlier entry of the same module name is detached and dropped) and
  // brings every module in line. A null condition is none.
  void RegisterToolModule(char const* className, char const* moduleName, char const* editorMode,
                          int type, char const* condition, int priority);
  // Attaches, enables, disables and detaches the modules as "EditorMode" and
  // "ActiveUniqueModule" say; running it again changes nothing.
  void UpdateRegisteredModules();
  void SetEditorMode(char const* mode);
  void SetActiveUniqueModule(char const* name);
  char const* GetActiveUniqueModule() const;
  void AddExcludedMulti(char const* uniqueModule, char const* module);
  void AddIncludedUnique(char const* uniqueModule, char const* module);
  int GetToolModuleCount() const { return static_cast<int>(m_Modules.size()); }
  st_ToolModuleEntry const* GetToolModule(int index) const;

  // ---- undo sets of the undo history
  void BeginUndoSet();
  void EndUndoSet();
  cl_UndoHistory* GetUndoHistory() const { return m_pUndoHistory; }

  // ---- options ("EditorOptions.dat" in the write root)
  // Makes the child "Options": the file's node with its missing or zero keys defaulted, or,
  // when the file is missing or holds anything else, a new node with the defaults.
  void LoadOptions();
  // Writes "\Tool\Options" as the file's one object; false when it cannot be written.
  bool SaveOptions();

  bool IsInitialised() const { return m_Initialised != 0; }

  // ---- documents and object files (serialise streams, file mode 0)
  // Reads a world document and attaches its world to the simulation controller in place of the
  // current one; a file that fails to load, or holds no world, leaves the current world.
  bool LoadDocument(char const* path);
  // All GUI windows, through the window manager.
  bool SaveAllGUIObjects(char const* path);
  // "\GUI" copied as plain nodes (each with its "class_name") into the path lower-cased with
  // ".gui" turned into ".raw"; false when the file cannot be written.
  bool SaveGUIRaw(char const* path);
  // The selected GUI elements, each saved top-level at its place in its parent and then put
  // back in its parent at its place and z-order; false, nothing written, when anything else is
  // selected or the file cannot be written.
  bool SaveSelectedGUIObjects(char const* path);
  // Registers the file's windows and sprites top-level, moved by (dx, dy), with fresh selection
  // groups; `ids` becomes their identifiers in file order.
  void LoadGUIObjects(char const* path, std::vector<int>& ids, int dx, int dy);
  // The particle systems under "\ParticleSystems"; false when the file cannot be written.
  bool SaveAllPSObjects(char const* path);
  // Adds the file's particle systems under "\ParticleSystems" and appends their identifiers.
  void LoadPSObjects(char const* path, std::vector<int>& ids);

  // Identifier lists travel as text: decimal identifiers separated by ",". A piece that reads 0
  // is skipped; a piece of more than 30 characters ends the list with its first 30. False for
  // a null text.
  static bool ConvertNodeIDString(char const* text, kernel::cl_Array<int>& ids);
  static bool ConvertNodeIDString(char const* text, kernel::cl_Array<kernel::cl_CoreNode*>& nodes);
  static void ExpandNodeIDsToString(kernel::cl_Array<int> const& ids, kernel::cl_String& out);
  void ExpandSelectionToString(kernel::cl_String& out);
  // A fresh selection-group identifier.
  static int GetGroupID();

 protected:
  // Gives the node and its subtree fresh selection groups, one per group of the file (`map`).
  static void RecursiveMapGID(kernel::cl_CoreNode& node, std::map<int, int>& map);
  // A plain-node copy of the node and its subtree, each carrying its "class_name".
  static cl_SmartPointer<kernel::cl_CoreNode> DuplicateCoreNode(kernel::cl_CoreNode const* node);

  // Makes the command named by "Context", lets it read the arguments and hands it to the undo
  // history; false when there is no command of that name.
  bool ProcessScriptCommand(kernel::cl_PropertyHolder& arguments);
  bool ConditionFulfilled(st_ToolModuleEntry const& entry);
  void DisableModules(std::vector<kernel::cl_String> const& modules);
  void EnableModules(std::vector<kernel::cl_String> const& modules);

 private:
  void DropModule(st_ToolModuleEntry& entry);

  static inline int ms_NextGroupID = 1;
  int m_Initialised = 0;
  cl_SmartPointer<shellkit::cl_LuaScriptMgr> m_spScriptMgr;
  cl_UndoHistory* m_pUndoHistory = nullptr;                    // the child "UndoHistory"
  std::vector<std::unique_ptr<st_ToolModuleEntry>> m_Modules;  // in registration order
};

}  // namespace yarvo::editkit
