#include "playcore/AITree.h"

#include "kernel/ClassRegistrar.h"
#include "kernel/PropertyID.h"
#include "playcore/AIPlan.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AIScriptPlan.h"
#include "playcore/AIWeightedRandom.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/Table.h"

namespace yarvo::playcore {

using kernel::cl_String;
using services::cl_LogSystem;

namespace {

constexpr char kScriptsFolder[] = "scripts/";
constexpr char kScriptExtension[] = ".lua";
constexpr int kScriptExtensionLength = 4;
constexpr char kTableScriptFolder[] = "ai/";

// The chosen plan's number is set on the context's holder for every plan chosen: the name is
// interned once, not at every set (the process's factory keeps an interned name as long as it
// lives). A name without "#" stays with the holder itself, as SetDataFloat keeps it.
kernel::cl_PropertyID const* PlanIdName() {
  static kernel::cl_PropertyID const* const id = kernel::cl_PropertyIDFactory::Intern("AIPlanId");
  return id;
}

}  // namespace

cl_AITree::cl_AITree() = default;

cl_AITree::~cl_AITree() { Clear(); }

cl_AITree::t_TreeNode& cl_AITree::GetEntry(cl_AIPlan* plan) {
  auto [it, added] = m_Entries.try_emplace(plan);
  if (added) it->second.m_spPlan = plan;
  return it->second.m_Node;
}

cl_AITree::t_TreeNode const* cl_AITree::FindEntry(cl_AIPlan* plan) const {
  auto it = m_Entries.find(plan);
  return it == m_Entries.end() ? nullptr : &it->second.m_Node;
}

bool cl_AITree::AddPlan(cl_AIPlan* father, cl_AIPlan* plan) {
  GetEntry(plan).m_Fathers.push_back(father);
  GetEntry(father).m_Children.push_back(plan);
  return true;
}

int cl_AITree::GetChildCount(cl_AIPlan* plan) const {
  t_TreeNode const* entry = FindEntry(plan);
  return entry ? static_cast<int>(entry->m_Children.size()) : 0;
}

void cl_AITree::GetChilds(cl_AIPlan* plan, std::vector<cl_AIPlan*>& out) const {
  t_TreeNode const* entry = FindEntry(plan);
  if (entry)
    out = entry->m_Children;
  else
    out.clear();
}

void cl_AITree::GetFathers(cl_AIPlan* plan, std::set<cl_AIPlan*>& out) const {
  t_TreeNode const* entry = FindEntry(plan);
  if (!entry) return;
  for (cl_AIPlan* father : entry->m_Fathers) {
    if (father && out.insert(father).second) GetFathers(father, out);
  }
}

void cl_AITree::Clear() { m_Entries.clear(); }

cl_AIPlan* cl_AITree::NextStep(cl_AIPlanExecute& record, cl_AIPlan* plan,
                               cl_AIStrategy const* strategy) {
  t_TreeNode const* entry = FindEntry(plan);
  if (!entry) return nullptr;
  // The weighing walks a copy: it may not change the list being walked.
  if (m_bWeighing) {
    std::vector<cl_AIPlan*> const children = entry->m_Children;
    return ChooseAIPlan(children, record, strategy, m_pWorld);
  }
  if (!m_pDraw) m_pDraw = std::make_unique<cl_AIWeightedRandom<cl_AIPlan*>>(nullptr);
  m_Candidates.assign(entry->m_Children.begin(), entry->m_Children.end());
  m_bWeighing = true;
  cl_AIPlan* chosen = ChooseAIPlan(m_Candidates, record, strategy, m_pWorld, *m_pDraw);
  m_bWeighing = false;
  return chosen;
}

bool cl_AITree::FindPlanRecursive(cl_AIPlanExecute& record, cl_AIPlan* start,
                                  cl_AIStrategy const* strategy) {
  cl_AIPlan* plan = NextStep(record, start, strategy);
  if (!plan) return start != nullptr;
  while (plan) {
    record.Add(plan);
    cl_ScriptRunContext* context = record.GetScriptContext();
    if (cl_AliasDataHolder* holder = context ? context->GetDataHolder() : nullptr)
      holder->SetValueFloat(PlanIdName(), static_cast<float>(plan->GetID()));
    if (!plan->Execute(record)) return false;
    // The children are weighed after their father ran, so they see what it set.
    plan = NextStep(record, plan, strategy);
  }
  return true;
}

cl_SmartPointer<cl_AIPlan> cl_AITree::FindPlan(char const* name, char const* scriptFile, int id,
                                               int father, int character) const {
  cl_String className("cl_AIPlan_");
  className += name ? name : "";
  st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(className);
  // Names come from file listings and tables: only a registered plan class is ever made.
  if (!cs || !cs->m_CreateFunc || !cl_Root::IsKindOf(cs, &cl_AIPlan::m_cs)) return nullptr;
  cl_SmartPointer<cl_AIPlan> plan = yarvo::DynamicCast<cl_AIPlan>(cs->m_CreateFunc());
  if (plan) plan->InitValues(name, scriptFile, id, father, character);
  return plan;
}

bool cl_AITree::InitByDirectory(char const* path) {
  int counter = 0;
  return _InitByDirectory(nullptr, cl_String(path ? path : ""), counter);
}

bool cl_AITree::_InitByDirectory(cl_AIPlan* father, cl_String const& path, int& counter) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  if (!files) return false;
  cl_String folder(kScriptsFolder);
  folder += path;
  cl_String name;
  int const handle = files->FindFirst(folder, name);
  if (handle < 0) return false;
  int const fatherID = father ? father->GetID() : -1;
  // The listing is sorted the same on every machine: plan numbers and the order of the
  // children, and so every draw, depend on it.
  for (bool more = true; more; more = files->FindNext(handle, name)) {
    if (name.IsEmpty() || name[0] == '_' || files->IsDirectory(handle)) continue;
    int const extension = name.Find(kScriptExtension);
    if (extension < 0 || extension != name.GetLength() - kScriptExtensionLength) continue;
    cl_String const planName = name.Left(extension);
    cl_String scriptPath(path);
    scriptPath += "/";
    scriptPath += name;
    cl_SmartPointer<cl_AIPlan> plan = FindPlan(planName, "", counter, fatherID, 0);
    ++counter;
    if (!plan) {
      // A script plan takes the next number, so a game plan and a script plan made at the same
      // place never share one.
      plan = new cl_AIScriptPlan();
      plan->InitValues(planName, scriptPath, counter, fatherID, 0);
      ++counter;
    }
    AddPlan(father, plan);
    cl_String childPath(path);
    childPath += "/";
    childPath += planName;
    _InitByDirectory(plan, childPath, counter);
  }
  files->FindClose(handle);
  return !m_Entries.empty();
}

