/*
 * Stamps the ground plan of an object, read from a ".cmf" file, into the type map of the outdoor
 * terrain, or merely tests whether the ground under it is passable. Calls with a plan or with a
 * circle first tell the one shared observer and then meet in Punch, where a circle is just a plan
 * with a fixed name. Punch turns the plan to the object's rotation, sorts its cells into core and
 * edge by two thresholds, writes types and textures and finally updates the changed rectangle.
 * Separately, a plan can be shown in a scene as a coloured plane.
 */
#include "orvelgameobjects/TerrainPuncher.h"

#include <cmath>
#include <cstring>
#include <string>

#include "drawcore/Material3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Texture.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "playcore/LocatorCarrier.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/SimWorld.h"
#include "services/Log.h"
#include "services/MathsDeterministic.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_TerrainCollisionPuncher, kernel::cl_CoreNode, 0)

namespace {

services::cl_LogSystem& TerrainPuncherLog() { return *services::cl_LogSystem::GetInstance(); }

using Cell = services::tc_Vector2<int>;

// The circle maps are drawn round a point off their centre: every one is placed by this offset.
constexpr char kCircleMapMark[] = "cmfkreis";
constexpr float kCircleOffsetX = 75.0f;
constexpr float kCircleOffsetZ = 37.5f;
constexpr float kDegToRad = 0.017453292f;
// The texture format of the display plane (four bytes a texel) and its colours.
constexpr int kTextureFormatRgba = 2;
constexpr unsigned char kTextureFill = 128;

// One observer serves the whole program; null means that nobody is told. It is not owned here, so
// it has to be unset before it is destroyed.
cl_TerrainCollisionPuncher::i_Observer* g_pObserver = nullptr;

// "Objects/<name>.cmf" loaded into the carrier; false (logged) for a name that would leave the
// objects' folder, which comes from data tables, scripts and savegames.
bool LoadCollisionMap(char const* name, playcore::cl_LocatorCarrier& carrier) {
  // `name` must not be null; both callers turn away null or empty names first.
  std::string const file = std::string("Objects/") + name + ".cmf";
  // The bare name is checked as well as the path, since "../x" could leave the objects' folder
  // while "Objects/../x" still stays within the data.
  if (!kernel::IsConfinedPath(name) || !kernel::IsConfinedPath(file)) {
    TerrainPuncherLog().LogError(
        "@CMF #E cl_TerrainCollisionPuncher - the collision map %s leaves the objects' folder",
        name);
    return false;
  }
  return carrier.InitByCMF(kernel::cl_String(file.c_str()), 1.0f);
}

// The map's offset from the object's position; the circle maps have a fixed one.
services::cl_Vector3 MapOffset(char const* name, playcore::st_DataMap const& map) {
  services::cl_Vector3 offset = map.m_Origin;
  // The mark may stand anywhere in the name. Only x and z are replaced; the height offset still
  // comes from the map.
  if (std::strstr(name, kCircleMapMark)) {
    offset.x = kCircleOffsetX;
    offset.z = kCircleOffsetZ;
  }
  return offset;
}

}  // namespace

// A new observer replaces the old one, and null turns the reports off.
void cl_TerrainCollisionPuncher::SetObserver(i_Observer* observer) { g_pObserver = observer; }

char const* cl_TerrainCollisionPuncher::CircleMapName(float radius) {
  // The limits belong to the larger circle: 1.9 takes the first map, 2.0 the second, and 3.0 or
  // any larger radius the third.
  if (radius < 2.0f) return "cmfkreis1m";
  if (radius < 3.0f) return "cmfkreis2m";
  return "cmfkreis3m";
}

bool cl_TerrainCollisionPuncher::PunchMapToTerrain(playcore::cl_SimWorld* world,
                                                   services::cl_Vector3 const& pos,
                                                   services::cl_Vector3 const& rot,
                                                   char const* name, st_PunchParams const& params,
                                                   bool testOnly) {
  // The observer is told before anything is checked, so it also hears of tests and of calls that
  // fail. It gets "" in place of a null name.
  if (g_pObserver) g_pObserver->OnPunchMap(pos, rot, name ? name : "", params, testOnly);
  return Punch(world, pos, rot, name, params, testOnly);
}

