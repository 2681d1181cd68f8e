// A fence: its handles, how it lays its elements, snapping, and its record.
#include "orvelgameobjects/Fence.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "../World/RecordBounds.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/SimWorld.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Fence, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_FenceHandle, cl_SimDecorator, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_Fence)

namespace {

// SetPos of the handle tells start from end by comparing these names, so they must be the ones
// given in CreateHandles.
constexpr char kStartHandleName[] = "FenceStartHandle";
constexpr char kEndHandleName[] = "FenceEndHandle";
constexpr char kElementName[] = "FenceElement";
// Element models are resource nodes of this folder and nowhere else.
constexpr char kModelFolder[] = "\\Resources\\Objects\\Outdoor";
constexpr char kTerrainScene[] = "\\World3D\\Terrain";

services::cl_LogSystem& FenceLog() { return *services::cl_LogSystem::GetInstance(); }

// Looked up at each call and not kept, so it gives null while there is no scene and finds one that
// appears later.
drawcore::i_Scene3D* TerrainScene() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<drawcore::i_Scene3D>(core->FindNode(kTerrainScene)) : nullptr;
}

// The ground the fence stands on is the simulation's: a game world's ground, shown or not, so
// that every peer, with a display or without, makes the same elements at the same heights.
// Only a world of another kind falls back on the shown scene.
drawcore::i_Terrain3D* FenceGroundOf(playcore::cl_SimWorld* world) {
  if (auto* orvel = yarvo::DynamicCast<cl_OrvelWorld>(world)) {
    if (drawcore::i_Terrain3D* ground = orvel->GetTerrain3D()) return ground;
  }
  drawcore::i_Scene3D* scene = TerrainScene();
  return scene ? scene->GetTerrain() : nullptr;
}

// The point at the ground's height; unchanged without ground.
services::cl_Vector3 OnGround(drawcore::i_Terrain3D* ground, services::cl_Vector3 point) {
  if (ground) point.y = ground->GetHeightAt(point.x, point.z);
  return point;
}

}  // namespace

// ---- the handle

void cl_FenceHandle::BindFence(cl_Fence* fence, char const* role) {
  // Makes the handle a child of the fence. Without a fence only the role is stored. The role is
  // not what SetPos goes by: that is the node name.
  if (fence) {
    m_wpFence = fence;
    fence->AddChild(*this);
  }
  m_Role = role ? role : "";
}

// Works in two directions. With movedByFence the handle just takes over the point; without it the
// handle reports the point to the fence, which moves the handle back through the first way.
// Calling the fence from the first way would make the two call each other without end.
void cl_FenceHandle::SetPos(services::cl_Vector3 const& point, bool movedByFence) {
  if (movedByFence) {
    drawcore::cl_VectorProperty::SetValueVector(*this, "Pos", point);
    SetPosition(point);
    return;
  }
  cl_Fence* fence = GetFence();
  // A handle without a fence stays where it is.
  if (!fence) return;
  char const* name = GetName();
  if (name && std::strcmp(name, kStartHandleName) == 0) {
    fence->SetStartPoint(point);
    if (cl_FenceHandle* handle = fence->GetStartHandle()) handle->SetPos(point, true);
    fence->Rebuild();
  } else if (name && std::strcmp(name, kEndHandleName) == 0) {
    // NewEnd stores the point, moves this handle and rebuilds, the same three steps as written out
    // above for the start.
    fence->NewEnd(point);
  }
}

// ---- life cycle

cl_Fence::cl_Fence() {
  // Creates no handles and knows no world yet: World() looks for one later, and LinkObjects brings
  // in handles from a record.
  SetName("Fence");
  InitCallbacks();
}

