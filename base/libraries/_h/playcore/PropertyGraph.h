// Property graphs: on-screen debugging charts. A chart follows the float properties of one core
// node over time, one coloured line each in a strip chart that scrolls a column per sample, with
// a legend and scale labels; every sample is also logged to a run-time table named after the node,
// from which the chart is redrawn when its scale changes or it is shown again. The manager
// "TreeGraphCtrl" owns the screen layer of all charts and advances them from its physics frames.
#pragma once

#include <memory>
#include <vector>

#include "drawcore/Camera3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Object2D.h"
#include "drawcore/ScreenText.h"
#include "drawcore/Texture.h"
#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/GameModule.h"

namespace yarvo::kernel {
class cl_CoreNode;
class cl_Property;
}  // namespace yarvo::kernel
namespace yarvo::services {
class cl_Table;
}

namespace yarvo::playcore {

class cl_PropertyGraph;

// A drawing surface of a chart: a texture shown by a screen element on the manager's layer.
struct st_GraphCanvas {
  bool Create(cl_PropertyGraph* chart, float depth, int r, int g, int b, int a);
  bool Clear();
  bool SetVisible(bool show);
  // The pixels, opened for writing until Release; null when there are none.
  unsigned char* LockPixels();
  // Closes the pixels and makes what was drawn visible.
  void Release();
  bool SetPixel(int x, int y, int c0, int c1, int c2, int c3);
  // The row the value falls on, -1 when it lies outside the chart.
  int PlotValue(float value, int column, int c0, int c1, int c2, int c3);
  bool DrawSegment(float value, float previous, int column, int c0, int c1, int c2, int c3);
  // The eight texture coordinates (u, v per corner) as last given to the element.
  void SetCorners(float const corners[8]);

  cl_PropertyGraph* m_pChart = nullptr;  // the owner
  cl_SmartPointer<drawcore::i_Texture> m_spTexture;
  cl_SmartPointer<drawcore::i_ScreenTexture> m_spElement;
  unsigned char m_Background[4] = {0, 0, 0, 0};
  unsigned char* m_pPixels = nullptr;  // valid only while locked
  bool m_bCreated = false;
  bool m_bLocked = false;
  float m_Corners[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
};

class cl_PropertyGraph : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int m_iNumberOfScaleMarkers = 10;
  static unsigned char const m_arrColors[13][3];

  cl_PropertyGraph() = default;
  ~cl_PropertyGraph() override;
  char const* NameOfClass() const override { return "cl_PropertyGraph"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // Width and height must be powers of two; the chart starts hidden.
  bool Init(int x, int y, int width, int height);
  bool Exit();
  // An empty name plots every float property. Shows the chart.
  bool BindToNode(kernel::cl_CoreNode* node, char const* propertyName);
  void SetVisible(bool show);
  // One sample of every plotted property (the manager calls it).
  bool Update();
  // Draws the whole chart again from its table.
  bool RedrawFromDatabase();

  int GetWidth() const { return m_iWidth; }
  int GetHeight() const { return m_iHeight; }
  int GetPosX() const { return m_iPosX; }
  int GetPosY() const { return m_iPosY; }
  bool IsVisible() const { return m_bVisible; }
  int GetCurrentColumn() const { return m_iCurrentColumn; }
  float GetMaxValue() const { return m_fMaxValue; }
  float GetMinValue() const { return m_fMinValue; }
  services::cl_Table* GetTable() const { return m_pTable; }
  drawcore::i_ScreenText* GetLegend() const { return m_spLegend; }
  st_GraphCanvas& GetGraphCanvas() { return m_GraphCanvas; }
  // The colour bytes of the property with index i.
  static void ColorOf(int index, int& c0, int& c1, int& c2);

 private:
  friend struct st_GraphCanvas;

  bool Clear();
  bool EnableLogging();
  bool UpdateMaxValuesFromDatabase();
  bool CheckScaling(float value, int column);
  void ResetScale();
  // The plotted properties of the bound node with their values, in the node's property order.
  void PlottedProperties(std::vector<std::pair<kernel::cl_Property*, float>>& out) const;
  void DeleteTable();

  kernel::cl_CoreNode* m_pNode = nullptr;  // not counted
  kernel::cl_String m_strPropertyName;
  cl_SmartPointer<drawcore::i_ScreenText> m_spLegend;
  std::vector<cl_SmartPointer<drawcore::i_ScreenText>> m_ppScaleMarkers;
  st_GraphCanvas m_GridCanvas;
  st_GraphCanvas m_GraphCanvas;
  int m_iWidth = 0, m_iHeight = 0;
  int m_iPosX = 0, m_iPosY = 0;
  bool m_bInitialized = false;
  bool m_bVisible = false;
  float m_fMaxValue = 0.000001f;
  int m_iMaxValueColumn = -1;
  float m_fMinValue = -0.000001f;
  int m_iMinValueColumn = -1;
  float m_fScrollStep = 0.0f;
  int m_iCurrentColumn = 0;
  float m_fScaleFactor = 1.15f;
  bool m_bLogging = false;
  services::cl_Table* m_pTable = nullptr;  // the database's; deleted through it
  kernel::cl_String m_strTableName;
};

class cl_PropertyGraphManager : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  // Charts are advanced after more than this much simulation time.
  static constexpr float kUpdateInterval = 0.015f;

  cl_PropertyGraphManager() = default;
  ~cl_PropertyGraphManager() override;
  char const* NameOfClass() const override { return "cl_PropertyGraphManager"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(i_Game* game) override;
  bool Exit() override;
  EventReturnType PhysicsFrame(float time, float length) override;

  bool RegisterPropertyGraph(cl_SmartPointer<cl_PropertyGraph> chart);
  bool FreePropertyGraph(cl_SmartPointer<cl_PropertyGraph> chart);
  cl_SmartPointer<drawcore::i_Layer2D> Get2DLayer() const { return m_sp2DLayer; }

 private:
  cl_SmartPointer<drawcore::i_Layer2D> m_sp2DLayer;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  float m_fTimeAccum = 0.0f;
  bool m_bInitialized = false;
  std::vector<cl_SmartPointer<cl_PropertyGraph>> m_listGraphs;
};

}  // namespace yarvo::playcore
