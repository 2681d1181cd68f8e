// Which classes the editor may create as children of which: one plain node per parent class,
// named by it, holding one cl_ClassCreationNode per allowed child class with the callback that
// makes it. The tool's child "ObjectHelper".
#pragma once

#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/String.h"

namespace yarvo::kernel {
class cl_PropertyHolder;
}

namespace yarvo::editkit {

// Makes a child of `className` for `parent`; `properties` may be null. The new node or null.
using fn_ObjectCreationCallback = kernel::cl_CoreNode* (*)(kernel::cl_CoreNode* parent,
                                                           char const* className,
                                                           kernel::cl_PropertyHolder* properties);

// Creates `className` by the class registry and adds it as child of `parent`; null when the
// class makes no core node (or there is no parent). `properties` is not used.
kernel::cl_CoreNode* StdObjectCreationCallback(kernel::cl_CoreNode* parent, char const* className,
                                               kernel::cl_PropertyHolder* properties);

class cl_ClassCreationNode : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  fn_ObjectCreationCallback GetCallback() const { return m_Callback; }
  void SetCallback(fn_ObjectCreationCallback callback) { m_Callback = callback; }

 private:
  fn_ObjectCreationCallback m_Callback = nullptr;
};

class cl_ObjectCreationHelper : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Declares (or re-declares, replacing the callback) that `parentClass` may get `childClass`
  // children. True.
  bool SetPossibleChildClass(char const* parentClass, char const* childClass,
                             fn_ObjectCreationCallback callback);
  // Appends the child classes declared for the parent's exact class, in declaration order;
  // how many were appended.
  int GetPossibleChildClasses(kernel::cl_CoreNode const* parent,
                              std::vector<kernel::cl_String>& classes) const;
  // What the pair's callback makes; null when the pair is not declared (logged when the
  // parent's class has other rules) or the rule has no callback.
  kernel::cl_CoreNode* CreateChild(kernel::cl_CoreNode* parent, char const* childClass,
                                   kernel::cl_PropertyHolder* properties);
};

}  // namespace yarvo::editkit
