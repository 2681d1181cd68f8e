#include "playcore/SimObject.h"

#include "kernel/SerializeStream.h"
#include "playcore/SimEvent.h"
#include "playcore/SimWorld.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/PerfLog.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_SimObject, kernel::cl_CoreNode, 2)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_SimObject, kernel::cl_CoreNode)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_SimObject)

kernel::cl_PropertyID const* cl_SimObject::ms_pPos = kernel::cl_PropertyIDFactory::Intern("Pos");
kernel::cl_PropertyID const* cl_SimObject::ms_pRot = kernel::cl_PropertyIDFactory::Intern("Rot");

void cl_SimObject::CreateCallbacks(t_CallbackMap& map) { cl_CoreNode::CreateCallbacks(map); }

void cl_SimObject::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(kernel::cl_CoreNode);
  YARVO_AUTOSERIALIZE_MEMBER(m_TypeFlags);
  YARVO_AUTOSERIALIZE_MEMBER(m_StateFlags);
  YARVO_AUTOSERIALIZE_MEMBER(m_ID);
  YARVO_AUTOSERIALIZE_MEMBER(m_Position);
  YARVO_AUTOSERIALIZE_MEMBER(m_Rotation);
}

cl_SimObject::cl_SimObject() { InitCallbacks(); }

// The area references are dropped by their own destructors: reading them here could meet an
// area that is itself being destroyed (it may own this object as a child). Only an object filed
// in the world's index asks the world: one that keeps its world past the world's end (a
// decoration keeps it when told none) must not reach it.
cl_SimObject::~cl_SimObject() {
  if (m_bRenderDataInit) m_bRenderDataInit = false;
  if (m_pWorld && m_CellIndex != -1) LeaveSpacialIndex();
}

bool cl_SimObject::Init(cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  (void)properties;
  WakePhysics();
  m_pWorld = world;
  return true;
}

bool cl_SimObject::CleanUp() {
  if (m_bRenderDataInit) CleanUpRenderData();
  LeaveSpacialIndex();
  return true;
}

void cl_SimObject::Remove() {
  SetDestroyed();
  m_TypeFlags = 0;
  cl_CoreNode::Remove();
}

bool cl_SimObject::SetPosition(services::cl_Vector3 const& position) {
  m_Position = position;
  // The index measures from its copy of the position: a filed object keeps it current, even
  // where the move leaves it in its old cell until the next UpdatePos.
  if (m_CellIndex != -1 && m_pWorld) {
    if (cl_SpacialObjectIndex* index = m_pWorld->GetSpacialObjIndex()) index->RefreshPosition(this);
  }
  return true;
}

bool cl_SimObject::SetRotation(services::cl_Vector3 const& rotation) {
  m_Rotation = rotation;
  return true;
}

services::cl_Vector3 const& cl_SimObject::GetPosition() const { return m_Position; }
services::cl_Vector3 const& cl_SimObject::GetRotation() const { return m_Rotation; }
void cl_SimObject::SetInit() { m_StateFlags = 1; }
void cl_SimObject::SetDestroyed() {
  WakePhysics();
  m_StateFlags = 4;
}
void cl_SimObject::SetReady() { m_StateFlags = 2; }
bool cl_SimObject::ProcessCommand(cl_SimCommand&) { return false; }
bool cl_SimObject::ProcessDirectCommand(cl_Command&) { return true; }

bool cl_SimObject::ProcessPhysicsEvent(float time, float length) {
  if (!m_pWorld) return true;
  auto const frame = [ this, time, length ]() __attribute__((always_inline)) {
    if (m_pWorld->GetRenderable()) SetupRenderData(time, length);
    if (IsDestroyed()) {
      PERFORMACELOGGER("SimObject_DetachObject");
      m_pWorld->DetachObject(*this);
      return;
    }
    SleepPhysicsIfIdle(FrameOf<cl_SimObject>());
  };
  // The scope is there only while the performance logger records: off, as nearly always, the
  // frame of an object in a world without display is a few tests.
  if (services::cl_PerfLog::IsEnabled()) {
    PERFORMACELOGGER("SimObject_SetupRenderData");
    frame();
    return true;
  }
  frame();
  return true;
}

