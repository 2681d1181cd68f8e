// Scenes: the objects drawn together, their lights, effects, particles and debug lines, and
// picking by ray against oriented bounding boxes and the terrain.
#include "Scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Camera.h"
#include "Data.h"
#include "Effects.h"
#include "Terrain.h"
#include "World.h"
#include "drawcore/RenderLog.h"
#include "kernel/Ascii.h"

namespace yarvo::platform::renderer {

using namespace drawcore;
using services::cl_Matrix3x4;
using services::cl_RGBA;
using services::cl_Vector3;

// Keeps what is drawn together and answers ray queries over it. Objects are added as roots of
// trees: updates and name searches start from the root list, and picking walks from it down
// through the children. Lights share one list with the other effects, so RemoveEffect takes out a
// light too. The create and start methods return plain pointers while the scene's lists hold the
// references, so a caller that keeps such a pointer past its removal needs a reference of its own.
// The testing functions copy these lists out and give an empty result for any other class of
// scene.
YARVO_IMPLEMENT_CLASS(cl_StandInScene, i_Scene3D, 0)

namespace {

// Calls f with the object as its concrete class, so one generic lambda serves plain objects and
// cameras alike. An object of neither class is passed over without a warning.
template <class F>
void WithStandIn(i_Object3D* object, F&& f) {
  if (auto* plain = ::yarvo::DynamicCast<cl_StandInObject>(object)) {
    f(*plain);
  } else if (auto* camera = ::yarvo::DynamicCast<cl_StandInCamera>(object)) {
    f(*camera);
  }
}

// Slab test of a ray in the box's own coordinates; `distance` is along the world ray.
bool RayHitsBox(cl_Matrix3x4 const& world, cl_Vector3 const& boxMin, cl_Vector3 const& boxMax,
                cl_Vector3 const& origin, cl_Vector3 const& direction, float& distance) {
  // The world matrix may scale: invert the general 3x3 by its adjugate.
  float const(*m)[3] = world.m;
  // The determinant by expansion along the first row; the inverse below divides by it.
  float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
              m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // A matrix that flattens the box, such as a scale of 0 on one axis, has no inverse, so the box
  // can't be hit.
  if (det == 0.0f) return false;
  cl_Matrix3x4 inverse;
  inverse.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  inverse.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  inverse.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  inverse.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  inverse.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  inverse.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  inverse.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  inverse.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  inverse.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  cl_Vector3 o = inverse.TransformNoTranslate(origin - world.GetTranslation());
  // The direction is not normalised again, so t means the same in both spaces. With a scale of 2,
  // a box from -1 to 1 and a world ray from x = -10 along +x, the local origin is -5 and the local
  // step 0.5: t0 = 4 / 0.5 = 8, the world distance to the face at x = -2.
  cl_Vector3 d = inverse.TransformNoTranslate(direction);
  float const oc[3] = {o.x, o.y, o.z}, dc[3] = {d.x, d.y, d.z};
  float const lo[3] = {boxMin.x, boxMin.y, boxMin.z}, hi[3] = {boxMax.x, boxMax.y, boxMax.z};
  // Starting at 0 drops boxes wholly behind the origin, and gives distance 0 when the ray starts
  // inside the box.
  float tNear = 0.0f, tFar = 1e30f;
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to this pair of faces never crosses them: it misses unless it already runs
    // between them. This also keeps the division below from dividing by zero.
    if (dc[axis] == 0.0f) {
      if (oc[axis] < lo[axis] || oc[axis] > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - oc[axis]) / dc[axis], t1 = (hi[axis] - oc[axis]) / dc[axis];
    // A ray going down the axis meets the high face first; the swap keeps t0 as the entry and t1
    // as the exit.
    if (t0 > t1) std::swap(t0, t1);
    tNear = std::max(tNear, t0);
    tFar = std::min(tFar, t1);
    // The ray must be inside all three slabs at once, so an entry later than the earliest exit is
    // a miss.
    if (tNear > tFar) return false;
  }
  distance = tNear;  // the direction keeps its length through the inverse: t is world distance
  return true;
}

// A hit with its sort keys beside it, so that Collide can order the hits before it hands them on.
struct st_Candidate {
  float distance;
  int id;
  st_CollisionHit hit;
};

// Tests the object's own box, then its children's, depth first. The direction must have length 1
// for the distances to be world distances.
void CollectHits(i_Object3D* object, cl_Vector3 const& origin, cl_Vector3 const& direction,
                 std::vector<st_Candidate>& out) {
  WithStandIn(object, [&](auto& o) {
    if (o.IsPickable()) {
      float distance;
      cl_Vector3 lo = o.GetModel()->boundMin, hi = o.GetModel()->boundMax;
      if (RayHitsBox(o.ComputeWorldMatrix(), lo, hi, origin, direction, distance)) {
        st_Candidate c{distance, o.GetUniqueID(), {}};
        c.hit.m_spObject = object;
        c.hit.m_Point = origin + direction * distance;
        c.hit.m_Distance = distance;
        out.push_back(c);
      }
    }
    // Children are visited even when the parent is not pickable or its box was missed, because a
    // child may lie outside its parent's box.
    for (int i = 0; i < o.GetChildCnt(); ++i) {
      if (auto* child = ::yarvo::DynamicCast<i_Object3D>(o.GetChildAt(i)))
        CollectHits(child, origin, direction, out);
    }
  });
}

}  // namespace

void cl_StandInScene::SetTerrain(cl_StandInTerrain* terrain) {
  m_spTerrain = terrain;
  // The ground gets a node of its own because a hit must name an object. The node is not put in
  // m_Objects, so FindObject and the box tests don't meet it.
  m_spTerrainNode = new cl_StandInObject();
  m_spTerrainNode->SetName("Terrain");
  m_spTerrainNode->SetScene(this);
}

void cl_StandInScene::UpdateTransforms() {
  cl_Matrix3x4 unit;
  // Root objects have no parent, so each starts from the same default matrix.
  for (auto& object : m_Objects) WithStandIn(object, [&](auto& o) { o.UpdateWorldMatrices(unit); });
}

void cl_StandInScene::UpdateObjects(float time, float elapsed) {
  // Only the roots are updated from here. m_Objects must not grow or shrink during the loop, as
  // that would invalidate its iterators.
  for (auto& object : m_Objects) object->Update(time, elapsed);
}

bool cl_StandInScene::AddObject(i_Object3D* object) {
  if (!object) {
    RenderLog(EN_RENDER_WARNING, "Scene AddObject: no object");
    return false;
  }
  AddHeld(m_Objects, object);
  object->SetScene(this);
  return true;
}

bool cl_StandInScene::RemoveObject(i_Object3D* object) {
  // The link back is cleared before the erase, which may drop the last reference. It is left alone
  // when the object already belongs to another scene.
  if (object && object->GetScene() == this) object->SetScene(nullptr);
  if (EraseHeld(m_Objects, object)) return true;
  RenderLog(EN_RENDER_WARNING, "Scene RemoveObject: \"%s\" is not in the scene",
            object ? object->GetName(true) : "(no object)");
  return false;
}

bool cl_StandInScene::StopParticle(i_Particle3D* particle) {
  cl_SmartPointer<i_Particle3D> hold(particle);  // the scene may hold the last reference
  if (EraseHeld(m_Particles, particle)) {
    // The file name is read after the erase, which is why the particle is held above.
    RecordCall(testing::EN_CALL_STOP_PARTICLE, particle->GetFileName());
    return true;
  }
  RenderLog(EN_RENDER_WARNING, "StopParticle: the effect does not run in this scene");
  return false;
}

bool cl_StandInScene::AddSubScene(i_Scene3D* scene) {
  // Null, the scene itself and a scene already linked are refused without a warning, so each link
  // is listed once and one RemoveSubScene undoes it.
  if (!scene || scene == this) return false;
  for (auto const& linked : m_SubScenes)
    if (linked.Get() == scene) return false;
  m_SubScenes.emplace_back(scene);
  return true;
}

bool cl_StandInScene::RemoveSubScene(i_Scene3D* scene) {
  for (auto it = m_SubScenes.begin(); it != m_SubScenes.end(); ++it) {
    if (it->Get() != scene) continue;
    m_SubScenes.erase(it);
    return true;
  }
  RenderLog(EN_RENDER_WARNING, "RemoveSubScene: the scene is not linked");
  return false;
}

i_Object3D* cl_StandInScene::FindObject(char const* name) {
  if (!name) return nullptr;
  // Roots are checked first, so a root with the name wins over a child of an earlier root. Among
  // equals the first added is found.
  for (auto& object : m_Objects) {
    char const* objectName = object->GetName();
    if (objectName && kernel::EqualsNoCase(objectName, name)) return object;
  }
  for (auto& object : m_Objects) {
    if (i_Object3D* found = object->FindChild(name)) return found;
  }
  return nullptr;
}

bool cl_StandInScene::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!i_Scene3D::PostLoadObjects(stream)) return false;
  char const* heightMap = GetValueString("HeightMap");
  // A scene without a height map is complete as it is, and a terrain already set is kept.
  if (!heightMap || m_spTerrain) return true;
  cl_SmartPointer<cl_StandInTerrain> terrain = MakeTerrain(*this);
  if (!terrain) {
    RenderLog(EN_RENDER_WARNING, "a loaded scene: no terrain from \"%s\"", heightMap);
    // A terrain that can't be made costs only the ground: the load still succeeds.
    return true;
  }
  SetTerrain(terrain);
  return true;
}

