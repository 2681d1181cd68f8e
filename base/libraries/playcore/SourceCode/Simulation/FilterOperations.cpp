// The framework's nine filter operations, made by class name from the text after "Object.".
#include <string>
#include <unordered_map>

#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/String.h"
#include "playcore/FilterOperation.h"
#include "playcore/SimObject.h"
#include "services/Log.h"

namespace yarvo::playcore {

namespace {

services::cl_LogSystem* FilterOperationsLog() { return services::cl_LogSystem::GetInstance(); }

// The class of an argument: "cl_" is put in front unless the name holds it (in any case).
st_ObjectCreateStruct* FindArgumentClass(kernel::cl_String const& argument) {
  // Works on a copy, as Insert changes the string. "SimObject" is looked up as "cl_SimObject", and
  // "CL_SimObject" goes through as written.
  kernel::cl_String name = argument;
  if (name.FindNoCase("cl_") < 0) name.Insert(0, "cl_");
  return cl_ClassRegistrar::FindCreateStruct(name.GetBuffer());
}

// The class name with every "cl_" taken out.
std::string StrippedClassName(st_ObjectCreateStruct const& cs) {
  std::string name = cs.m_ClassName ? cs.m_ClassName : "";
  // After an erase the rest of the name has moved up to the same index, so the search goes on from
  // there: "cl_cl_Node" becomes "Node".
  for (std::size_t at = name.find("cl_"); at != std::string::npos; at = name.find("cl_", at))
    name.erase(at, 3);
  return name;
}

}  // namespace

// Object.DistanceTo(alias): the candidates whose distance to the aliased object satisfies the
// comparison. Without the alias the list stays as it is and the result is 0.
class cl_GFDistanceTo : public i_FilterOperation {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_GFDistanceTo"; }
  char const* NameOfBaseClass() const override { return "i_FilterOperation"; }
  int Apply(cl_SimWorld* world, kernel::cl_CoreNode* candidates) override;
  // Tells Init to accept a NOT, so Apply has to take m_bNotOperation into account. An operation
  // that returns true here without doing so would silently ignore the NOT.
  bool HonoursNot() const override { return true; }
};

int cl_GFDistanceTo::Apply(cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The alias is looked up at each search and not in Init, because the compiled filter is cached
  // and may next run with another holder.
  auto* reference = ::yarvo::DynamicCast<cl_SimObject>(GetAlias(m_ReferenceString.GetBuffer()));
  if (!candidates || !reference) return 0;
  // The centre and the target are the same for all candidates, so both are worked out once, before
  // the loop.
  services::cl_Vector3 const centre = reference->GetPosition();
  float const target = CompareTargetFloat();
  return KeepIf(*candidates, [&](cl_RootRef& candidate) {
    auto* object = ::yarvo::DynamicCast<cl_SimObject>(&candidate);
    // An object that is no cl_SimObject has no position to measure and is dropped, with NOT as
    // well.
    if (!object) return false;
    // With "< 10" an object at distance 12 fails the comparison and is dropped; with NOT the same
    // object is kept.
    return Compare((object->GetPosition() - centre).Scalar(), target) != m_bNotOperation;
  });
}

// Object.Type == X: the candidates whose class name without "cl_" is X, in any case. "!="
// and NOT keep the others.
class cl_GFType : public i_FilterOperation {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_GFType"; }
  char const* NameOfBaseClass() const override { return "i_FilterOperation"; }
  int Apply(cl_SimWorld* world, kernel::cl_CoreNode* candidates) override;
  bool HonoursNot() const override { return true; }
};

int cl_GFType::Apply(cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // "!=" and NOT cancel each other out: with both set, invert is false and the test is a plain
  // "==" again. Comparisons other than "!=" are treated as "==".
  bool const invert = (m_Comparison == EN_NOT_EQUAL) != m_bNotOperation;
  char const* wanted = m_CompareTarget.GetBuffer() ? m_CompareTarget.GetBuffer() : "";
  // Candidates share few classes: each class is judged once per search, and a run of one class
  // asks the table only once.
  std::unordered_map<st_ObjectCreateStruct const*, bool> judged;
  st_ObjectCreateStruct const* lastClass = nullptr;
  bool lastVerdict = false;
  // Tells "no candidate yet" from a candidate whose create struct is null, as lastClass starts out
  // null too.
  bool judgedAny = false;
  return KeepIf(*candidates, [&](cl_RootRef& candidate) {
    st_ObjectCreateStruct const* cs = candidate.GetCreateStruct();
    if (!judgedAny || cs != lastClass) {
      auto [it, fresh] = judged.try_emplace(cs, false);
      // Only a class not met before has its name stripped and compared. The name must match as a
      // whole, so objects of a class derived from X do not count as X. A null create struct never
      // matches.
      if (fresh) it->second = cs && kernel::EqualsNoCase(StrippedClassName(*cs), wanted);
      lastClass = cs;
      lastVerdict = it->second;
      judgedAny = true;
    }
    // For Type == Tree, a candidate of class cl_Tree has the verdict true and invert is false, so
    // it stays; with "!=" invert is true and it goes.
    return lastVerdict != invert;
  });
}

// Object.Expand or Object.Expand(Class): each candidate becomes its children and then its
// links, with a class only those of it or derived from it.
class cl_GFExpand : public i_FilterOperation {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_GFExpand"; }
  char const* NameOfBaseClass() const override { return "i_FilterOperation"; }
  int Apply(cl_SimWorld* world, kernel::cl_CoreNode* candidates) override;
  bool Init() override;

