// The editor's resource browser ("\Tool\ResourceMgr"): one collector per category fills the
// category's node under "\Resources" with resource nodes (from database tables, folders of the
// data tree or built-in lists) that carry what the editor shows and what creates the object.
// A picked resource is announced to the category's linked game modules.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "playcore/Command.h"

namespace yarvo::editkit {

// A category under "\Resources": its children are the resources and folders; its links may
// point at game modules that want resource selections.
class cl_ResourceCategory : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()
};

// Fills one category. The base keeps its category empty: the separators of the browser.
class cl_ResourceCollector : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // False when already initialised.
  virtual bool Init();
  // False when not initialised.
  virtual bool CleanUp();
  // Rebuilds the category from scratch. True.
  virtual bool UpdateResources(kernel::cl_CoreNode* category);
  // A new plain node carrying the parent's name, attached nowhere.
  virtual kernel::cl_CoreNode* CreateResource(kernel::cl_CoreNode* parent);
  // Empties every child slot of the category.
  virtual void ClearResources(kernel::cl_CoreNode* category);

  bool IsInitialised() const { return m_Initialised != 0; }

 private:
  int m_Initialised = 0;
};

// Handed to the linked game modules of a category when one of its resources is picked.
class cl_ResourceSelectionCommand : public playcore::cl_Command {
  YARVO_DECLARE_CLASS()

 public:
  cl_ResourceSelectionCommand() = default;
  explicit cl_ResourceSelectionCommand(kernel::cl_CoreNode const& resource)
      : m_ResourceID(resource.GetUniqueID()) {}
  char const* NameOfClass() const override { return "cl_ResourceSelectionCommand"; }
  char const* NameOfBaseClass() const override { return "cl_Command"; }

  int m_ResourceID = 0;
};

// The base of the editor program's tool UI objects; the editor defines what they do.
class i_ToolUI : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  virtual bool Init() = 0;
  virtual bool CleanUp() = 0;
  virtual bool Update() = 0;
  virtual bool Show(bool show) = 0;
  virtual bool Refresh() = 0;
};

class cl_ToolResourceMgr : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  ~cl_ToolResourceMgr() override;

  // False when already initialised; else updates every collector.
  virtual bool Init();
  // False when not initialised; else drops the collectors and "\Resources".
  virtual bool CleanUp();

  // Makes `className` by the registry; a collector whose Init agrees replaces any collector of
  // that name. False (and the object dropped) otherwise.
  bool RegisterResourceCategory(char const* name, char const* className);
  // Every collector in registration order (null), or only the named one. False only when
  // "\Resources" cannot be made.
  bool UpdateResources(char const* category);
  // The named collector's new resource; null without such a collector.
  kernel::cl_CoreNode* CreateNewResource(char const* category, kernel::cl_CoreNode* parent);
  // Hands one cl_ResourceSelectionCommand to every game module linked to the resource's
  // category; nothing outside every category.
  void TriggerResourceSelection(kernel::cl_CoreNode* resource);
  // The running application's path; "" without an application.
  static kernel::cl_String GetWorkingDirectory();

  bool IsInitialised() const { return m_Initialised != 0; }

 protected:
  bool UpdateCollector(cl_ResourceCollector& collector, kernel::cl_CoreNode& resources);

 private:
  int m_Initialised = 0;
};

}  // namespace yarvo::editkit
