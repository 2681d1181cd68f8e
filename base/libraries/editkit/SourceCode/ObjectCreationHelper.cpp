/*
 * Keeps rules for which classes may be created beneath which parent class, and creates such
 * children on demand. The rules are a two-level node tree: the helper's children are named after
 * parent classes, and their children after child classes, each holding a callback. Registration
 * must come first, because creation looks up both names and then hands the work to the callback
 * found.
 */
#include "editkit/ObjectCreationHelper.h"

#include "kernel/ClassRegistrar.h"
#include "services/Log.h"

namespace yarvo::editkit {

YARVO_IMPLEMENT_CLASS(cl_ClassCreationNode, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_ObjectCreationHelper, kernel::cl_CoreNode, 0)

kernel::cl_CoreNode* StdObjectCreationCallback(kernel::cl_CoreNode* parent, char const* className,
                                               kernel::cl_PropertyHolder*) {
  cl_Root* object = className ? cl_ClassRegistrar::CreateObject(className) : nullptr;
  if (!object) return nullptr;
  auto* node = yarvo::DynamicCast<kernel::cl_CoreNode>(object);
  if (!node || !parent) {
    // Nothing takes what was made: it goes at once.
    if (auto* counted = yarvo::DynamicCast<cl_RootRef>(object)) {
      // A counted object is released through its count as this pointer leaves scope; only an
      // uncounted one may be deleted directly.
      cl_SmartPointer<cl_RootRef> drop = counted;
    } else {
      delete object;
    }
    return nullptr;
  }
  // This hold frees the node if AddChild refuses it. Once added, the parent's hold keeps it alive
  // past the return.
  cl_SmartPointer<kernel::cl_CoreNode> held = node;
  if (!parent->AddChild(*node)) return nullptr;
  return node;
}

bool cl_ObjectCreationHelper::SetPossibleChildClass(char const* parentClass, char const* childClass,
                                                    fn_ObjectCreationCallback callback) {
  if (!parentClass || !childClass) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "#w ObjectCreationHelper : SetPossibleChildClass without a class name");
    return false;
  }
  // Both levels are created on first use. Registering the same pair again finds the existing rule
  // and replaces its callback.
  kernel::cl_CoreNode* rules = FindChild(parentClass);
  if (!rules) {
    cl_SmartPointer<kernel::cl_CoreNode> made = new kernel::cl_CoreNode(parentClass);
    AddChild(*made);
    rules = made;
  }
  auto* rule = yarvo::DynamicCast<cl_ClassCreationNode>(rules->FindChild(childClass));
  if (!rule) {
    cl_SmartPointer<cl_ClassCreationNode> made = new cl_ClassCreationNode();
    made->SetName(childClass);
    rules->AddChild(*made);
    rule = made;
  }
  rule->SetCallback(callback);
  return true;
}

// Appends to the list without clearing it and returns how many names this call added.
int cl_ObjectCreationHelper::GetPossibleChildClasses(
    kernel::cl_CoreNode const* parent, std::vector<kernel::cl_String>& classes) const {
  if (!parent) return 0;
  kernel::cl_CoreNode* rules = FindChild(parent->GetCreateStruct()->m_ClassName);
  if (!rules) return 0;
  int added = 0;
  for (int i = 0; i < rules->GetChildCnt(); ++i) {
    kernel::cl_CoreNode* rule = rules->GetChildAt(i);
    if (!rule || !rule->GetName()) continue;
    classes.emplace_back(rule->GetName());
    ++added;
  }
  return added;
}

kernel::cl_CoreNode* cl_ObjectCreationHelper::CreateChild(kernel::cl_CoreNode* parent,
                                                          char const* childClass,
                                                          kernel::cl_PropertyHolder* properties) {
  if (!parent) return nullptr;
  char const* parentClass = parent->GetCreateStruct()->m_ClassName;
  kernel::cl_CoreNode* rules = FindChild(parentClass);
  // A parent class without rules fails silently, while a known parent with an unlisted child is
  // logged below.
  if (!rules) return nullptr;
  auto* rule =
      childClass ? yarvo::DynamicCast<cl_ClassCreationNode>(rules->FindChild(childClass)) : nullptr;
  if (!rule) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "#w ObjectCreationHelper : child classname not found. parent %s, child: %s", parentClass,
        childClass ? childClass : "(null)");
    return nullptr;
  }
  fn_ObjectCreationCallback callback = rule->GetCallback();
  return callback ? callback(parent, childClass, properties) : nullptr;
}

}  // namespace yarvo::editkit
