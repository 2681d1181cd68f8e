// The dynasty statistics: a game module ("StatisticsCtrl") that samples five numbers of every
// dynasty over game time, counts five kinds of events, keeps the history bounded by resampling
// and saves it inside the world's record; and the scrolling line graph the HUD's statistics sheet
// shows, drawn into two textures of the renderer. The world attaches the module when it loads and
// detaches it when it ends; the module owns the graph manager, the manager the graphs.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/OrvelTime.h"
#include "playcore/GameModule.h"

namespace yarvo::drawcore {
class i_Camera3D;
class i_Layer2D;
class i_ScreenText;
class i_ScreenTexture;
class i_Texture;
}  // namespace yarvo::drawcore
namespace yarvo::kernel {
class i_Timer;
}

namespace yarvo::orvelgameobjects {

class cl_Dynasty;
class cl_OrvelWorld;
class cl_StatisticsCtrl;
class cl_StatisticsGraph;

// The value a graph shows: the word of a sample entry it reads.
enum en_DynastyStatisticsValue : int32_t {
  EN_STATISTICS_GOLD = 1,
  EN_STATISTICS_ASSETS = 2,
  EN_STATISTICS_SKILL = 3,
  EN_STATISTICS_ALIGNMENT = 4,
  EN_STATISTICS_POINTS = 5,
  EN_STATISTICS_NONE = 6,
};

// One dynasty in one sample. Word 0 is the dynasty number, words 1 to 5 the values in the order
// of en_DynastyStatisticsValue.
struct st_StatisticsData {
  int32_t m_iNumber = -1;
  float m_fGold = 0.0f;
  float m_fAssets = 0.0f;
  float m_fSkill = 0.0f;
  float m_fAlignment = 0.0f;
  float m_fPoints = 0.0f;

  // The value of word 1 to 5; 0 for any other index.
  float GetValue(int index) const;
  void SetValue(int index, float value);
};

using t_StatisticsSample = std::vector<st_StatisticsData>;
// Oldest sample first.
using t_StatisticsHistory = std::vector<t_StatisticsSample>;

// The numbers the statistics sheet shows for one dynasty. Only the five counters are counted; the
// two times are filled when the numbers are retrieved.
struct st_NumberData {
  float m_fRealTime = 0.0f;  // minutes
  float m_fGameTime = 0.0f;  // game minutes
  int32_t m_iUnitsKilled = 0;
  int32_t m_iUnitsLost = 0;
  int32_t m_iMarriages = 0;
  int32_t m_iBirths = 0;
  int32_t m_iBuildings = 0;
  kernel::cl_String m_TitleLabel;
};

// Owns the screen layer the graphs are placed on and the list of graphs, and paces their
// incremental drawing.
class cl_StatisticsGraphManager : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr float kUpdateInterval = 0.015f;

  cl_StatisticsGraphManager();
  ~cl_StatisticsGraphManager() override;
  char const* NameOfClass() const override { return "cl_StatisticsGraphManager"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // False when initialised already, without an owner or without a renderer to make the layer.
  virtual bool Init(cl_StatisticsCtrl* owner);
  virtual bool Exit();
  // Runs every graph's incremental drawing once more than kUpdateInterval has gathered.
  virtual bool Update(float time, float elapsed);

  // False for null and for a graph held already.
  bool AddGraph(cl_StatisticsGraph* graph);
  bool RemoveGraph(cl_StatisticsGraph* graph);
  drawcore::i_Layer2D* GetContainer() const { return m_spContainer.Get(); }
  cl_StatisticsCtrl* GetOwner() const { return m_pOwner; }
  bool IsInitialized() const { return m_bInitialized; }

 private:
  cl_SmartPointer<drawcore::i_Layer2D> m_spContainer;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  float m_fTime = 0.0f;
  cl_StatisticsCtrl* m_pOwner = nullptr;  // the module that holds this manager
  bool m_bInitialized = false;
  std::vector<cl_SmartPointer<cl_StatisticsGraph>> m_Graphs;
};

// One drawing surface of a graph: a texture shown by a screen element on the manager's layer.
// Pixels are red, green, blue, alpha; row 0 is the top row. The texture is locked on the first
// write and stays locked until it is filled, shown, hidden or unlocked.
struct st_StatisticsLayer {
  bool Create(cl_StatisticsGraph& graph, cl_StatisticsGraphManager& manager, float depth,
              std::array<unsigned char, 4> background);
  // Unlocked, hidden and out of the container.
  void Release();
  bool Fill();
  bool Show(bool show);
  // A negative channel stays as it is.
  bool SetPixel(int x, int y, int red, int green, int blue, int alpha);
  void Unlock();
  void SetTextureCorners(float const corners[8]);