 private:
  // Found by Init from the argument; null means that children and links of every class are taken.
  st_ObjectCreateStruct* m_pClass = nullptr;
};

bool cl_GFExpand::Init() {
  if (!i_FilterOperation::Init()) return false;
  // Cleared first, so that a repeated Init cannot leave the class of an earlier argument behind.
  m_pClass = nullptr;
  if (m_ReferenceString.IsEmpty()) return true;
  m_pClass = FindArgumentClass(m_ReferenceString);
  if (m_pClass) return true;
  // A class that is not found fails the filter. Going on with a null m_pClass would lift the
  // restriction and let everything through.
  FilterOperationsLog()->LogWarning("#w cl_GFexpand : createstruct not found %s",
                                    m_ReferenceString.GetBuffer());
  return false;
}

int cl_GFExpand::Apply(cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  auto fits = [this](cl_RootRef* object) {
    return object && (!m_pClass || cl_Root::IsKindOf(object->GetCreateStruct(), m_pClass));
  };
  // Goes down one level only; grandchildren take a second Expand. A node with children A and B and
  // a link to C is replaced by A, B, C, and the node itself is gone. A candidate with nothing that
  // fits adds nothing.
  return ReplaceEach(*candidates, [&](cl_RootRef& candidate, auto add) {
    auto* node = ::yarvo::DynamicCast<kernel::cl_CoreNode>(&candidate);
    if (!node) return;
    for (int i = 0; i < node->GetChildCnt(); ++i) {
      if (fits(node->GetChildAt(i))) add(node->GetChildAt(i));
    }
    for (int i = 0; i < node->GetLinkCnt(); ++i) {
      if (fits(node->GetLinkAt(i))) add(node->GetLinkAt(i));
    }
  });
}

// Object.GetNearestAncestor(Class): each candidate becomes its nearest ancestor of the class.
class cl_GFGetNearestAncestor : public i_FilterOperation {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_GFGetNearestAncestor"; }
  char const* NameOfBaseClass() const override { return "i_FilterOperation"; }
  int Apply(cl_SimWorld* world, kernel::cl_CoreNode* candidates) override;
  bool Init() override;

 private:
  // Required here, unlike in cl_GFExpand: null stands for a class not found, and Apply then gives
  // 0.
  st_ObjectCreateStruct* m_pClass = nullptr;
};

bool cl_GFGetNearestAncestor::Init() {
  if (!i_FilterOperation::Init()) return false;
  // An empty argument gets no special treatment: it is looked up as "cl_", like any other name.
  m_pClass = FindArgumentClass(m_ReferenceString);
  if (m_pClass) return true;
  FilterOperationsLog()->LogWarning("#w cl_GFNearesAncestor : createstruct not found %s",
                                    m_ReferenceString.GetBuffer());
  return false;
}

int cl_GFGetNearestAncestor::Apply(cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates || !m_pClass) return 0;
  // The create struct converts to the integer type handle that the ancestor search takes; it is
  // read once for all candidates.
  int const handle = *m_pClass;
  return ReplaceEach(*candidates, [&](cl_RootRef& candidate, auto add) {
    if (auto* node = ::yarvo::DynamicCast<kernel::cl_CoreNode>(&candidate))
      add(node->GetNearestAncestorByType(handle));
  });
}

// Object.FindChild(Name): each candidate becomes its child of that name.
class cl_GFFindChild : public i_FilterOperation {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_GFFindChild"; }
  char const* NameOfBaseClass() const override { return "i_FilterOperation"; }
  int Apply(cl_SimWorld* world, kernel::cl_CoreNode* candidates) override;
};

// The name is not checked when the filter is compiled, since whether such a child exists depends
// on each candidate at the time of the search.
int cl_GFFindChild::Apply(cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  return ReplaceEach(*candidates, [&](cl_RootRef& candidate, auto add) {
    if (auto* node = ::yarvo::DynamicCast<kernel::cl_CoreNode>(&candidate))
      add(node->FindChild(m_ReferenceString.GetBuffer()));
  });
}

// Object.GetParent: each candidate becomes its parent; siblings give it once each.
class cl_GFGetParent : public i_FilterOperation {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_GFGetParent"; }
  char const* NameOfBaseClass() const override { return "i_FilterOperation"; }
  int Apply(cl_SimWorld* world, kernel::cl_CoreNode* candidates) override;
};