cl_Fence::cl_Fence(kernel::cl_CoreNode* elementModel, services::cl_Vector3 const& start,
                   services::cl_Vector3 const& end, playcore::cl_SimWorld* world)
    : m_Start(0.0f, 0.0f, 0.0f), m_End(0.0f, 0.0f, 0.0f), m_wpWorld(world) {
  SetName("Fence");
  // Both handles start at the origin. They have to exist before the callbacks do their work,
  // because the changes of "Start" and "End" below move them to their places.
  CreateHandles();
  InitCallbacks();
  // Each change runs its callback: the last one lays the fence.
  SetValueFloat("FenceLength", kDefaultElementLength);
  // Set before the points, as each point is snapped with this threshold.
  SetValueFloat("SnapThreshold", kDefaultSnapThreshold);
  drawcore::cl_VectorProperty::SetValueVector(*this, "Start", start);
  // Stays empty until here on purpose: the rebuilds caused by the earlier changes stop at the
  // empty name, and the change of "End" is the first that lays elements.
  m_ElementModelName = elementModel && elementModel->GetName() ? elementModel->GetName() : "";
  drawcore::cl_VectorProperty::SetValueVector(*this, "End", end);
}

cl_Fence::~cl_Fence() {
  // A world being taken down removes its objects itself.
  playcore::cl_SimWorld* world = m_wpWorld.Get();
  if (world && world->IsInitialized()) {
    DeleteDecorators();
    DeleteHandles();
  }
  m_spCurrentModel = nullptr;
  m_spStartHandle = nullptr;
  m_spEndHandle = nullptr;
}

void cl_Fence::CreateCallbacks(t_CallbackMap& map) {
  kernel::cl_CoreNode::CreateCallbacks(map);
  // Properties set from outside reach the fence through these callbacks. NewStart, NewEnd and
  // SetPoints write the members directly and don't pass through them.
  RegisterChangePropertyCallback(map, "Start", &cl_Fence::ChangeStart);
  RegisterChangePropertyCallback(map, "End", &cl_Fence::ChangeEnd);
  RegisterChangePropertyCallback(map, "FenceLength", &cl_Fence::ChangeFenceLength);
  RegisterChangePropertyCallback(map, "SnapThreshold", &cl_Fence::ChangeSnapThreshold);
}

// The world is searched for among the ancestors until one is found and then kept, so a fence gets
// its world once it hangs below one. Before that the result is null.
playcore::cl_SimWorld* cl_Fence::World() {
  if (!m_wpWorld) {
    m_wpWorld = yarvo::DynamicCast<playcore::cl_SimWorld>(
        GetNearestAncestorByType(static_cast<int>(playcore::cl_SimWorld::m_cs)));
  }
  return m_wpWorld.Get();
}

// ---- handles

cl_SmartPointer<cl_FenceHandle> cl_Fence::MakeHandle(playcore::cl_SimWorld& world,
                                                     services::cl_Vector3 const& point,
                                                     char const* name, char const* role) {
  kernel::cl_PropertyHolder properties;
  drawcore::cl_VectorProperty::SetValueVector(properties, "Rot",
                                              services::cl_Vector3(0.0f, 0.0f, 0.0f));
  // Init of the decorator takes just "Model", "Pos" and "Rot" from this holder. Without "Model"
  // the handle would be removed again at once.
  properties.SetValueInt("Model", cl_FenceHandle::kModel);
  drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", point);
  cl_SmartPointer<cl_FenceHandle> handle = new cl_FenceHandle();
  world.AttachObject(*handle);
  handle->Init(&world, &properties);
  handle->SetName(name);
  handle->BindFence(this, role);
  return handle;
}

void cl_Fence::CreateHandles() {
  playcore::cl_SimWorld* world = World();
  // Handles are made as a pair: if one exists already, neither is created.
  if (!world || m_spStartHandle || m_spEndHandle) return;
  m_spStartHandle = MakeHandle(*world, m_Start, kStartHandleName, "Start");
  m_spEndHandle = MakeHandle(*world, m_End, kEndHandleName, "End");
  m_bHandlesExist = true;
}

void cl_Fence::DeleteHandles() {
  for (cl_SmartPointer<cl_FenceHandle>* handle : {&m_spStartHandle, &m_spEndHandle}) {
    if (!*handle) continue;
    // Goes through the handle's own world, and the reference is let go after the handle has been
    // detached.
    if (playcore::cl_SimWorld* world = (*handle)->GetWorld()) world->DetachObject(**handle);
    *handle = nullptr;
  }
  m_bHandlesExist = false;
}

