// The geometry of local avoidance: the steering step of the normal state, the tangent steering
// round the neighbours ahead, and the separation of resting ships. All of it reads the neighbour
// table that the avoidance controller gathered just before, in the horizontal plane (x, z).
#include <algorithm>
#include <cmath>

#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/SimWorld.h"
#include "services/MathsDeterministic.h"

namespace yarvo::orvelgameobjects {

namespace {
using t_Vec = services::tc_Vector2<float>;

constexpr char const* kAvoidanceSteeringSyncFile = "SourceCode\\Movement\\AvoidanceCtrl";
constexpr unsigned kSyncLineSteer = 595;
constexpr unsigned kSyncLineShips = 261;
// The forward reach of the tangent steering outdoors and indoors.
constexpr float kTangentRangeOutdoor = 300.0f;
constexpr float kTangentRangeIndoor = 120.0f;
// The size scale moves by this step between these bounds.
constexpr float kScaleStep = 0.1f;
constexpr float kScaleMin = 0.1f;
constexpr float kScaleMax = 1.0f;
// Resting ships: the drift per update is at most 10 × 0.8; a ship off water searches this far
// for a spot of type 2 with this clearance and sails there at this speed.
constexpr float kShipDrift = 10.0f * 0.8f;
constexpr float kShipSearchRadius = 5000.0f;
constexpr float kShipClearance = 100.0f;
constexpr float kShipRelocationSpeed = 200.0f;
constexpr int kShipRestType = 2;
constexpr int kShipProfile = 4;

float Length(t_Vec v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float AvoidanceSteeringDistance(t_Vec a, t_Vec b) { return Length(a - b); }
t_Vec Unit(t_Vec v) {
  float const length = Length(v);
  return length > 0.0f ? v * (1.0f / length) : t_Vec();
}
float Dot(t_Vec a, t_Vec b) { return a.x * b.x + a.y * b.y; }
// Rotation by the angle of cosine c and sine s, worked in double: (x c − z s, x s + z c).
t_Vec AvoidanceSteeringTurn(t_Vec v, double c, double s) {
  return {static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c)};
}
// Rotation by an angle in radians.
t_Vec AvoidanceSteeringRotate(t_Vec v, double angle) {
  return AvoidanceSteeringTurn(v, services::dm::Cos(angle), services::dm::Sin(angle));
}
// A quarter turn to the mover's side, which every tangent test starts from: its cosine and sine
// are worked out once, the same doubles each rotation would work out again.
t_Vec AvoidanceSteeringQuarterTurn(t_Vec v) {
  constexpr double quarter = static_cast<double>(1.5707964f);
  static double const c = services::dm::Cos(quarter), s = services::dm::Sin(quarter);
  return AvoidanceSteeringTurn(v, c, s);
}
t_Vec AvoidanceSteeringGround(services::cl_Vector3 const& position) {
  return {position.x, position.z};
}
}  // namespace

void cl_AvoidanceCtrl::CalcAvoidance(t_Vec& proposed, t_Vec current) {
  float const length = AvoidanceSteeringDistance(current, proposed);
  if (ms_NeighbourCnt == 0) {
    // Nobody gathered: no hit, so the size grows back, and no tangent and no reach, fighting or
    // not. What is left of the rule below is the step taken at its own length.
    m_fSizeScale += kScaleStep;
    if (m_fSizeScale >= kScaleMax) m_fSizeScale = kScaleMax;
    proposed = current + Unit(proposed - current) * length;
    return;
  }
  t_Vec p = proposed;
  int hits = 0;
  float reach = 0.0f;
  cl_OrvelWorld* world = World();
  float const own = GetMaxSize() * m_fSizeScale;
  // The owner's own entry is not skipped: where the gathering found it, it pushes along the step.
  for (int i = 0; i < ms_NeighbourCnt; ++i) {
    cl_MovingSimObject* other = ms_Neighbours[i].m_pObject;
    if (!other) continue;
    t_Vec const o = AvoidanceSteeringGround(other->GetPosition());
    float const r1 =
        world ? world->WorldRandf(1.0f, kAvoidanceSteeringSyncFile, kSyncLineSteer) : 0.5f;
    float const r2 =
        world ? world->WorldRandf(1.0f, kAvoidanceSteeringSyncFile, kSyncLineSteer) : 0.5f;
    t_Vec const v(o.x - p.x + r2 - 0.5f, o.y - p.y + r1 - 0.5f);
    float const dist = Length(v);
    float const r = own + RadiusOf(other);
    if (dist < r) {
      ++hits;
      p = p - v * (length / dist);
      reach = std::max(reach, 2.0f * r);
    }
  }
  if (hits > 0) {
    m_fSizeScale -= kScaleStep;
    if (m_fSizeScale <= kScaleMin) m_fSizeScale = kScaleMin;
  } else {
    m_fSizeScale += kScaleStep;
    if (m_fSizeScale >= kScaleMax) m_fSizeScale = kScaleMax;
  }
  if (hits == 0 && !IsFighting()) {
    // The tangents go round other movers only: with none in the table (or the owner alone) the
    // step stays as proposed, and neither the side tested from nor the reach is worked out.
    bool others = false;
    for (int i = 0; i < ms_NeighbourCnt && !others; ++i)
      others = ms_Neighbours[i].m_pObject && ms_Neighbours[i].m_pObject != m_pOwner;
    if (others)
      reach = ProcessTangentMovement(proposed, current,
                                     IsIndoor() ? kTangentRangeIndoor : kTangentRangeOutdoor);
  } else {
    proposed = p;
  }
  if (reach > 0.0f && m_pOwner)
    if (cl_MovementCtrl* controller = m_pOwner->GetMoveCtrl())
      (void)controller->DiscardWaypoints(p, reach);
  // Steering turns the step, never lengthens or shortens it.
  proposed = current + Unit(proposed - current) * length;
}

float cl_AvoidanceCtrl::ProcessTangentMovement(t_Vec& proposed, t_Vec current, float range) {
  t_Vec const d = proposed - current;
  float const length = Length(d);
  // Every test starts a hundredth of a unit to the mover's side.
  t_Vec const q = current + Unit(AvoidanceSteeringQuarterTurn(d)) * 0.01f;
  t_Vec const forward = current + Unit(d) * range;
  t_Vec const e = Unit(forward - q);
  t_Vec best = proposed;
  int count = 0;
  float result = 0.0f;
  // Whether the owner is a cart is asked once another mover is met: most steps meet none.
  int cart = -1;
  float const own = GetMaxSize();
  for (int i = 0; i < ms_NeighbourCnt; ++i) {
    cl_MovingSimObject* other = ms_Neighbours[i].m_pObject;
    if (!other || other == m_pOwner) continue;
    if (cart < 0)
      cart = m_pOwner && cl_Root::IsKindOf(m_pOwner->GetCreateStruct(), &cl_Cart::m_cs) ? 1 : 0;
    if (cart == 1 && AsSim(other)) continue;
    float const r = 1.3f * (own + RadiusOf(other));
    t_Vec const o = AvoidanceSteeringGround(other->GetPosition());
    t_Vec const h = q + e * Dot(e, o - q);
    float const toCentre = AvoidanceSteeringDistance(o, q);
    // Outside the circle, the forward line meets it, and it lies ahead.
    if (!(toCentre > r) || !(AvoidanceSteeringDistance(h, o) <= r) ||
        !(AvoidanceSteeringDistance(forward, o) < AvoidanceSteeringDistance(forward, q)) ||
        !(toCentre > 0.0f))
      continue;
    float const t = std::sqrt(toCentre * toCentre - r * r);
    double const a = services::dm::ACos(static_cast<double>(t / toCentre));
    t_Vec const u = Unit(o - q) * t;
    t_Vec const p1 = q + AvoidanceSteeringRotate(u, a);
    t_Vec const p2 = q + AvoidanceSteeringRotate(u, -a);
    // The tangent point on the side the line passes; a tie takes the second.
    t_Vec const c = AvoidanceSteeringDistance(h, p2) > AvoidanceSteeringDistance(h, p1) ? p1 : p2;
    if (count == 0 || AvoidanceSteeringDistance(c, q) < AvoidanceSteeringDistance(best, q)) {
      best = c;
      ++count;
      result = toCentre + r;
    }
  }
  if (count > 0) proposed = current + Unit(best - current) * length;
  return result;
}

int32_t cl_AvoidanceCtrl::ProcessShipSeparation(cl_OrvelWorld* world, cl_MovingSimObject* ship,
                                                t_Vec& proposed, t_Vec current, float dt) {
  constexpr int32_t kStatusMoving = 2;
  cl_AvoidanceCtrl* self = ship ? ship->GetAvoidCtrl() : nullptr;
  if (!self) return kStatusMoving;
  float const length = AvoidanceSteeringDistance(current, proposed);
  t_Vec n = proposed;
  if (self->m_State != EN_AVOIDSTATE_ESCAPE && self->m_State != EN_AVOIDSTATE_SHIPREST)
    self->m_State = EN_AVOIDSTATE_SHIPREST;
  // Moving ships do not avoid; nor do ships at work or in a fight.
  if (length > 0.0f || ship->GetState(STATE_FIGHTING) || ship->GetState(STATE_REPAIRING) ||
      ship->GetState(STATE_BUILDING))
    return kStatusMoving;
  float const own = self->GetMaxSize();
  if (self->m_State == EN_AVOIDSTATE_SHIPREST) {
    for (int i = 0; i < ms_NeighbourCnt; ++i) {
      cl_MovingSimObject* other = ms_Neighbours[i].m_pObject;
      if (!other || other == ship) continue;
      t_Vec const o = AvoidanceSteeringGround(other->GetPosition());
      float const r1 =
          world ? world->WorldRandf(1.0f, kAvoidanceSteeringSyncFile, kSyncLineShips) : 0.5f;
      float const r2 =
          world ? world->WorldRandf(1.0f, kAvoidanceSteeringSyncFile, kSyncLineShips) : 0.5f;
      t_Vec const v(o.x - n.x + r2 - 0.5f, o.y - n.y + r1 - 0.5f);
      float const dist = Length(v);
      float const reach = 0.85f * (own + RadiusOf(other));
      if (!(dist > 0.0f && dist < reach)) continue;
      // Full push in the inner 70 %, falling to nothing over the outer 30 %.
      float const k = dist < 0.7f * reach ? 1.0f : (reach - dist) / (0.3f * reach);
      n = n - v * (kShipDrift * k / dist);
    }
    playcore::i_SimPathFinder* finder = world ? world->GetPathFinder() : nullptr;
    playcore::cl_PathTerrainTypeInfo* water =
        finder ? finder->GetTerrainTypeInfo(kShipProfile) : nullptr;
    if (water && water->GetPositionType(services::cl_Vector3(n.x, 0.0f, n.y)) != kShipRestType) {
      playcore::cl_SimWorld::t_SearchPoint search;
      search.m_Center = services::cl_Vector3(n.x, 0.0f, n.y);
      search.m_fRadius = kShipSearchRadius;
      search.m_PosType = kShipRestType;
      search.m_fClearance = kShipClearance;
      search.m_Mode = 0;
      search.m_fAngle = 0.0f;
      if (world->FindPosition(&search, nullptr)) {
        self->m_State = EN_AVOIDSTATE_ESCAPE;
        self->m_Checkpoint = t_Vec(search.m_Result.x - n.x, search.m_Result.z - n.y);
      }
    }
  }
  if (self->m_State == EN_AVOIDSTATE_ESCAPE) {
    float const s = kShipRelocationSpeed * dt;
    t_Vec& relocation = self->m_Checkpoint;
    if (Length(relocation) < s) {
      n = n + relocation;
      self->m_State = EN_AVOIDSTATE_SHIPREST;
    } else {
      t_Vec const stride = Unit(relocation) * s;
      n = n + stride;
      relocation = relocation - stride;
    }
  }
  proposed = n;
  return kStatusMoving;
}

}  // namespace yarvo::orvelgameobjects