bool cl_TerrainCollisionPuncher::PunchCircleToTerrain(playcore::cl_SimWorld* world,
                                                      services::cl_Vector3 const& pos, float radius,
                                                      st_PunchParams const& params, bool testOnly) {
  if (g_pObserver) g_pObserver->OnPunchCircle(pos, radius, params, testOnly);
  // Goes straight to Punch rather than through PunchMapToTerrain, so that the observer gets one
  // report for a circle and not two.
  return Punch(world, pos, services::cl_Vector3(), CircleMapName(radius), params, testOnly);
}

bool cl_TerrainCollisionPuncher::Punch(playcore::cl_SimWorld* world,
                                       services::cl_Vector3 const& pos,
                                       services::cl_Vector3 const& rot, char const* name,
                                       st_PunchParams const& params, bool testOnly) {
  if (!world || !name || !*name) return false;
  playcore::cl_LocatorCarrier carrier;
  // A ground plan that cannot be read blocks nothing, but cuts nothing either.
  if (!LoadCollisionMap(name, carrier)) return testOnly;
  playcore::st_DataMap const& map = carrier.GetOutdoorCollMap();
  if (map.m_Width < 1 || map.m_Height < 1) return false;
  auto* finder = yarvo::DynamicCast<playcore::cl_PathFinder>(world->GetPathFinder());
  playcore::cl_PathTerrainTypeInfo* info =
      finder ? finder->GetTerrainTypeInfo(kTerrainMapID) : nullptr;
  // The preference pattern gives each terrain type a factor, by which "better" ground is judged
  // below, and says which types are passable.
  playcore::cl_PathTerrainTypePreferencePattern* pattern =
      finder ? finder->GetPrefPattern(cl_SimMoveBehavior::s_iOutdoorPatternID) : nullptr;
  playcore::cl_PathTerrainTypeMap* terrain = info ? info->GetMap() : nullptr;
  if (!pattern || !terrain) return false;

  services::cl_Vector3 offset = MapOffset(name, map);
  // The offset turns with the object before it is added; otherwise a rotated building would have
  // its plan beside it.
  offset.RotateY(rot.y);
  Cell const centre = terrain->Convert3DTo2D(pos + offset);
  int const width = map.m_Width, height = map.m_Height;
  float const cellSize = map.m_fScale;
  // A square with the plan's diagonal as its side holds the plan at any angle. A plan of 30 by 40
  // cells gives 50, and with a cell size of 1 a reach of 25 terrain cells.
  float const diagonal = std::sqrt(static_cast<float>(width * width + height * height));
  int const reach = static_cast<int>(diagonal * cellSize * 0.5f + 0.5f);
  int const gx0 = centre.x - reach, gy0 = centre.y - reach;
  // The added 270 degrees match the formulas for row and column: at rotation 0 the cosine is about
  // 0 and the sine -1, so the column follows `i`, the row follows `j`, and the plan lies unturned.
  float const angle = (rot.y + 270.0f) * kDegToRad;
  float const c = services::dm::Cos(angle), s = services::dm::Sin(angle);
  float const half = diagonal / 2.0f;
  int const terrainWidth = terrain->GetWidth(), terrainHeight = terrain->GetHeight();
  int maxX = 0, maxY = 0;

  // Walks over the square in steps of one plan cell and turns each point back into the plan. Going
  // from target to source this way leaves no holes in a turned plan when the cell size is 1.
  for (int j = 0; static_cast<float>(j) < diagonal; ++j) {
    for (int i = 0; static_cast<float>(i) < diagonal; ++i) {
      float const ti = static_cast<float>(i) - half, tj = static_cast<float>(j) - half;
      float const row = c * ti - s * tj + static_cast<float>(height) / 2.0f;
      float const column = static_cast<float>(width) / 2.0f - (s * ti + c * tj);
      // Points in the corners of the square, outside the turned plan, are dropped here. This also
      // keeps the row and column within the plan for the read of `m_Data` below.
      if (!(column > -1.0f && column < static_cast<float>(width) && row > -1.0f &&
            row < static_cast<float>(height)))
        continue;
      int const tx = static_cast<int>(static_cast<float>(gx0) + static_cast<float>(i) * cellSize);
      int const ty = static_cast<int>(static_cast<float>(gy0) + static_cast<float>(j) * cellSize);
      // A plan reaching past the terrain's edge cuts only what lies on the terrain.
      if (tx < 0 || ty < 0 || tx >= terrainWidth || ty >= terrainHeight) continue;
      // Taken before the thresholds are applied, so the updated rectangle may reach further than
      // the cells that really change.
      if (tx > maxX) maxX = tx;
      if (ty > maxY) maxY = ty;
      unsigned char const current = terrain->GetTerrainType(tx, ty);
      float const factor = pattern->GetFactor(current);
      // A cell of the fixed type keeps its type whatever the parameters say.
      bool const changeable = current != kFixedType;
      services::cl_Vector3 const at = terrain->Convert2DTo3D(Cell{tx, ty});
      // A cell counts as water when the height asked for with the flag set lies above the one
      // without it.
      bool const water =
          terrain->GetTerrainHeight(at, true, false) > terrain->GetTerrainHeight(at, false, false);
      // Rows and columns just below 0 read the first cell (they are cut toward zero).
      unsigned char const value =
          map.m_Data[static_cast<size_t>(static_cast<int>(row)) * static_cast<size_t>(width) +
                     static_cast<size_t>(static_cast<int>(column))];
      bool strong = false;
      // With thresholds of 200 and 100, a value of 220 is core, 150 is edge, and 100 or less
      // leaves the ground alone. The core test comes first and so decides when both would apply.
      if (value > params.m_CoreThreshold) {
        strong = true;
      } else if (value <= params.m_EdgeThreshold) {
        continue;
      }
      if (testOnly) {
        // One impassable cell under the plan, core or edge, settles the test. This comes before
        // every write, so a test leaves the terrain as it was.
        if (!pattern->IsPassableInternal(current, true)) return false;
        continue;
      }
      unsigned char const type =
          static_cast<unsigned char>(strong ? params.m_CoreType : params.m_EdgeType);
      int const texture = strong ? params.m_CoreTexture : params.m_EdgeTexture;
      float const newFactor = pattern->GetFactor(type);
      bool allowed = changeable;
      // With m_bOnlyBetter, dry ground changes only for a higher factor: a type of factor 0.5 does
      // not replace one of 1.0, nor does an equal one.
      if (params.m_bOnlyBetter && changeable && !water) allowed = newFactor > factor;
      if (allowed) {
        if (!water) {
          terrain->SetTerrainType(tx, ty, type);
        } else if (newFactor > factor) {
          terrain->SetTerrainType(tx, ty, strong ? kWaterCoreType : kWaterEdgeType);
        }
      }
      // The texture does not depend on `allowed`: dry ground is painted even where its type stays.
      // A texture of -1 means none.
      if (texture != -1 && !water)
        terrain->SetTerrainTexture(tx, ty, static_cast<unsigned char>(texture));
    }
  }
  if (testOnly) return true;
  info->UpdateMaterialRect(gx0, gy0, maxX, maxY, false);
  // The second update, with true, is needed only when core or edge brings a texture along.
  if (params.m_CoreTexture != -1 || params.m_EdgeTexture != -1)
    info->UpdateMaterialRect(gx0, gy0, maxX, maxY, true);
  return true;
}

