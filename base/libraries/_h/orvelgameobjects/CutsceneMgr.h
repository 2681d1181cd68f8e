// The world's cutscene manager: makes, finds and ends the world's cutscenes, which are its child
// nodes. The world holds one, bound to it.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"

namespace yarvo::orvelgameobjects {

class cl_Cutscene;
class cl_OrvelWorld;

class cl_CutsceneMgr : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CutsceneMgr"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  void SetWorld(cl_OrvelWorld* world) { m_pWorld = world; }
  cl_OrvelWorld* GetWorld() const { return m_pWorld; }
  // A cutscene of the world running "Cutscenes\<name>.lua", with the alias "owner" for itself;
  // null without a world or when the world makes none.
  cl_Cutscene* CreateCutscene(kernel::cl_String const& name);
  // The cutscene leaves the manager and the world, and counts as destroyed at once.
  void DestroyCutscene(cl_Cutscene* cutscene);
  // The first cutscene of the name (ASCII case ignored) whose alias `aliasName` is the object;
  // null for none.
  cl_Cutscene* GetCutscene(kernel::cl_String const& name, kernel::cl_String const& aliasName,
                           kernel::cl_Serializeable* object);

  // Saved as a core node whose children are the cutscenes; records before version 2 held no
  // node of their own. After loading, funerals are gone: their cutscenes leave the manager and
  // the world. The world binds the loaded manager to itself (SetWorld) before that.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_OrvelWorld* m_pWorld = nullptr;  // the world holds the manager
};

}  // namespace yarvo::orvelgameobjects