i_Effect3D* cl_StandInScene::CreateEffect(st_ObjectCreateStruct const* cls, int) {
  cl_SmartPointer<i_Effect3D> effect;
  // Classes are matched by the address of their descriptor, so a class derived from one of these
  // three is refused.
  if (cls == &i_ProjectedWaterPlane::m_cs) {
    effect = new cl_StandInWaterPlane();
  } else if (cls == &i_ProjectedShadowMap::m_cs) {
    effect = new cl_StandInShadowMap();
  } else if (cls == &i_StencilShadow::m_cs) {
    effect = new cl_StandInStencilShadow();
  } else {
    RenderLog(EN_RENDER_WARNING, "CreateEffect: no scene effect of class \"%s\"",
              cls ? cls->m_ClassName : "(null)");
    return nullptr;
  }
  m_Effects.push_back(effect);
  return effect;
}

bool cl_StandInScene::RemoveEffect(i_Effect3D* effect) {
  if (EraseHeld(m_Effects, effect)) return true;
  RenderLog(EN_RENDER_WARNING, "RemoveEffect: the effect is not in the scene");
  return false;
}

bool cl_StandInScene::Collide(cl_Vector3 const& origin, cl_Vector3 const& direction, int mask, int,
                              HitList& hits) {
  cl_Vector3 unit = direction;
  // One NaN or infinite coordinate makes the sum non-finite, so a single test covers all three.
  if (!unit.Normalize() || !std::isfinite(origin.x + origin.y + origin.z)) {
    RenderLog(EN_RENDER_WARNING, "Collide: no ray direction");
    return false;
  }
  std::vector<st_Candidate> candidates;
  // Bit 1 of the mask asks for objects and bit 2 for the terrain; a mask of 3 tests both.
  if (mask & 1) {
    for (auto& object : m_Objects) CollectHits(object, origin, unit, candidates);
  }
  float distance;
  // The ground is searched up to a distance of 1e6 along the unit ray.
  if ((mask & 2) && m_spTerrain && m_spTerrain->IntersectRay(origin, unit, 1e6f, distance)) {
    st_Candidate c{distance, m_spTerrainNode->GetUniqueID(), {}};
    c.hit.m_spObject = m_spTerrainNode.Get();
    c.hit.m_Point = origin + unit * distance;
    c.hit.m_Distance = distance;
    candidates.push_back(c);
  }
  // Nearest first; equal distances by node number, so every peer lists them alike.
  std::sort(candidates.begin(), candidates.end(), [](st_Candidate const& a, st_Candidate const& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
  });
  for (st_Candidate const& c : candidates) hits.Add(c.hit);
  return !candidates.empty();
}