void cl_SimObject::NoteFrameReads(st_FrameReads& reads) const {
  reads.Add(&m_StateFlags);
  reads.Add(&m_fLastPhysicsTime);
}

bool cl_SimObject::SleepPhysicsIfIdleNow() {
  if (!m_pWorld || m_pWorld->GetRenderable() || IsDestroyed()) return false;
  cl_SimEventManager* manager = m_pWorld->GetEventManager();
  return manager && manager->SleepVisitedReceiver(*this);
}

void cl_SimObject::WakePhysicsNow() {
  cl_SimEventManager* manager = m_pWorld ? m_pWorld->GetEventManager() : nullptr;
  if (manager) manager->WakeReceiver(*this);
  m_bPhysicsAsleep = false;
}

float cl_SimObject::GetLastPhysicsTime() const {
  cl_SimEventManager* manager = m_pWorld ? m_pWorld->GetEventManager() : nullptr;
  if (m_bPhysicsAsleep && manager) return manager->PassedStepTime(*this, m_fLastPhysicsTime);
  return m_fLastPhysicsTime;
}

bool cl_SimObject::ProcessTimerEvent(float, float) { return true; }
bool cl_SimObject::ProcessSimEvent(i_SimEvent* event) { return event != nullptr; }

bool cl_SimObject::InitPhysicsData(float time) {
  if (m_bPhysicsDataInit) return true;
  m_bPhysicsDataInit = true;
  TraverseInitPhysicsData(*this, time);
  return true;
}

void cl_SimObject::TraverseInitPhysicsData(kernel::cl_CoreNode& node, float time) {
  for (int i = 0; i < node.GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = node.GetChildAt(i);
    if (!child) continue;
    if (auto* sim = yarvo::DynamicCast<cl_SimObject>(child)) {
      sim->InitPhysicsData(time);
    } else {
      TraverseInitPhysicsData(*child, time);
    }
  }
}

bool cl_SimObject::SetupRenderData(float, float) {
  if (!m_bRenderDataInit) m_bRenderDataInit = InitRenderData();
  return true;
}

bool cl_SimObject::InitRenderData() { return true; }
void cl_SimObject::FakeInitRenderData() { m_bRenderDataInit = true; }

bool cl_SimObject::CleanUpRenderData() {
  m_bRenderDataInit = false;
  return true;
}

void cl_SimObject::SetWorld(cl_SimWorld* world) {
  if (m_bRenderDataInit && !world) CleanUpRenderData();
  if (world != m_pWorld && m_CellIndex != -1) LeaveSpacialIndex();
  WakePhysics();
  m_pWorld = world;
}

void cl_SimObject::LeaveSpacialIndex() {
  if (m_pWorld && m_pWorld->GetSpacialObjIndex()) m_pWorld->GetSpacialObjIndex()->Remove(this);
}

kernel::cl_CoreNode* cl_SimObject::GetSimsNode() {
  if (!m_pSimsNode) m_pSimsNode = GetOrCreateCoreNode("Sims");
  return m_pSimsNode;
}

i_StateMachine* cl_SimObject::GetStateMachine() { return nullptr; }
bool cl_SimObject::UseSpacialObjectIndex() { return false; }

cl_SimObject* cl_SimObject::EnterAssignedArea(cl_SimObject* object) {
  if (!object) return nullptr;
  if (kernel::cl_CoreNode* sims = GetSimsNode()) sims->AddLink(*object);
  return this;
}

bool cl_SimObject::LeaveAssignedArea(cl_SimObject* object) {
  if (!object) return false;
  if (kernel::cl_CoreNode* sims = GetSimsNode()) sims->RemoveLink(*object);
  return true;
}

bool cl_SimObject::EnterMoveArea(cl_SimObject*, bool) { return true; }
bool cl_SimObject::LeaveMoveArea(cl_SimObject*) { return true; }

int cl_SimObject::GetAssignedAreaID() const {
  cl_SimObject* area = m_wpAssignedArea.Get();
  return area ? area->m_ID : -1;
}

int cl_SimObject::GetMoveAreaID() const {
  cl_SimObject* area = m_wpMoveArea.Get();
  return area ? area->m_ID : -1;
}

