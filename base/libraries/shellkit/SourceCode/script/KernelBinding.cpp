// The kernel's binding "Base": the classes from cl_Root down to cl_CoreNode declared to tolua,
// with the property access of holders and the navigation of the node tree, so that scripts
// reach kernel objects and every other library's binding can derive its classes from these.
#include "kernel/CoreNode.h"
#include "kernel/PropertyHolder.h"
#include "script/LuaInternal.h"
#include "shellkit/ScriptBinding.h"

extern "C" {
#include "tolua++.h"
}

namespace yarvo::shellkit {

using kernel::cl_CoreNode;
using kernel::cl_PropertyHolder;

namespace {

// ---- cl_PropertyHolder

void GetValueIntDefault(cl_PropertyHolder& self, cl_ScriptCall& call) {
  int value = call.GetInt(2);
  call.PushBoolean(self.GetValueInt(call.GetString(1), value));
  call.PushNumber(value);
}

void GetValueInt(cl_PropertyHolder& self, cl_ScriptCall& call) {
  call.PushNumber(self.GetValueInt(call.GetString(1)));
}

void GetValueFloatDefault(cl_PropertyHolder& self, cl_ScriptCall& call) {
  float value = call.GetFloat(2);
  call.PushBoolean(self.GetValueFloat(call.GetString(1), value));
  call.PushNumber(value);
}

void GetValueFloat(cl_PropertyHolder& self, cl_ScriptCall& call) {
  call.PushNumber(self.GetValueFloat(call.GetString(1)));
}

void KernelBindingGetValueString(cl_PropertyHolder& self, cl_ScriptCall& call) {
  call.PushString(self.GetValueString(call.GetString(1)));
}

void SetValueInt(cl_PropertyHolder& self, cl_ScriptCall& call) {
  self.SetValueInt(call.GetString(1), call.GetInt(2));
}

void SetValueFloat(cl_PropertyHolder& self, cl_ScriptCall& call) {
  self.SetValueFloat(call.GetString(1), call.GetFloat(2));
}

void SetValueString(cl_PropertyHolder& self, cl_ScriptCall& call) {
  self.SetValueString(call.GetString(1), call.GetString(2));
}

// The two-argument getters first: the one-argument forms listed after them take their place
// in the class table and hand unfitting calls on to them.
constexpr tc_ScriptMethod<cl_PropertyHolder> kHolderMethods[] = {
    {"GetValueInt", {kScriptString, kScriptNumber}, GetValueIntDefault},
    {"GetValueFloat", {kScriptString, kScriptNumber}, GetValueFloatDefault},
    {"GetValueString", {kScriptString}, KernelBindingGetValueString},
    {"GetValueInt", {kScriptString}, GetValueInt},
    {"GetValueFloat", {kScriptString}, GetValueFloat},
    {"SetValueInt", {kScriptString, kScriptNumber}, SetValueInt},
    {"SetValueFloat", {kScriptString, kScriptNumber}, SetValueFloat},
    {"SetValueString", {kScriptString, kScriptString}, SetValueString},
};

// ---- cl_CoreNode

void GetParent(cl_CoreNode& self, cl_ScriptCall& call) {
  call.PushObject(self.GetParent(), "cl_CoreNode");
}

void GetChildCnt(cl_CoreNode& self, cl_ScriptCall& call) { call.PushNumber(self.GetChildCnt()); }

void GetChildAt(cl_CoreNode& self, cl_ScriptCall& call) {
  call.PushObject(self.GetChildAt(call.GetInt(1)), "cl_CoreNode");
}

void FindChild(cl_CoreNode& self, cl_ScriptCall& call) {
  call.PushObject(self.FindChild(call.GetString(1)), "cl_CoreNode");
}

void FindChildDepth(cl_CoreNode& self, cl_ScriptCall& call) {
  call.PushObject(self.FindChildDepth(call.GetString(1)), "cl_CoreNode");
}

void GetLinkCnt(cl_CoreNode& self, cl_ScriptCall& call) { call.PushNumber(self.GetLinkCnt()); }

void GetLinkAt(cl_CoreNode& self, cl_ScriptCall& call) {
  call.PushObject(self.GetLinkAt(call.GetInt(1)), "cl_RootRef");
}

// The node's name, through cl_Root's virtual GetName.
void GetName(cl_CoreNode& self, cl_ScriptCall& call) { call.PushString(self.GetName(false)); }

constexpr tc_ScriptMethod<cl_CoreNode> kNodeMethods[] = {
    {"GetParent", {}, GetParent},
    {"GetChildCnt", {}, GetChildCnt},
    {"GetChildAt", {kScriptNumber}, GetChildAt},
    {"FindChild", {kScriptString}, FindChild},
    {"FindChildDepth", {kScriptString}, FindChildDepth},
    {"GetLinkCnt", {}, GetLinkCnt},
    {"GetLinkAt", {kScriptNumber}, GetLinkAt},
    {"GetName", {}, GetName},
};

// Script-side names; the serialisable class is "cl_Serializable" to scripts.
constexpr st_ScriptClass kClasses[] = {
    {"cl_Root", ""},
    {"cl_RootRef", "cl_Root"},
    {"cl_Serializable", "cl_RootRef"},
    {"cl_PropertyHolder", "cl_Serializable"},
    {"cl_CoreNode", "cl_PropertyHolder"},
};

}  // namespace

bool KernelBinding(void* opaque) {
  auto* state = static_cast<lua_State*>(opaque);
  OpenScriptBinding(state);
  for (char const* type :
       {"cl_PropertyHolder", "cl_Serializable", "cl_Root", "cl_CoreNode", "cl_RootRef"})
    tolua_usertype(state, type);
  DeclareScriptClasses(state, kClasses);
  BindScriptMethods(state, "cl_PropertyHolder", kHolderMethods);
  BindScriptMethods(state, "cl_CoreNode", kNodeMethods);
  return true;
}

}  // namespace yarvo::shellkit