drawcore::i_Object3D* cl_TerrainCollisionPuncher::CreateCMFCollisionObject(
    drawcore::i_Scene3D* scene, kernel::cl_String const& name) {
  // Null comes back for every failure up to the creation of the plane, and until then nothing has
  // been added to the scene.
  if (!scene || name.IsEmpty()) return nullptr;
  playcore::cl_LocatorCarrier carrier;
  if (!LoadCollisionMap(name.GetBuffer(), carrier)) return nullptr;
  playcore::st_DataMap const& map = carrier.GetOutdoorCollMap();
  if (map.m_Width < 1 || map.m_Height < 1) return nullptr;
  drawcore::i_World3D* world3D = scene->GetWorld();
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* renderer =
      core ? yarvo::DynamicCast<drawcore::i_Renderer3D>(core->FindNode("\\Renderer")) : nullptr;
  if (!world3D || !renderer) return nullptr;
  kernel::cl_PropertyHolder description;
  description.SetValueString("FileName", kDebugPlaneModel);
  cl_SmartPointer<drawcore::i_Object3D> plane = world3D->CreateObject(description);
  if (!plane) return nullptr;
  plane->SetActive(1);
  scene->AddObject(plane);

  int const n = map.m_Width > map.m_Height ? map.m_Width : map.m_Height;
  int p = 1;
  while (p < n) p *= 2;
  // The two factors cancel out, so the scale is the side of the texture: a plan of 30 by 20 cells
  // gives p = 32 and a scale of about 32.
  plane->SetScale(static_cast<float>(n) * (static_cast<float>(p) / static_cast<float>(n)));
  cl_SmartPointer<drawcore::i_Texture> texture =
      renderer->CreateTexture(p, p, kTextureFormatRgba, nullptr, 0);
  unsigned char* texels = texture ? texture->GetPixels() : nullptr;
  // The plane is already in the scene, so it is returned even without a picture.
  if (!texels) return plane;
  std::memset(texels, kTextureFill, static_cast<size_t>(p) * static_cast<size_t>(p) * 4);
  // The map lies centred in the texture; round it, and on its first row and column, green.
  int const left = (p - map.m_Width) / 2, top = (p - map.m_Height) / 2;
  for (int y = 0; y < p; ++y) {
    for (int x = 0; x < p; ++x) {
      unsigned char* texel =
          texels + (static_cast<size_t>(y) * static_cast<size_t>(p) + static_cast<size_t>(x)) * 4;
      // Plan cell of this texel. For 30 by 20 cells in 32 texels, left is 1 and top is 6, so texel
      // (11, 16) shows cell (10, 10).
      int const mx = x - left, my = y - top;
      // Sorts out everything beyond the plan before `m_Data` is read, so the index stays within
      // width times height.
      if (mx <= 0 || my <= 0 || mx >= map.m_Width || my >= map.m_Height) {
        texel[0] = 0, texel[1] = 255, texel[2] = 0, texel[3] = 0;
        continue;
      }
      unsigned char const value =
          map.m_Data[static_cast<size_t>(my) * static_cast<size_t>(map.m_Width) +
                     static_cast<size_t>(mx)];
      if (value != 0) {
        // Blocked cells become red, stronger with the value, and get a full fourth byte; cells of
        // value 0 are zero in all four.
        texel[0] = value, texel[1] = 0, texel[2] = 0, texel[3] = 255;
      } else {
        texel[0] = 0, texel[1] = 0, texel[2] = 0, texel[3] = 0;
      }
    }
  }
  texture->Unlock(1);
  drawcore::i_Object3D* node = plane->FindChild("pPlane1");
  // If the model has no node "pPlane1", the material of the plane itself takes the picture.
  drawcore::i_Material3D* material = (node ? node : plane.Get())->GetMaterial(nullptr);
  if (material) material->SetTexture(0, texture);
  // The caller gets a plain pointer without a reference of its own, because `plane` gives up its
  // hold on return; the object belongs to the scene it was added to.
  drawcore::i_Object3D* result = plane.Get();
  return result;
}

}  // namespace yarvo::orvelgameobjects
