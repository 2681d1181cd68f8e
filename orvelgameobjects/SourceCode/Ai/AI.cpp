#include "orvelgameobjects/AI.h"

#include "kernel/Ascii.h"
#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/AIPlan.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AIStrategy.h"
#include "playcore/AITree.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/FileSystem.h"

namespace yarvo::orvelgameobjects {

using kernel::cl_String;

YARVO_IMPLEMENT_CLASS(cl_AI, playcore::cl_AIBase, 2)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_AI)

namespace {

constexpr char kNodeName[] = "AI";
constexpr char kDeleteName[] = "AIDelete";
constexpr char kLaborName[] = "AILabor";
constexpr char kLaborClass[] = "cl_AILabor";
constexpr char kCharacterTable[] = "AICharacterType";
constexpr char kTreeFolder[] = "scripts/ai";
constexpr char kTreePath[] = "AI/";
constexpr char kBaseTree[] = "BaseTree";
constexpr char kDynastyAlias[] = "dynasty";
constexpr char kPlanNumber[] = "AIPlanUniqueNumber";
constexpr int kSlotMask = 15;

// Set at every planning pass: the name is interned once (the process's factory keeps it as long
// as it lives). Without "#", it stays with the driver's own holder, as SetDataFloat keeps it.
kernel::cl_PropertyID const* PlanNumberName() {
  static kernel::cl_PropertyID const* const id = kernel::cl_PropertyIDFactory::Intern(kPlanNumber);
  return id;
}

}  // namespace

bool cl_AI::st_NoCaseLess::operator()(cl_String const& a, cl_String const& b) const {
  auto view = [](cl_String const& s) {
    return s.GetBuffer() ? std::string_view(s.GetBuffer(), static_cast<size_t>(s.GetLength()))
                         : std::string_view();
  };
  return kernel::CompareNoCase(view(a), view(b)) < 0;
}

cl_AI::cl_AI() : m_spHolder(new playcore::cl_AliasDataHolder()) {
  m_spContext = new playcore::cl_ScriptRunContext(this, m_spHolder, nullptr);
  InitCallbacks();
}

cl_AI::~cl_AI() {
  m_spExecute = nullptr;
  m_pBaseTree = nullptr;
  m_Trees.clear();
  m_spContext = nullptr;
  m_spHolder = nullptr;
}

void cl_AI::CreateCallbacks(t_CallbackMap& map) {
  cl_AIBase::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pPause, &cl_AI::PropChance_Pause);
}

bool cl_AI::PropChance_Pause(kernel::cl_Property const& /*property*/) { return true; }

bool cl_AI::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  m_pWorld = yarvo::DynamicCast<cl_OrvelWorld>(static_cast<cl_Root*>(world));
  SetName(kNodeName);
  // A session value: every peer pauses its computer players alike.
  m_bPaused = m_pWorld && m_pWorld->GetSessionInt("DEBUG", "AIPause", 0) != 0;
  if (world) {
    if (playcore::cl_SimObject* created = world->CreateNewObject(kLaborClass, nullptr)) {
      created->SetName(kLaborName);
      AddChild(*created);
      m_pLabor = yarvo::DynamicCast<cl_AILabor>(static_cast<cl_Root*>(created));
      if (m_pLabor) m_pLabor->Prepare();
    }
  }
  CreatePlanningTree();
  // A dynasty made before its world's driver could not take the character types then.
  BindStrategies();
  return cl_AIBase::Init(world, properties);
}

bool cl_AI::FitsCharacterTypes(playcore::cl_AIStrategy const& strategy) const {
  int count = 0;
  playcore::t_AICharacterInfo const* infos = GetCharacter(count);
  playcore::cl_StrategyWeights const& main = strategy.GetMain();
  if (main.GetSize() != count) return false;
  int free = 0;
  for (int i = 0; i < count; ++i) {
    bool const fixed = infos[i].m_Fixed != 0;
    if (main.IsFixed(i) != fixed) return false;
    free += fixed ? 0 : 1;
  }
  return main.GetSizeNonFixed() == free;
}

void cl_AI::BindStrategies() {
  cl_OrvelWorld::t_OrvelObjectList* dynasties =
      m_pWorld ? m_pWorld->GetOrvelObjectsExact(cl_Dynasty::m_cs) : nullptr;
  if (!dynasties) return;
  for (cl_OrvelObject* object : *dynasties) {
    auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(static_cast<cl_Root*>(object));
    if (!dynasty || !dynasty->IsComputer() || dynasty->IsDead()) continue;
    if (!FitsCharacterTypes(dynasty->GetAIStrategy())) dynasty->GetAIStrategy().Init(this);
  }
}

bool cl_AI::CreatePlanningTree() {
  bool const made = ReadPlanningTrees();
  m_pBaseTree = GetPlanningTree(cl_String(kBaseTree));
  return made;
}