i_Light* cl_StandInScene::CreateLight(int type, float const colour[4], cl_Vector3 const* vector) {
  if (type != 0 && type != 1 && type != 3) {
    RenderLog(EN_RENDER_WARNING, "CreateLight: no light type %d", type);
    return nullptr;
  }
  // Type 3 is the one type that may come without a vector; the colour is required for all.
  if (!colour || (type != 3 && !vector)) {
    RenderLog(EN_RENDER_WARNING, "CreateLight: a light of type %d needs its colour and vector",
              type);
    return nullptr;
  }
  cl_SmartPointer<cl_StandInLight> light = new cl_StandInLight();
  light->Init(type, cl_RGBA(colour[0], colour[1], colour[2], colour[3]), vector);
  // Joining the effects keeps the light alive after the local pointer goes, and lets
  // testing::Lights find it.
  m_Effects.push_back(light.Get());
  return light;
}

i_Particle3D* cl_StandInScene::StartParticle(char const* fileName, cl_Vector3 const& position,
                                             float a, float b, int c, bool d) {
  if (!fileName || !*fileName) {
    RenderLog(EN_RENDER_WARNING, "StartParticle: no effect file");
    return nullptr;
  }
  // Recorded only once the file name has passed the check, so refused calls leave no entry.
  RecordCall(testing::EN_CALL_START_PARTICLE, fileName,
             {position.x, position.y, position.z, a, b, double(c), double(d)});
  cl_SmartPointer<cl_StandInParticle> particle = new cl_StandInParticle();
  particle->Init(fileName, position);
  m_Particles.push_back(particle.Get());
  return particle;
}