  cl_StatisticsGraph* m_pGraph = nullptr;
  cl_StatisticsGraphManager* m_pManager = nullptr;
  cl_SmartPointer<drawcore::i_Texture> m_spTexture;
  cl_SmartPointer<drawcore::i_ScreenTexture> m_spScreenTexture;
  std::array<unsigned char, 4> m_Background{};
  unsigned char* m_pPixels = nullptr;  // only while locked
  bool m_bInitialized = false;
  bool m_bLocked = false;
  // u, v of the four corners in the screen texture's corner order.
  float m_Corners[8] = {};
};

// The scrolling line graph of one value over the display history: a grid layer with the axis and
// scale marks under a curve layer with one line per shown dynasty.
class cl_StatisticsGraph : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int m_iNumberOfScaleMarkers = 10;

  cl_StatisticsGraph();
  ~cl_StatisticsGraph() override;
  char const* NameOfClass() const override { return "cl_StatisticsGraph"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // False when initialised already, without a manager, for a size that is not a power of two or
  // when a layer cannot be made. The graph starts hidden.
  bool Init(cl_StatisticsGraphManager* manager, int x, int y, int width, int height,
            drawcore::i_ScreenTexture* parent);
  bool Exit();
  bool BindToData(t_StatisticsHistory const* history, uint32_t dynasties,
                  en_DynastyStatisticsValue value);
  void SetVisible(bool show);
  bool IsVisible() const { return m_bVisible; }
  // The grid layer's texture for true, the curve layer's for false.
  drawcore::i_Texture* GetTexture(bool grid);
  bool UpdateMaxValuesFromData();
  bool RedrawFromData();

  // The curve layer's screen texture.
  drawcore::i_ScreenTexture* GetMainScreenTexture() const { return m_spMainScreenTexture.Get(); }
  drawcore::i_ScreenTexture* GetScreenTexture(bool grid) const;
  // The curve layer's eight texture coordinates, read and put back by the module.
  void GetTextureCorners(float out[8]) const;
  void SetTextureCorners(float const corners[8]);
  drawcore::i_ScreenText* GetScaleLabel(int index) const;
  float GetMaxValue() const { return m_fMaxValue; }
  float GetMinValue() const { return m_fMinValue; }
  int GetMaxIndex() const { return m_iMaxIndex; }
  int GetMinIndex() const { return m_iMinIndex; }
  int GetCurrentColumn() const { return m_iCurrentColumn; }
  int GetWidth() const { return m_iWidth; }
  int GetHeight() const { return m_iHeight; }
  bool IsInitialized() const { return m_bInitialized; }
  // The un-flipped row of a value (0 at the minimum); -1 outside the texture.
  int RowOf(float value) const;

 private:
  friend class cl_StatisticsGraphManager;

  bool Clear();
  // The incremental drawing of the newest sample.
  bool Update();
  bool CheckScaling(float value, int column);
  void ResetBounds();
  void ShowElements(bool show);
  // A vertical run on the curve layer from the row of one value to the row of the other.
  void DrawSegment(int column, float from, float to, int red, int green, int blue);

  cl_SmartPointer<drawcore::i_ScreenTexture> m_spMainScreenTexture;
  t_StatisticsHistory const* m_pHistory = nullptr;  // the module's display history
  uint32_t m_uShownDynasties = 0xFFFFFFFFu;         // all ones until bound
  en_DynastyStatisticsValue m_eShownValue = EN_STATISTICS_NONE;
  std::vector<cl_SmartPointer<drawcore::i_ScreenText>> m_ScaleLabels;
  cl_StatisticsGraphManager* m_pManager = nullptr;  // holds the graph
  st_StatisticsLayer m_GridLayer;
  st_StatisticsLayer m_CurveLayer;
  int m_iWidth = 0;
  int m_iHeight = 0;
  int m_iX = 0;
  int m_iY = 0;
  bool m_bInitialized = false;
  bool m_bVisible = false;
  float m_fMaxValue = 1e-6f;
  int m_iMaxIndex = -1;
  float m_fMinValue = -1e-6f;
  int m_iMinIndex = -1;
  float m_fStep = 0.0f;
  int m_iCurrentColumn = 0;
  float m_fScaleFactor = 1.15f;
};

class cl_StatisticsCtrl : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int kMaxDynastyNumbers = 32;
  // The main history is compacted to kCompactedSamples once it holds more than kMaxSamples.
  static constexpr size_t kMaxSamples = 1024;
  static constexpr int kCompactedSamples = 512;
  static constexpr int kGraphWidth = 512;
  static constexpr int kGraphHeight = 256;

