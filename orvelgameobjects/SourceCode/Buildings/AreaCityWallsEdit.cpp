// What the world editor does with a city wall: snapping a moved corner to whole blocks and gate
// lengths, redrawing after a change of shape, showing markers and wall, opening and closing it,
// and the export that hands the wall objects to the terrain decorator.
#include <algorithm>

#include "AreaMaths.h"
#include <cmath>

#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "orvelgameobjects/AreaCityWalls.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/TerrainDecorator.h"
#include "orvelgameobjects/TerrainPuncher.h"

namespace yarvo::orvelgameobjects {

namespace {

// The gate piece whose length is nearest to `length` (the first of equally near ones), skipping
// those that cannot reach `span` together with `other`; its length, or 0 when none suits.
float NearestGate(float length, float other, float span, bool skipShort) {
  float best = 0.0f;
  float bestDifference = 0.0f;
  for (st_AreaWallInfo const& gate : cl_AreaCityWalls::m_GateTypesVector) {
    float const gateLength = static_cast<float>(gate.blocks) * cl_AreaCityWalls::kBlockLength;
    if (gate.blocks <= 0 || (skipShort && other + gateLength < span)) continue;
    float const difference = std::fabs(gateLength - length);
    if (best == 0.0f || difference < bestDifference) {
      best = gateLength;
      bestDifference = difference;
    }
  }
  return best;
}

}  // namespace

void cl_AreaCityWalls::CloseWall(bool closed) {
  if (m_bClosed == closed) return;
  m_bClosed = closed;
  m_bKeepLoadedWall = false;
  if (closed) ReadjustAreaEdge(0);
  OnAreaAdjusted();
}

void cl_AreaCityWalls::ShowWall(bool visible) {
  if (m_bWallVisible == visible) return;
  m_bWallVisible = visible;
  drawcore::i_Scene3D* scene = TerrainScene();
  for (auto& wall : m_Walls) {
    if (!wall) continue;
    if (visible) {
      // The next render step builds the model again: in the editor the decoration's own frame,
      // in the game this wall's next Update.
      wall->CleanUpRenderData();
      m_bModelsInitialised = false;
    } else if (drawcore::i_Object3D* model = wall->GetDecoratorObject(); model && scene) {
      scene->RemoveObject(model);
    }
  }
}

void cl_AreaCityWalls::Show() {
  cl_Area::Show();
  for (auto& edge : m_Edges) {
    if (!edge) continue;
    edge->SetScale(2.5f);
    edge->SetValueInt("AreaEdgeType", 1);
  }
}

void cl_AreaCityWalls::ReadjustAreaEdge(int k) {
  int const n = static_cast<int>(m_Points.size());
  // A lone point has no side to measure.
  if (k < 0 || k >= n || n < 2) return;
  int const p = k == 0 ? (!m_bClosed ? 1 : n - 1) : k - 1;
  int const q = k == n - 1 ? (m_bClosed ? 0 : p) : k + 1;
  auto flat = [this](int index) {
    services::cl_Vector3 v = m_Points[static_cast<size_t>(index)];
    v.y = 0.0f;
    return v;
  };
  services::cl_Vector3 const P = flat(p), N = flat(q), C = flat(k);
  services::cl_Vector3& point = m_Points[static_cast<size_t>(k)];

  bool gateBefore = EdgeType(k) == 2;
  bool gateAfter = EdgeType(q) == 2;
  if (k == 0 && !m_bClosed) gateBefore = gateBefore || gateAfter;

  float const S = (N - P).Scalar();
  float L1 = areamaths::WholeBlocks((C - P).Scalar(), 0.01f, kBlockLength);
  if (gateBefore) {
    float const gate = NearestGate(L1, m_fLongestGate, S, gateAfter);
    if (gate > 0.0f) L1 = gate;
    gateBefore = gate > 0.0f;
  }

  // One neighbour, or neighbours at one place: the point keeps whole blocks from the previous one.
  if (q == p || S == 0.0f) {
    if (!areamaths::AlongSide(P, C, L1, point)) return;
    point.y = HeightAt(point.x, point.z);
    return;
  }

  float L2 = areamaths::WholeBlocks((C - N).Scalar(), 0.01f, kBlockLength);
  if (gateAfter) {
    float const gate = NearestGate(L2, L1, S, gateBefore);
    if (gate > 0.0f) L2 = gate;
    gateAfter = gate > 0.0f;
  }

  // The three lengths form a triangle; a gate side keeps its length.
  if (!gateBefore && !gateAfter) {
    while (L1 + L2 < S) L1 += kBlockLength;
    while (L1 + S < L2) L1 += kBlockLength;
    while (L1 + L2 < S) L2 += kBlockLength;
    while (S + L2 < L1) L2 += kBlockLength;
  } else if (gateBefore && !gateAfter) {
    while (L1 + S < L2 && L2 > kBlockLength) L2 -= kBlockLength;
    while (L1 + L2 < S) L2 += kBlockLength;
    while (S + L2 < L1) L2 += kBlockLength;
  } else if (!gateBefore && gateAfter) {
    while (L1 + L2 < S) L1 += kBlockLength;
    while (L1 + S < L2) L1 += kBlockLength;
    while (L2 + S < L1 && L1 > kBlockLength) L1 -= kBlockLength;
  }

  point = areamaths::NearerCorner(P, N, C, L1, areamaths::AngleAt(L1, L2, S));
  point.y = HeightAt(point.x, point.z);
}

void cl_AreaCityWalls::OnAreaAdjusted() {
  // The adjustment a load leaves pending, with no corner moved, keeps the loaded wall.
  bool const keepWall = m_bKeepLoadedWall && !m_bAdjusted;
  m_bKeepLoadedWall = false;
  m_bAdjusted = false;
  if (m_bVisible) {
    RemoveSideVisualisation();
    size_t const n = m_Points.size();
    for (size_t i = 0; i < n; ++i) {
      if (i == 0 && !m_bClosed) continue;
      size_t const previous = i == 0 ? n - 1 : i - 1;
      m_SideColor = EdgeType(static_cast<int>(i)) == 1 ? services::cl_Vector3(60.0f, 60.0f, 60.0f)
                                                       : services::cl_Vector3(0.0f, 0.0f, 0.0f);
      CreateSideVisualisation(m_Points[previous], m_Points[i]);
    }
  }
  if (keepWall) return;
  RebuildSideBlocksVector();
  RemoveWalls();
}

void cl_AreaCityWalls::PrepareForExport(playcore::cl_SimWorld* world,
                                        cl_TerrainDecorator* decorator) {
  if (!decorator) return;
  m_bExported = true;
  // An exported wall is part of the ground: its pieces block the path grid as walls do.
  st_PunchParams const params{-1, -1, 12, 11, 128, 4, true};
  for (auto& wall : m_Walls) {
    if (!wall) continue;
    wall->RemoveProperty("IsSelectable");
    services::cl_Matrix3x4 const rotation = wall->GetRotMatrix();
    services::cl_Vector3 along(1.0f, 0.0f, 0.0f);
    along.ApplyMatrix3x4NoTranslate(rotation);
    services::cl_Vector3 angles;
    along.GetEulerAngles(angles.x, angles.y, angles.z);
    angles.y = 270.0f - angles.y + 180.0f;
    kernel::cl_String const file = wall->GetFilename();
    cl_TerrainCollisionPuncher::PunchMapToTerrain(world, wall->GetPosition(), angles,
                                                  file.GetBuffer() ? file.GetBuffer() : "", params,
                                                  false);
    int model = 0;
    wall->GetValueInt("Model", model);
    decorator->ExportElement(model, wall->GetPosition(), rotation, false);
  }
  // The area sheds its editing state; the wall objects and wall points stay.
  drawcore::i_Scene3D* scene = TerrainScene();
  for (auto& edge : m_Edges) {
    if (edge && scene && edge->GetScene() == scene) scene->RemoveObject(edge);
  }
  ForgetMarkers();
  RemoveSideVisualisation();
  m_SideBlocksVector.clear();
}

}  // namespace yarvo::orvelgameobjects