void cl_StandInScene::SetFog(bool enable, float const colour[3], float start, float end,
                             float density) {
  // The scene itself keeps just the switch; the other values go into the recorded call, with 0, 0,
  // 0 for a missing colour.
  m_Fog = enable;
  float c[3] = {0, 0, 0};
  if (colour) c[0] = colour[0], c[1] = colour[1], c[2] = colour[2];
  RecordCall(testing::EN_CALL_SET_FOG, {}, {double(enable), c[0], c[1], c[2], start, end, density});
}

void cl_StandInScene::SetBoneLODDistances(int count, float const* distances) {
  // A count of 0 is valid even with a null pointer and clears the list.
  if (count < 0 || (count > 0 && !distances)) {
    RenderLog(EN_RENDER_WARNING, "SetBoneLODDistances: %d distances refused", count);
    return;
  }
  m_BoneLODs.assign(distances, distances + count);
}

int cl_StandInScene::AddDebugLine(cl_Vector3 const& start, cl_Vector3 const& end,
                                  float const colour[4]) {
  if (!colour || !std::isfinite(start.x + start.y + start.z + end.x + end.y + end.z)) {
    RenderLog(EN_RENDER_WARNING, "AddDebugLine: a line needs finite ends and a colour");
    return 0;
  }
  // Stops before the counter would overflow. Handles start at 1, so 0 can stand for failure.
  if (m_NextDebugLine == std::numeric_limits<int>::max()) {
    RenderLog(EN_RENDER_WARNING, "AddDebugLine: the scene has no handle left");
    return 0;
  }
  int const handle = m_NextDebugLine++;
  m_DebugLines[handle] = {handle, start, end, cl_RGBA(colour[0], colour[1], colour[2], colour[3])};
  return handle;
}

bool cl_StandInScene::RemoveDebugLine(int handle) {
  if (m_DebugLines.erase(handle) > 0) return true;
  RenderLog(EN_RENDER_WARNING, "RemoveDebugLine: the scene has no line %d", handle);
  return false;
}

namespace testing {

std::vector<st_DebugLine> DebugLines(i_Scene3D* scene) {
  std::vector<st_DebugLine> lines;
  if (auto* standIn = ::yarvo::DynamicCast<cl_StandInScene>(scene)) {
    // The map is sorted by handle and handles only grow, so the lines come out in the order they
    // were added.
    for (auto const& [handle, line] : standIn->GetDebugLines()) lines.push_back(line);
  }
  return lines;
}

std::vector<i_Scene3D*> SubScenes(i_Scene3D* scene) {
  std::vector<i_Scene3D*> linked;
  if (auto* standIn = ::yarvo::DynamicCast<cl_StandInScene>(scene)) {
    // These are plain pointers without a reference, valid while something still holds the scenes.
    for (auto const& sub : standIn->GetSubScenes()) linked.push_back(sub.Get());
  }
  return linked;
}

std::vector<i_Light*> Lights(i_Scene3D* scene) {
  std::vector<i_Light*> lights;
  if (auto* standIn = ::yarvo::DynamicCast<cl_StandInScene>(scene)) {
    for (auto const& effect : standIn->GetEffects()) {
      if (auto* light = ::yarvo::DynamicCast<i_Light>(effect.Get())) lights.push_back(light);
    }
  }
  return lights;
}

std::vector<i_Object3D*> Objects(i_Scene3D* scene) {
  std::vector<i_Object3D*> objects;
  if (auto* standIn = ::yarvo::DynamicCast<cl_StandInScene>(scene)) {
    // Lists the roots only; children are reached through their parents.
    for (auto const& object : standIn->GetObjects()) objects.push_back(object.Get());
  }
  return objects;
}

}  // namespace testing

}  // namespace yarvo::platform::renderer