void cl_Fence::ShowHandles() {
  playcore::cl_SimWorld* world = World();
  if (!world) return;
  for (cl_FenceHandle* handle : {m_spStartHandle.Get(), m_spEndHandle.Get()}) {
    // Attaches a handle only if the world doesn't hold this very object under its id, so that
    // showing twice is harmless.
    if (handle && world->GetObjectByID(handle->GetID()) != handle) world->AttachObject(*handle);
  }
}

void cl_Fence::HideHandles() {
  playcore::cl_SimWorld* world = World();
  if (!world) return;
  for (cl_FenceHandle* handle : {m_spStartHandle.Get(), m_spEndHandle.Get()}) {
    // The fence keeps its references, so ShowHandles can attach the same handles again;
    // DeleteHandles gives them up.
    if (handle) world->DetachObject(*handle);
  }
}

void cl_Fence::Show() {
  ShowHandles();
  // Hide deletes the elements and doesn't just conceal them, so they are laid anew here.
  Rebuild();
}

void cl_Fence::Hide() {
  DeleteDecorators();
  HideHandles();
}

// Takes the point as given, without snapping, then moves the handle and lays the elements. NewEnd
// does the same for the other end.
void cl_Fence::NewStart(services::cl_Vector3 const& point) {
  m_Start = point;
  if (m_spStartHandle) m_spStartHandle->SetPos(point, true);
  Rebuild();
}

void cl_Fence::NewEnd(services::cl_Vector3 const& point) {
  m_End = point;
  if (m_spEndHandle) m_spEndHandle->SetPos(point, true);
  Rebuild();
}

void cl_Fence::SetInitialResource(kernel::cl_CoreNode* elementModel) {
  if (!elementModel) return;
  // A node without a name empties the model name, and Rebuild then removes the old elements and
  // lays no new ones.
  m_ElementModelName = elementModel->GetName() ? elementModel->GetName() : "";
  Rebuild();
}

// ---- property callbacks

bool cl_Fence::ChangePoint(kernel::cl_Property const& property, bool start) {
  bool& changing = start ? m_bStartChanging : m_bEndChanging;
  // Reached by the inner call that writing the snapped point back causes. It clears the flag and
  // leaves the work to the outer call.
  if (changing) {
    changing = false;
    return true;
  }
  services::cl_Vector3 point;
  if (!drawcore::cl_VectorProperty::GetValueVector(property, point)) return false;
  // Snapping comes first, so property, member and handle all start from the snapped point.
  SnapHandle(point);
  // The snapped point goes back into the property; its own callback is not to act on it.
  changing = true;
  drawcore::cl_VectorProperty::SetValueVector(*this, start ? "Start" : "End", point);
  // Cleared once more in case the write didn't run the callback; otherwise the next real change
  // would be swallowed.
  changing = false;
  (start ? m_Start : m_End) = point;
  // Without ground the point is kept as it is, but the handle isn't moved and nothing is laid.
  drawcore::i_Terrain3D* ground = FenceGroundOf(World());
  if (!ground) return false;
  // The member takes the ground's height, while the property keeps the height of the snapped
  // point.
  point = OnGround(ground, point);
  (start ? m_Start : m_End) = point;
  // With false the handle acts as if moved by hand: it reports the point to the fence, which moves
  // the handle in turn.
  if (cl_FenceHandle* handle = start ? m_spStartHandle.Get() : m_spEndHandle.Get())
    handle->SetPos(point, false);
  // Lays the fence also when there is no handle to do so.
  Rebuild();
  return false;
}

bool cl_Fence::ChangeStart(kernel::cl_Property const& property) {
  return ChangePoint(property, true);
}
bool cl_Fence::ChangeEnd(kernel::cl_Property const& property) {
  return ChangePoint(property, false);
}

bool cl_Fence::ChangeFenceLength(kernel::cl_Property const& property) {
  // Starts from the present length, so a failed read changes nothing. A length of 0 or less is
  // accepted here and makes Rebuild lay no elements.
  float length = m_fElementLength;
  if (GetValueFloat(property.GetPropertyID(), length)) m_fElementLength = length;
  Rebuild();
  return true;
}

bool cl_Fence::ChangeSnapThreshold(kernel::cl_Property const& property) {
  float threshold = m_fSnapThreshold;
  // Needs no rebuild: the threshold takes effect when a point changes next.
  if (GetValueFloat(property.GetPropertyID(), threshold)) m_fSnapThreshold = threshold;
  return true;
}