int cl_GFGetParent::Apply(cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // A parent that appears several times counts each time towards the max in
  // cl_FilterManager::Find. As an alternative in an OR group the repeats are merged, because the
  // group collects its results in a list without duplicates.
  return ReplaceEach(*candidates, [&](cl_RootRef& candidate, auto add) {
    if (auto* node = ::yarvo::DynamicCast<kernel::cl_CoreNode>(&candidate)) add(node->GetParent());
  });
}

// Object.IsObject(alias): exactly the aliased object (with NOT: all others). Without the
// alias nothing is kept, or everything with NOT.
class cl_GFIsObject : public i_FilterOperation {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_GFIsObject"; }
  char const* NameOfBaseClass() const override { return "i_FilterOperation"; }
  int Apply(cl_SimWorld* world, kernel::cl_CoreNode* candidates) override;
  bool HonoursNot() const override { return true; }
};

int cl_GFIsObject::Apply(cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  cl_RootRef* object = GetAlias(m_ReferenceString.GetBuffer());
  // With NOT a missing alias falls through to the loop below: no candidate has the address null,
  // so every comparison is false and NOT keeps them all.
  if (!object && !m_bNotOperation) {
    candidates->RemoveAllLinks();
    return 0;
  }
  return KeepIf(*candidates,
                [&](cl_RootRef& candidate) { return (&candidate == object) != m_bNotOperation; });
}

// Object.HasProperty(Name) and Object.LacksProperty(Name).
class cl_GFHasProperty : public i_FilterOperation {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_GFHasProperty"; }
  char const* NameOfBaseClass() const override { return "i_FilterOperation"; }
  int Apply(cl_SimWorld* world, kernel::cl_CoreNode* candidates) override;
  bool HonoursNot() const override { return true; }
};

class cl_GFLacksProperty : public i_FilterOperation {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_GFLacksProperty"; }
  char const* NameOfBaseClass() const override { return "i_FilterOperation"; }
  int Apply(cl_SimWorld* world, kernel::cl_CoreNode* candidates) override;
  bool HonoursNot() const override { return true; }
};

namespace {

// Does the work for both property operations; `wanted` says whether the property must be there or
// must be absent. It looks only at whether the property exists, never at its value.
int KeepByProperty(kernel::cl_CoreNode* candidates, kernel::cl_String const& name, bool wanted) {
  if (!candidates) return 0;
  char const* property = name.GetBuffer() ? name.GetBuffer() : "";
  // The count is taken once, and the loop relies on RemoveLinkAt leaving the other links at their
  // indexes. Resize closes the gaps afterwards, so that the returned count covers only the links
  // kept: 5 candidates of which 2 fit give 2.
  int const count = candidates->GetLinkCnt();
  for (int i = 0; i < count; ++i) {
    auto* node = ::yarvo::DynamicCast<kernel::cl_CoreNode>(candidates->GetLinkAt(i));
    // A candidate that is no node is removed in either case, even when the property is meant to be
    // absent.
    if (!node || (node->GetProperty(property) != nullptr) != wanted) candidates->RemoveLinkAt(i);
  }
  candidates->Resize();
  return candidates->GetLinkCnt();
}

}  // namespace

int cl_GFHasProperty::Apply(cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // NOT turns the question round, so NOT HasProperty(X) keeps the same candidates as
  // LacksProperty(X).
  return KeepByProperty(candidates, m_ReferenceString, !m_bNotOperation);
}

int cl_GFLacksProperty::Apply(cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The mirror image: without NOT the flag is false and the property must be absent, with NOT it
  // must be there.
  return KeepByProperty(candidates, m_ReferenceString, m_bNotOperation);
}

// cl_FilterCompiler::MakeOperation creates these classes by name, so the part after "cl_GF" is the
// word used in filter texts. Renaming a class makes the texts that use its word fail to compile.
YARVO_IMPLEMENT_CLASS(cl_GFDistanceTo, i_FilterOperation, 0)
YARVO_IMPLEMENT_CLASS(cl_GFType, i_FilterOperation, 0)
YARVO_IMPLEMENT_CLASS(cl_GFExpand, i_FilterOperation, 0)
YARVO_IMPLEMENT_CLASS(cl_GFGetNearestAncestor, i_FilterOperation, 0)
YARVO_IMPLEMENT_CLASS(cl_GFFindChild, i_FilterOperation, 0)
YARVO_IMPLEMENT_CLASS(cl_GFGetParent, i_FilterOperation, 0)
YARVO_IMPLEMENT_CLASS(cl_GFIsObject, i_FilterOperation, 0)
YARVO_IMPLEMENT_CLASS(cl_GFHasProperty, i_FilterOperation, 0)
YARVO_IMPLEMENT_CLASS(cl_GFLacksProperty, i_FilterOperation, 0)

}  // namespace yarvo::playcore