void cl_SimObject::SetAssignedArea(cl_SimObject* area) {
  cl_SimObject* current = m_wpAssignedArea.Get();
  if (area == current) return;
  if (current) current->LeaveAssignedArea(this);
  m_wpAssignedArea = area ? area->EnterAssignedArea(this) : nullptr;
}

bool cl_SimObject::SetMoveArea(cl_SimObject* area, bool flag) {
  cl_SimObject* current = m_wpMoveArea.Get();
  if (area == current) return current != nullptr;
  if (current && !current->LeaveMoveArea(this)) return false;
  if (area && !area->EnterMoveArea(this, flag)) {
    // The new area refused: the object goes back where it was.
    if (current) current->EnterMoveArea(this, false);
    return false;
  }
  m_wpMoveArea = area;
  // Whether an object is filed in the world's index may hang on its move area (a game object
  // is filed while it is outdoors): it is filed anew, as a loaded object would be.
  if (m_pWorld) {
    if (cl_SpacialObjectIndex* index = m_pWorld->GetSpacialObjIndex()) index->UpdatePos(this);
  }
  return true;
}

bool cl_SimObject::RegisterForPhysicsEvent() {
  return m_pWorld && m_pWorld->RegisterPhysicsEventReceiver(this);
}
bool cl_SimObject::RegisterForTimerEvent(float interval, bool once) {
  return m_pWorld && m_pWorld->RegisterTimerEventReceiver(this, interval, once);
}
bool cl_SimObject::RegisterForSimEvent(int eventKey, int priority) {
  return m_pWorld && m_pWorld->RegisterSimEventReceiver(this, eventKey, priority);
}
bool cl_SimObject::UnregisterFromPhysicsEvent() {
  return m_pWorld && m_pWorld->UnregisterPhysicsEventReceiver(this);
}
bool cl_SimObject::UnregisterFromTimerEvent() {
  return m_pWorld && m_pWorld->UnregisterTimerEventReceiver(this);
}
bool cl_SimObject::UnregisterFromSimEvent(int eventKey) {
  return m_pWorld && m_pWorld->UnregisterSimEventReceiver(this, eventKey);
}

kernel::cl_CoreNode* cl_SimObject::GetOrCreateCoreNode(char const* name) {
  if (kernel::cl_CoreNode* node = FindChild(name)) return node;
  cl_SmartPointer<kernel::cl_CoreNode> node = new (std::nothrow) kernel::cl_CoreNode(name);
  if (!node || !AddChild(*node)) return nullptr;
  return node;
}

kernel::cl_PropertyID const* cl_SimObject::Object3DPropertyID() {
  static kernel::cl_PropertyID const* const id =
      kernel::cl_PropertyIDFactory::InternProcessLocal("Object3D");
  return id;
}

bool cl_SimObject::CollectObjects(kernel::cl_SerializeStream& stream) {
  // Marked before any map is written, also in a process that never showed a model.
  Object3DPropertyID();
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  if (cl_SimObject* area = m_wpAssignedArea.Get()) area->CollectObjects(stream);
  if (cl_SimObject* area = m_wpMoveArea.Get()) area->CollectObjects(stream);
  return true;
}

bool cl_SimObject::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream.WriteLinkID(m_wpAssignedArea.Get());
  stream.WriteLinkID(m_wpMoveArea.Get());
  return true;
}

bool cl_SimObject::Load(kernel::cl_SerializeStream& stream) {
  // A loaded state may hold work; the time a sleep passed is written back before it is read.
  WakePhysics();
  if (!cl_CoreNode::Load(stream)) return false;
  // Version 1 saved no areas.
  if (stream.GetClassVersion(m_cs) < 2) return true;
  // The areas may load after this object: they are bound in LinkObjects.
  stream.ReadLinkID();
  stream.ReadLinkID();
  m_bAreaLinksRead = true;
  return true;
}

bool cl_SimObject::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  if (!m_bAreaLinksRead) return true;
  m_bAreaLinksRead = false;
  m_wpAssignedArea = yarvo::DynamicCast<cl_SimObject>(stream.LinkSerializeable());
  m_wpMoveArea = yarvo::DynamicCast<cl_SimObject>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::playcore