// ---- snapping

bool cl_Fence::SnapHandle(services::cl_Vector3& point) {
  // Fences to snap to are looked for among the direct children of "EditorObjects". A world without
  // that node doesn't snap.
  playcore::cl_SimWorld* world = World();
  kernel::cl_CoreNode* editorObjects = world ? world->FindChild("EditorObjects") : nullptr;
  if (!editorObjects) return false;
  for (int i = 0; i < editorObjects->GetChildCnt(); ++i) {
    auto* other = yarvo::DynamicCast<cl_Fence>(editorObjects->GetChildAt(i));
    // Skips the fence itself, which would otherwise snap to its own old ends.
    if (!other || other == this) continue;
    for (char const* end : {"Start", "End"}) {
      services::cl_Vector3 at;
      // The first end found nearer than the threshold wins, even if a later one is closer. The
      // distance must be truly smaller, so a threshold of 0 turns snapping off.
      if (drawcore::cl_VectorProperty::GetValueVector(*other, end, at) &&
          (at - point).Scalar() < m_fSnapThreshold) {
        point = at;
        return true;
      }
    }
  }
  return false;
}

// ---- elements

void cl_Fence::SetPoints(services::cl_Vector3 const& start, services::cl_Vector3 const& end) {
  // Stores the points and nothing more: handles, properties and elements stay until someone calls
  // Rebuild.
  m_Start = start;
  m_End = end;
}

void cl_Fence::AddElement(kernel::cl_CoreNode& element) {
  AddChild(element);
  m_Elements.emplace_back(&element);
  m_bElementsExist = true;
}

kernel::cl_CoreNode* cl_Fence::GetElement(int index) const {
  return index >= 0 && index < GetElementCount() ? m_Elements[static_cast<std::size_t>(index)].Get()
                                                 : nullptr;
}

// Gives up the references but removes nothing: the elements stay in the world and as children of
// the fence. DeleteDecorators is the one that takes them out.
void cl_Fence::ReleaseFenceDecorators() { m_Elements.clear(); }

void cl_Fence::DeleteDecorators() {
  // Without a world the list is kept, so the elements can still be deleted later.
  if (!m_bElementsExist || !World()) return;
  while (!m_Elements.empty()) {
    // An element removed from outside is gone already and only forgotten.
    if (auto* element = yarvo::DynamicCast<cl_SimDecorator>(m_Elements.back().Get())) {
      // Holds the element until the end of the block, as detaching and removing it may release the
      // other references to it.
      cl_SmartPointer<cl_SimDecorator> keep = element;
      if (playcore::cl_SimWorld* world = element->GetWorld()) world->DetachObject(*element);
      // The qualified call goes straight to the node's own Remove and skips overrides further
      // down, because the line above has already detached the element from the world.
      element->cl_CoreNode::Remove();
    }
    m_Elements.pop_back();
  }
}

bool cl_Fence::FindResource(char const* name) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  kernel::cl_CoreNode* folder = core ? core->FindNode(kModelFolder) : nullptr;
  // Cleared before the search, so a failure can't leave the model of an earlier fence in place.
  m_spCurrentModel = nullptr;
  // A name, never a path: the models are the folder's own children.
  bool const plain = name && *name && !std::strpbrk(name, "\\/");
  for (int i = 0; plain && folder && i < folder->GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = folder->GetChildAt(i);
    if (child && child->GetName() && std::strcmp(child->GetName(), name) == 0) {
      m_spCurrentModel = child;
      return true;
    }
  }
  FenceLog().LogError(
      "cl_Fence::Rebuild - could find resource. Fences MUST be in \\Resources\\Objects\\Outdoor - "
      "dont ask why....");
  return false;
}

