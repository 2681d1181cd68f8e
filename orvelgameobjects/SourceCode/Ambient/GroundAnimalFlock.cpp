// A flock of animals: its settings and its record.
#include "orvelgameobjects/GroundAnimalFlock.h"

#include "../SimObjects/RecordBounds.h"
#include "drawcore/VectorProperty.h"
#include "kernel/SerializeStream.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_GroundAnimalFlock, cl_OrvelObject, 2)

bool cl_GroundAnimalFlock::ms_ShowAnimals = true;

namespace {
constexpr float kFirstTargetTime = 6.0f;

bool ReadVector(kernel::cl_SerializeStream& stream, services::cl_Vector3& out) {
  return record::ReadFloat(stream, out.x) && record::ReadFloat(stream, out.y) && record::ReadFloat(stream, out.z);
}
}  // namespace

cl_GroundAnimalFlock::cl_GroundAnimalFlock() { SetName("Ground Animal Flock"); }
cl_GroundAnimalFlock::~cl_GroundAnimalFlock() = default;

bool cl_GroundAnimalFlock::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  if (m_bInitialised) return false;
  if (!cl_OrvelObject::Init(world, nullptr)) return false;
  m_fRange = kDefaultRange;
  m_uCount = kDefaultCount;
  services::cl_Vector3 position;
  if (properties) {
    drawcore::cl_VectorProperty::GetValueVector(*properties, "Pos", position);
    properties->GetValueFloat("Range", m_fRange);
    int count = static_cast<int>(m_uCount);
    if (properties->GetValueInt("Count", count)) m_uCount = count < 0 ? 0u : static_cast<unsigned>(count);
    properties->GetValueInt("Proto", m_iProto);
  }
  drawcore::cl_VectorProperty::SetValueVector(*this, "Pos", position);
  m_iProto = ClampProto(m_iProto);
  SetValueInt("Proto", m_iProto);
  SetPosition(position);
  m_Target = services::cl_Vector3(0.0f, 0.0f, 0.0f);
  m_fTargetTime = kFirstTargetTime;
  m_bInitialised = true;
  return true;
}

bool cl_GroundAnimalFlock::SetPosition(services::cl_Vector3 const& position) {
  m_FlockPos = position;
  return cl_OrvelObject::SetPosition(position);
}

bool cl_GroundAnimalFlock::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version < 1) return true;
  stream << m_uCount << m_fRange << m_iProto;
  if (version < 2) return true;
  stream << m_FlockPos.x << m_FlockPos.y << m_FlockPos.z << m_Target.x << m_Target.y << m_Target.z;
  stream << m_fTargetTime << m_bShowOverride;
  return true;
}

bool cl_GroundAnimalFlock::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  m_uLoadVersion = version;
  if (version < 1) return true;
  int32_t count = 0, proto = 0;
  float range = 0.0f, targetTime = 0.0f;
  services::cl_Vector3 position, target;
  bool show = false;
  if (!record::ReadInt(stream, count) || !record::ReadFloat(stream, range) || !record::ReadInt(stream, proto))
    return false;
  if (version >= 2 && (!ReadVector(stream, position) || !ReadVector(stream, target) ||
                       !record::ReadFloat(stream, targetTime) || !record::ReadBool(stream, show)))
    return false;
  m_uCount = static_cast<unsigned>(count);
  m_fRange = range;
  m_iProto = ClampProto(proto);
  if (version >= 2) {
    m_FlockPos = position;
    m_Target = target;
    m_fTargetTime = targetTime;
    m_bShowOverride = show;
  }
  m_bInitialised = true;
  return true;
}

bool cl_GroundAnimalFlock::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::PostLoadObjects(stream)) return false;
  // The first layout kept its place only as the property.
  if (m_uLoadVersion == 0) {
    services::cl_Vector3 position;
    drawcore::cl_VectorProperty::GetValueVector(*this, "Pos", position);
    SetPosition(position);
    m_uCount = kDefaultCount;
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