bool cl_AITree::InitByDatabase(char const* table) {
  Clear();
  std::map<int, cl_SmartPointer<cl_AIPlan>> byNumber;
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* plans = database && table ? database->GetTable(table) : nullptr;
  if (!plans) {
    cl_LogSystem::GetInstance()->LogError("@AI #E cl_AITree: no plan table '%s'",
                                          table ? table : "");
    return false;
  }
  int const last = plans->GetMaxRecordID();
  // Record 0 never becomes a plan; records are walked by number through the table's own index.
  for (services::cl_Record const* record = plans->GetNextRecord(0);
       record && record->GetID() <= last; record = plans->GetNextRecord(record->GetID())) {
    int const number = record->GetID();
    char const* name = record->GetString("name");
    char const* file = record->GetString("scriptfilename");
    cl_String scriptPath(kTableScriptFolder);
    scriptPath += file ? file : "";
    int father = record->GetInt("prescript");
    int const character = record->GetInt("character_type");
    if (father == number || father == 0) father = -1;
    cl_SmartPointer<cl_AIPlan> plan = FindPlan(name, "", number, father, character);
    if (!plan && scriptPath.GetLength() >= 4) {
      plan = new cl_AIScriptPlan();
      plan->InitValues(name, scriptPath, number, father, character);
    }
    if (plan) byNumber[number] = plan;
  }
  for (auto const& [number, plan] : byNumber) {
    auto found = byNumber.find(plan->GetFather());
    cl_AIPlan* father = found == byNumber.end() ? nullptr : found->second.Get();
    if (!father && plan->GetFather() > 1) {
      cl_LogSystem::GetInstance()->LogMessage("Scripting",
                                              "prescript not found from ai script '%s' (%d)",
                                              plan->GetName(), plan->GetID());
    }
    AddPlan(father, plan);
  }
  return true;
}

}  // namespace yarvo::playcore