bool cl_Fence::NextResource() {
  // Element models come in numbered series, and this steps to the next one: after "Wall03" it
  // takes "Wall04", or "Wall00" if there is none. A series with the single model "Wall00" thus
  // repeats it. With neither found the result is false and the current model stays.
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  kernel::cl_CoreNode* folder = core ? core->FindNode(kModelFolder) : nullptr;
  char const* current = m_spCurrentModel ? m_spCurrentModel->GetName() : nullptr;
  std::string const name = current ? current : "";
  // A name of fewer than two characters has no room for the number.
  if (!folder || name.size() < 2) return false;
  std::string const stem = name.substr(0, name.size() - 2);
  char const tens = name[name.size() - 2], ones = name[name.size() - 1];
  // Characters that are no digits count as 0, so a name ending in "ab" is continued with "01".
  int const k = (tens >= '0' && tens <= '9' ? tens - '0' : 0) * 10 +
                (ones >= '0' && ones <= '9' ? ones - '0' : 0);
  char number[16];
  std::snprintf(number, sizeof(number), "%02d", k + 1);
  // The order matters: the next number is tried before the return to the start of the series.
  for (std::string const& candidate : {stem + number, stem + "00"}) {
    for (int i = 0; i < folder->GetChildCnt(); ++i) {
      kernel::cl_CoreNode* child = folder->GetChildAt(i);
      if (child && child->GetName() && candidate == child->GetName()) {
        m_spCurrentModel = child;
        return true;
      }
    }
  }
  return false;
}

// Gives the tilt of an element from the slope between its two ends. Rebuild puts it into the third
// part of "Rot".
float cl_Fence::GetXRotation(services::cl_Vector3 const& a, services::cl_Vector3 const& b) {
  float pitch = 0.0f, heading = 0.0f, roll = 0.0f;
  (b - a).GetEulerAngles(pitch, heading, roll);
  return -pitch;
}

float cl_Fence::GetYRotation(services::cl_Vector3 const& direction) const {
  services::cl_Vector3 turned = direction;
  // The direction is turned by the fence's offset first, so the heading fits the way the models
  // are built and not just the line.
  turned.RotateY(m_fRotationOffset);
  float pitch = 0.0f, heading = 0.0f, roll = 0.0f;
  turned.GetEulerAngles(pitch, heading, roll);
  return heading;
}

void cl_Fence::Rebuild() {
  drawcore::i_Terrain3D* ground = FenceGroundOf(World());
  // Tested before the deletion: without ground the present elements stay.
  if (!ground) return;
  // Deletes before the model is looked up, so an empty or unknown name leaves a fence without
  // elements.
  DeleteDecorators();
  if (m_ElementModelName.IsEmpty()) return;
  if (!FindResource(m_ElementModelName.GetBuffer())) return;
  playcore::cl_SimWorld* world = World();
  if (!world) return;
  services::cl_Vector3 step = m_End - m_Start;
  float const length = step.Scalar();
  // The nearest whole number of element lengths; none for less than half an element.
  int const count =
      m_fElementLength > 0.0f ? static_cast<int>(length / m_fElementLength + 0.5f) : 0;
  // Elements are stretched or squeezed to fill the line. With length 10.4 and elements of 3, 10.4
  // / 3 + 0.5 = 3.97 gives 3 elements, spaced 3.47 apart. A length of 1.5 gives one, 1.4 gives
  // none.
  if (count > 0) {
    step.Normalize(length / static_cast<float>(count));
    // The line is straight, so one heading serves all its elements; the tilt is worked out for
    // each.
    float const yaw = GetYRotation(step);
    for (int i = 0; i < count; ++i) {
      float const at = static_cast<float>(i);
      // Both ends of the element are set on the ground, and the end of one is the start of the
      // next, so the tilts follow the slope piece by piece.
      services::cl_Vector3 const a = OnGround(ground, m_Start + step * at);
      services::cl_Vector3 const b = OnGround(ground, m_Start + step * (at + 1.0f));
      float const tilt = ground ? GetXRotation(a, b) : 0.0f;
      // The height is that of the ground under the middle, not the mean of the two ends.
      services::cl_Vector3 const centre = OnGround(ground, m_Start + step * (at + 0.5f));
      kernel::cl_PropertyHolder properties;
      drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", centre);
      drawcore::cl_VectorProperty::SetValueVector(properties, "Rot",
                                                  services::cl_Vector3(0.0f, yaw, tilt));
      // The resource node's "Proto" is the row number in "Models" from which the decorator loads
      // its file.
      properties.SetValueInt("Model", m_spCurrentModel->GetValueInt("Proto"));
      // An element that can't be created leaves a gap; the series and the positions go on as if it
      // stood there.
      if (playcore::cl_SimObject* element =
              world->CreateNewObject("cl_SimDecorator", &properties)) {
        element->SetName(kElementName);
        AddChild(*element);
        m_Elements.emplace_back(element);
      }
      // If the series can't go on, the fence ends with the elements laid so far. The next Rebuild
      // begins again at the first model through FindResource.
      if (!NextResource()) break;
    }
  }
  // Set even if no element was laid. DeleteDecorators does nothing without it.
  m_bElementsExist = true;
}