  // The line colour of each dynasty number (red, green, blue, alpha 0..1), taken from the
  // dynasty the first time its number is sampled.
  static std::array<std::array<float, 4>, kMaxDynastyNumbers> m_arrColors;

  cl_StatisticsCtrl();
  ~cl_StatisticsCtrl() override;
  char const* NameOfClass() const override { return "cl_StatisticsCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  playcore::EventReturnType PhysicsFrame(float time, float length) override;
  playcore::CommandReturnType ProcessCommand(playcore::cl_Command& command) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

  // ---- event counters, by the dynasty's object ID ----
  void Add2ValueBirth(int dynastyID);
  void Add2ValueMarriage(int dynastyID);
  void Add2ValueBuilding(int dynastyID);
  void Add2ValueUnitKilled(int dynastyID);
  void Add2ValueUnitLost(int dynastyID);
  // The module attached to the running game; null when there is none.
  static cl_StatisticsCtrl* Find();

  bool RetrieveNumberData(cl_Dynasty& dynasty, st_NumberData& numbers);

  // ---- the graph ----
  // The grid layer's screen texture goes to `grid`; the curve layer's is returned. Null when the
  // graph could not be made.
  drawcore::i_ScreenTexture* CreateGraph(drawcore::i_ScreenTexture** grid, int x, int y);
  bool DestroyGraph();
  cl_StatisticsGraph* GetGraph() const { return m_spGraph.Get(); }
  bool ShowDynasty(int number, bool show);
  bool ShowValue(en_DynastyStatisticsValue value);
  bool IsDynastyShown(int number) const;
  bool HasDataOfDynasty(int number) const;
  bool StoreRenderData();
  bool RestoreRenderData();

  // ---- history ----
  bool ClearData();
  // Resamples every dynasty's series of the main history to `count` samples into the main
  // history (main) or the display history.
  bool DeformEntries(int count, bool force, bool main);

  t_StatisticsHistory const& GetMainHistory() const { return m_MainHistory; }
  t_StatisticsHistory const& GetDisplayHistory() const { return m_DisplayHistory; }
  std::map<int32_t, st_NumberData> const& GetCounters() const { return m_Counters; }
  int GetSampleInterval() const { return m_iSampleInterval; }
  float GetRealTime() const { return m_fRealTime; }
  float GetGameTime() const { return m_fGameTime; }
  cl_OrvelTime const& GetLastSampleTime() const { return m_LastSampleTime; }
  bool IsInitialized() const { return m_bInitialized; }
  cl_StatisticsGraphManager* GetGraphManager() const { return m_spGraphManager.Get(); }
  // The clock the real playing time is read from (not owned); null: the kernel's timer. Peers
  // differ in it, so nothing of the simulation reads it.
  void SetTimer(kernel::i_Timer* timer) { m_pTimer = timer; }

 protected:
  bool UpdateDataByTick(int elapsed);
  bool UpdateDynastyData(cl_Dynasty& dynasty, st_StatisticsData& entry);

 private:
  float RealTimeNow() const;
  st_NumberData& CounterEntry(int dynastyID);

  cl_WeakPointer<cl_OrvelWorld> m_World;
  cl_SmartPointer<cl_StatisticsGraphManager> m_spGraphManager;
  cl_OrvelTime m_LastSampleTime;
  uint32_t m_uShownDynasties = 0;
  en_DynastyStatisticsValue m_eShownValue = EN_STATISTICS_NONE;
  cl_SmartPointer<cl_StatisticsGraph> m_spGraph;
  float m_StoredCorners[8] = {};
  bool m_bRenderDataStored = false;
  uint32_t m_uDynastiesWithData = 0;
  int32_t m_iSampleInterval = 1;
  float m_fRealTime = 0.0f;
  float m_fGameTime = 0.0f;
  float m_fLastRealTime = 0.0f;
  bool m_bInitialized = false;
  t_StatisticsHistory m_MainHistory;
  t_StatisticsHistory m_DisplayHistory;
  std::map<int32_t, st_NumberData> m_Counters;
  kernel::i_Timer* m_pTimer = nullptr;
};

}  // namespace yarvo::orvelgameobjects
