// An area laid on the map: an ordered polygon of points in world coordinates, each shown in the
// editor by a movable marker, and its sides optionally shown by rows of translucent blocks. The
// area follows its markers: a moved marker becomes the point, a subclass snaps it and reacts to the
// new shape. Building plots and city walls derive from it; the world holds it as an object.
#pragma once

#include <cstdint>
#include <vector>

#include "drawcore/RenderForward.h"
#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "playcore/SimObject.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

// A piece placed on an area's side, or a point the area only stores: a position and a 16-bit
// value (a city wall's decorator ID).
struct st_AreaWallPoint {
  services::cl_Vector3 position;
  uint16_t value = 0;
};

// One block of an area's side (200 units on building plots, 100 on city walls).
struct st_SideBlock {
  cl_WeakPointer<kernel::cl_CoreNode> occupant;  // what stands on the block; null when free
  st_AreaWallPoint* wallPoint = nullptr;         // owned by the area
  services::cl_Vector3 position;                 // the block's start, its height from the terrain
  services::cl_Vector3 direction;  // the side's direction on the ground, one block long
  uint32_t side = 0;               // side i runs from point i - 1 to point i
};

class cl_Area : public playcore::cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Area();
  explicit cl_Area(bool closed);
  ~cl_Area() override;
  char const* NameOfClass() const override { return "cl_Area"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  using playcore::cl_SimObject::Init;
  bool CleanUp() override;
  // The simulation object's set-up, then an Update (which makes the markers of a loaded area).
  bool InitPhysicsData(float time) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // The position of the first marker; the zero vector without markers.
  services::cl_Vector3 const& GetPosition() const override;

  // The area's own set-up: false when already initialised.
  virtual bool Init();
  virtual void Show();
  virtual void Hide();
  virtual void Render() {}
  // Follows moved markers; true when one moved.
  virtual bool Update();
  virtual void InsertEdge(drawcore::i_Object3D* edge, drawcore::i_Object3D const* after);
  // The marker of the point before the removed one (which is read again); null when none is left.
  virtual drawcore::i_Object3D* RemoveEdge(drawcore::i_Object3D* edge);
  // Wraps from the first marker to the last, closed or not.
  virtual drawcore::i_Object3D* GetPreviousEdge(drawcore::i_Object3D* edge);

  // Stores the colour and rebuilds the side visualisation as the base class does.
  void SetSideVisualisationColor(services::cl_Vector3 colour);
  bool PointInArea(services::cl_Vector3 point) const;

  bool IsClosed() const { return m_bClosed; }
  bool IsVisible() const { return m_bVisible; }
  bool IsInitialised() const { return m_bAreaInitialised; }
  std::vector<services::cl_Vector3> const& GetPoints() const { return m_Points; }
  std::vector<cl_SmartPointer<drawcore::i_Object3D>> const& GetEdges() const { return m_Edges; }
  std::vector<cl_SmartPointer<drawcore::i_Object3D>> const& GetSideVisualisation() const {
    return m_SideBlocks;
  }
  services::cl_Vector3 GetSideVisualisationColor() const { return m_SideColor; }

 protected:
  // Snaps point `index` after its marker moved; nothing here.
  virtual void ReadjustAreaEdge(int /*index*/) {}
  // Rebuilds the side visualisation.
  virtual void OnAreaAdjusted();
  // Builds the blocks of one side; false when the side is shorter than half a block or there is no
  // terrain.
  virtual bool CreateSideVisualisation(services::cl_Vector3 from, services::cl_Vector3 to);

  // The world root: the area's own world, else the node "\World".
  cl_OrvelWorld* OrvelWorld() const;
  drawcore::i_Scene3D* TerrainScene() const;
  // The ground the simulation reads (the world's, shown or not); the shown scene's otherwise.
  drawcore::i_Terrain3D* Terrain3D() const;
  // The ground height at (x, z); 0 without terrain.
  float HeightAt(float x, float z) const;
  // Takes the side visualisation out of the scene and forgets it.
  void RemoveSideVisualisation();
  // Builds the visualisation of every side (point 0 of an open area has none).
  void BuildSideVisualisation();
  // The integer property "AreaEdgeType" of the marker of point `index`; 0 without marker.
  int EdgeType(int index) const;
  // Drops the markers and points (the editing state).
  void ForgetMarkers();

  bool m_bAreaInitialised = false;
  bool m_bVisible = true;
  bool m_bAdjusted = false;
  bool m_bClosed = true;
  bool m_bAdjustmentPending = false;
  bool m_bMarkersCreated = true;
  // The markers are held here: they are the editor's render objects, never part of the world's
  // savegame, so they are no child nodes of the area.
  std::vector<cl_SmartPointer<drawcore::i_Object3D>> m_Edges;
  std::vector<services::cl_Vector3> m_Points;
  std::vector<int32_t> m_MovedEdges;
  std::vector<cl_SmartPointer<drawcore::i_Object3D>> m_SideBlocks;
  services::cl_Vector3 m_SideColor{1.0f, 0.0f, 0.0f};

 private:
  mutable services::cl_Vector3 m_FirstEdgePosition;
  int32_t m_iDiscardedLinks = 0;  // links of an old record that LinkObjects passes over
};

}  // namespace yarvo::orvelgameobjects