// ---- record

bool cl_Fence::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  // Load and LinkObjects read in exactly this order: two handle links, the count, that many
  // element links, then points, model name, length and threshold. A change here needs the same
  // change there.
  stream.WriteLinkID(m_spStartHandle.Get());
  stream.WriteLinkID(m_spEndHandle.Get());
  stream << static_cast<int>(m_Elements.size());
  // An element that is gone still writes its link, so the count stays true.
  for (auto const& element : m_Elements) stream.WriteLinkID(element.Get());
  stream << m_Start.x << m_Start.y << m_Start.z << m_End.x << m_End.y << m_End.z;
  stream << m_ElementModelName << m_fElementLength << m_fSnapThreshold;
  return true;
}

bool cl_Fence::Load(kernel::cl_SerializeStream& stream) {
  // Marks that no links are waiting. It stays if loading fails, and LinkObjects then leaves the
  // stream's links alone.
  m_iLinksRead = -1;
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  int32_t count = 0;
  // The count is checked against the stream, at 4 bytes a link, before the loop below runs that
  // often.
  if (!record::ReadLink(stream) || !record::ReadLink(stream) || !record::ReadInt(stream, count) ||
      !record::Holds(stream, count, 4))
    return false;
  // The ids are only read past here; the objects behind them are fetched in LinkObjects.
  for (int32_t i = 0; i < count; ++i) stream.ReadLinkID();
  // Read into locals first, so a record that breaks off leaves points, name and lengths of the
  // fence unchanged.
  services::cl_Vector3 start, end;
  kernel::cl_String model;
  float length = 0.0f, snap = 0.0f;
  if (!record::ReadFloat(stream, start.x) || !record::ReadFloat(stream, start.y) ||
      !record::ReadFloat(stream, start.z) || !record::ReadFloat(stream, end.x) ||
      !record::ReadFloat(stream, end.y) || !record::ReadFloat(stream, end.z) ||
      !record::ReadText(stream, model, kMaxNameBytes) || !record::ReadFloat(stream, length) ||
      !record::ReadFloat(stream, snap))
    return false;
  m_Start = start;
  m_End = end;
  m_ElementModelName = model;
  m_fElementLength = length;
  m_fSnapThreshold = snap;
  // Tells LinkObjects how many elements to fetch, and is set only once the whole record has been
  // read.
  m_iLinksRead = count;
  return true;
}

bool cl_Fence::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
  if (m_iLinksRead < 0) return true;
  // Fetched in the order of saving. A link to an object of another type gives null, and the fence
  // goes without that handle.
  m_spStartHandle = yarvo::DynamicCast<cl_FenceHandle>(stream.LinkSerializeable());
  m_spEndHandle = yarvo::DynamicCast<cl_FenceHandle>(stream.LinkSerializeable());
  // Binds the handle anew, as the fence's record holds the links but not the roles.
  if (m_spStartHandle) m_spStartHandle->BindFence(this, "Start");
  if (m_spEndHandle) m_spEndHandle->BindFence(this, "End");
  m_Elements.clear();
  for (int32_t i = 0; i < m_iLinksRead; ++i) {
    // Takes one link in each pass even if it leads nowhere; skipping one would shift those that
    // follow.
    if (auto* element = yarvo::DynamicCast<kernel::cl_CoreNode>(stream.LinkSerializeable()))
      m_Elements.emplace_back(element);
  }
  // The links are used up, so another call doesn't ask the stream for them again.
  m_iLinksRead = -1;
  m_bHandlesExist = true;
  // The elements from the record are taken over as they are, with no rebuild. The flag lets
  // DeleteDecorators remove them later.
  m_bElementsExist = true;
  return true;
}

}  // namespace yarvo::orvelgameobjects