bool cl_AI::ReadPlanningTrees() {
  ReadCharacterTypes(kCharacterTable);
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  if (!files) return false;
  cl_String name;
  int const handle = files->FindFirst(kTreeFolder, name);
  // A world without plan folders (an editor's, a test's) has no trees: Run plans nothing.
  if (handle < 0) return false;
  // The listing is sorted by lower-case name: the same trees on every peer, and of two folders
  // whose names differ only in case the later one is kept.
  for (bool more = true; more; more = files->FindNext(handle, name)) {
    if (name.IsEmpty() || name[0] == '_') continue;
    cl_SmartPointer<playcore::cl_AITree> tree = new playcore::cl_AITree();
    tree->SetWorld(m_pWorld);
    cl_String path(kTreePath);
    path += name;
    if (tree->InitByDirectory(path)) m_Trees.insert_or_assign(name, tree);
  }
  files->FindClose(handle);
  return true;
}

playcore::cl_AITree* cl_AI::GetPlanningTree(cl_String const& name) {
  auto found = m_Trees.find(name);
  return found == m_Trees.end() ? nullptr : found->second.Get();
}

void cl_AI::ReloadPlanningTree() { m_spExecute = nullptr; }

bool cl_AI::Run(int slot) {
  if (m_bPaused) return true;
  cl_SmartPointer<playcore::cl_AITree> const tree = m_pBaseTree;
  if (!tree || tree->GetChildCount(nullptr) == 0) return false;
  cl_OrvelWorld::t_OrvelObjectList* dynasties =
      m_pWorld ? m_pWorld->GetOrvelObjectsExact(cl_Dynasty::m_cs) : nullptr;
  if (!dynasties) return true;
  // A copy: a plan may make or end a dynasty while the list is walked. Its room is kept for the
  // next step; a step run from inside this one (a plan's script) copies into a list of its own.
  cl_OrvelWorld::t_OrvelObjectList list;
  list.swap(m_DynastyList);
  list.assign(dynasties->begin(), dynasties->end());
  for (size_t k = 0; k < list.size(); ++k) {
    if (((static_cast<int>(k) + 1) & kSlotMask) != slot) continue;
    auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(static_cast<cl_Root*>(list[k]));
    if (!dynasty || !dynasty->IsComputer() || dynasty->IsDead()) continue;
    if (!m_spExecute) m_spExecute = new playcore::cl_AIPlanExecute();
    cl_SmartPointer<playcore::cl_AIPlanExecute> const record = m_spExecute;
    // The two names set here stay through the reset: a step that finds nothing allocates nothing.
    record->ResetKeeping(m_pWorld, m_spContext, kDynastyAlias, kPlanNumber);
    m_spHolder->AddAlias(kDynastyAlias, dynasty, false);
    m_spHolder->SetValueFloat(PlanNumberName(), static_cast<float>(m_PlanCounter));
    ++m_PlanCounter;
    // After a chain that ran to its end the record stays with what it started; after a failed
    // one it is reset and used again, so a step that finds nothing allocates nothing.
    if (tree->FindPlanRecursive(*record, nullptr, &dynasty->GetAIStrategy())) m_spExecute = nullptr;
  }
  list.clear();
  m_DynastyList.swap(list);
  return true;
}

void cl_AI::PingHour() {
  // A loaded world may hold a dynasty made before its driver, or strategies of other types.
  BindStrategies();
  if (!m_bPaused && m_pLabor) m_pLabor->PingHour();
}

bool cl_AI::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_AIBase::Save(stream)) return false;
  stream << m_bPaused << m_bSecondFlag << m_bThirdFlag << m_PlanCounter;
  return true;
}

bool cl_AI::Load(kernel::cl_SerializeStream& stream) {
  m_LoadVersion = stream.GetClassVersion(m_cs);
  // Version 1 kept nothing of the driver: it starts as a new one.
  if (m_LoadVersion < 2) return true;
  if (!cl_AIBase::Load(stream)) return false;
  if (stream.BytesLeft() < 7) return false;
  stream >> m_bPaused >> m_bSecondFlag >> m_bThirdFlag >> m_PlanCounter;
  m_spExecute = nullptr;
  return true;
}

bool cl_AI::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (m_LoadVersion < 2) return true;
  return cl_AIBase::LinkObjects(stream);
}

bool cl_AI::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  cl_AIBase::PostLoadObjects(stream);
  m_pWorld = yarvo::DynamicCast<cl_OrvelWorld>(static_cast<cl_Root*>(GetParent()));
  if (cl_String(GetName()).IsEmpty()) SetName(kDeleteName);
  m_pLabor = yarvo::DynamicCast<cl_AILabor>(FindChild(kLaborName));
  if (m_pLabor) m_pLabor->Prepare();
  m_pBaseTree = nullptr;
  m_Trees.clear();
  CreatePlanningTree();
  return true;
}

}  // namespace yarvo::orvelgameobjects
