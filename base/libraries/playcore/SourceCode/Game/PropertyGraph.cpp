/*
 * Draws scrolling charts of a node's float properties onto textures in a 2D layer. The manager
 * owns that layer and updates the registered charts at intervals; each update samples the
 * properties, stores them in a database table and draws one new column. Table records and texture
 * columns correspond one to one and are reused as a ring of m_iWidth entries, so the table can
 * rebuild the picture after a change of scale. st_GraphCanvas does the pixel work, keeping its
 * texture locked from the first write until Release. The manager must be initialised before a
 * chart, whose canvases need the layer.
 */
#include "playcore/PropertyGraph.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drawcore/Camera3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Object2D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/ScreenText.h"
#include "drawcore/Texture.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "services/Database.h"
#include "services/Entry.h"
#include "services/Table.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_PropertyGraph, cl_RootRef, 0)
YARVO_IMPLEMENT_CLASS(cl_PropertyGraphManager, cl_GameModule, 0)

unsigned char const cl_PropertyGraph::m_arrColors[13][3] = {
    {255, 0, 0},   {0, 255, 0},     {0, 0, 255},   {255, 255, 0}, {255, 0, 255},
    {0, 255, 255}, {255, 255, 255}, {255, 128, 0}, {128, 255, 0}, {0, 255, 128},
    {0, 128, 255}, {128, 0, 255},   {255, 0, 128},
};

namespace {

constexpr char const* kManagerPath = "\\Application\\Game\\TreeGraphCtrl";
constexpr char const* kCameraPath = "\\Renderer\\MainCam";
constexpr int kTextureFormatRgba = 2;
// Starting limits this close to zero let the first real samples set the scale, yet keep the span
// that PlotValue divides by above zero.
constexpr float kScaleTop = 0.000001f;
constexpr int kGrey = 128;

// A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64. Zero
// and negative values are refused first.
bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

}  // namespace

// ---- canvas

bool st_GraphCanvas::Create(cl_PropertyGraph* chart, float depth, int r, int g, int b, int a) {
  // Everything that can fail is done before the first member is set, so a false result leaves the
  // canvas as it was. The chart's size and position must already be filled in, as the texture and
  // the element take them from there.
  if (!chart) return false;
  auto* manager = ::yarvo::DynamicCast<cl_PropertyGraphManager>(
      kernel::cl_Core::GetInstance()->FindNode(kManagerPath));
  if (!manager || !manager->Get2DLayer()) return false;
  cl_SmartPointer<drawcore::i_Layer2D> layer = manager->Get2DLayer();
  cl_SmartPointer<drawcore::i_ScreenTexture> element = layer->CreateScreenTexture();
  if (!element) return false;
  auto* renderer = ::yarvo::DynamicCast<drawcore::i_Renderer3D>(
      kernel::cl_Core::GetInstance()->FindNode("\\Renderer"));
  if (!renderer) return false;
  cl_SmartPointer<drawcore::i_Texture> texture =
      renderer->CreateTexture(chart->m_iWidth, chart->m_iHeight, kTextureFormatRgba, nullptr, 0);
  if (!texture) return false;
  m_pChart = chart;
  m_Background[0] = static_cast<unsigned char>(r);
  m_Background[1] = static_cast<unsigned char>(g);
  m_Background[2] = static_cast<unsigned char>(b);
  m_Background[3] = static_cast<unsigned char>(a);
  m_spTexture = texture;
  m_spElement = element;
  element->SetRect(static_cast<float>(chart->m_iPosX), static_cast<float>(chart->m_iPosY),
                   static_cast<float>(chart->m_iWidth), static_cast<float>(chart->m_iHeight), 0.0f);
  element->SetTexture(texture);
  element->SetDepth(depth);
  element->Update();
  layer->AddObject(element);
  m_pPixels = nullptr;
  m_bLocked = false;
  m_bCreated = true;
  return true;
}

// The first write takes the lock and later writes reuse the pointer, so a whole redraw costs one
// lock. Whoever draws has to call Release afterwards for the pixels to be committed.
unsigned char* st_GraphCanvas::LockPixels() {
  if (m_bLocked) return m_pPixels;
  if (!m_bCreated || !m_spTexture) return nullptr;
  m_pPixels = m_spTexture->GetPixels();
  m_bLocked = m_pPixels != nullptr;
  return m_pPixels;
}

// The pixel pointer is given back with the lock: nothing is written after Unlock.
void st_GraphCanvas::Release() {
  if (!m_bLocked) return;
  m_spTexture->Unlock(1);
  m_spTexture->Commit();
  m_bLocked = false;
  m_pPixels = nullptr;
}

bool st_GraphCanvas::Clear() {
  if (!m_bCreated) return false;
  unsigned char* pixels = LockPixels();
  if (!pixels) return false;
  int const count = m_pChart->m_iWidth * m_pChart->m_iHeight;
  // Four bytes per pixel, taken from the background colour including its alpha. The texture stays
  // locked for the drawing that usually follows.
  for (int p = 0; p < count; ++p) std::memcpy(pixels + 4 * p, m_Background, 4);
  return true;
}

// Hidden canvases are drawn with an element alpha of 0.
bool st_GraphCanvas::SetVisible(bool show) {
  if (!m_bCreated) return false;
  // Pending pixels are committed before the element changes.
  Release();
  float const colour[4] = {1.0f, 1.0f, 1.0f,
                           show ? static_cast<float>(m_Background[3]) / 255.0f : 0.0f};
  m_spElement->SetColor(colour);
  m_spElement->Update();
  return true;
}

// A negative component leaves that byte of the pixel as it is. Positions outside the chart are
// refused, which lets the drawing code pass coordinates without checking them.
bool st_GraphCanvas::SetPixel(int x, int y, int c0, int c1, int c2, int c3) {
  if (!m_bCreated || x < 0 || y < 0 || x >= m_pChart->m_iWidth || y >= m_pChart->m_iHeight)
    return false;
  unsigned char* pixels = LockPixels();
  if (!pixels) return false;
  // Rows lie one after another without padding: in a chart 256 wide, the pixel at x 3, y 2 starts
  // at byte 4 * (2 * 256 + 3) = 2060.
  unsigned char* pixel =
      pixels + 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pChart->m_iWidth) + x);
  int const colour[4] = {c0, c1, c2, c3};
  for (int i = 0; i < 4; ++i)
    if (colour[i] >= 0) pixel[i] = static_cast<unsigned char>(colour[i]);
  return true;
}

// Returns the row counted from the bottom of the chart, or -1 when nothing was drawn; y in the
// texture counts from the top. With a height of 128 and a scale from -1 to 1, the value 0 gives
// 63.5, hence row 63 and y 64.
int st_GraphCanvas::PlotValue(float value, int column, int c0, int c1, int c2, int c3) {
  cl_PropertyGraph const& chart = *m_pChart;
  float const span = chart.m_fMaxValue - chart.m_fMinValue;
  float const scaled = (value - chart.m_fMinValue) / span * static_cast<float>(chart.m_iHeight - 1);
  // Values far off the scale (and not-a-number) land outside the chart.
  if (!(scaled > -2.0f && scaled < static_cast<float>(chart.m_iHeight) + 1.0f)) return -1;
  int const row = static_cast<int>(scaled);
  int const y = chart.m_iHeight - 1 - row;
  if (column < 0 || column >= chart.m_iWidth || y < 0 || y >= chart.m_iHeight) return -1;
  return SetPixel(column, y, c0, c1, c2, c3) ? row : -1;
}

// Joins two neighbouring samples by a vertical line within the newer one's column. If either value
// is off the chart no line is drawn, though the pixel of the other may already be set.
bool st_GraphCanvas::DrawSegment(float value, float previous, int column, int c0, int c1, int c2,
                                 int c3) {
  int const a = PlotValue(value, column, c0, c1, c2, c3);
  int const b = PlotValue(previous, column, c0, c1, c2, c3);
  if (a < 0 || b < 0) return false;
  if (a == b) return true;
  int const top = m_pChart->m_iHeight - 1 - a;
  if (a > b) {
    // Larger rows lie higher, so the line runs down from the new value. With a height of 128, a at
    // 10 and b at 7, it fills y 117 to 119; y 120 was already set by PlotValue for b.
    for (int i = 0; i < a - b; ++i) SetPixel(column, top + i, c0, c1, c2, c3);
  } else {
    for (int i = 0; i < b - a; ++i) SetPixel(column, top - i, c0, c1, c2, c3);
  }
  return true;
}

void st_GraphCanvas::SetCorners(float const corners[8]) {
  // The corners are kept even without an element, since Update reads them back to scroll from
  // where they stand.
  std::memcpy(m_Corners, corners, sizeof m_Corners);
  if (!m_spElement) return;
  m_spElement->SetTextureCorners(m_Corners[0], m_Corners[1], m_Corners[2], m_Corners[3],
                                 m_Corners[4], m_Corners[5], m_Corners[6], m_Corners[7]);
  m_spElement->Update();
}

// ---- chart

cl_PropertyGraph::~cl_PropertyGraph() {
  if (m_bInitialized) Exit();
}

void cl_PropertyGraph::ColorOf(int index, int& c0, int& c1, int& c2) {
  if (index >= 0 && index < 13) {
    c0 = m_arrColors[index][0];
    c1 = m_arrColors[index][1];
    c2 = m_arrColors[index][2];
  } else {
    // Properties past the thirteenth share one grey.
    c0 = c1 = c2 = kGrey;
  }
}

void cl_PropertyGraph::ResetScale() {
  m_fMaxValue = kScaleTop;
  m_fMinValue = -kScaleTop;
  // -1 means that no column holds the extreme, so Update has nothing to expire.
  m_iMaxValueColumn = m_iMinValueColumn = -1;
}

bool cl_PropertyGraph::Init(int x, int y, int width, int height) {
  // Both sizes must be powers of two, and a chart already set up has to go through Exit first.
  if (m_bInitialized || !IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return false;
  auto* camera = ::yarvo::DynamicCast<drawcore::i_Camera3D>(
      kernel::cl_Core::GetInstance()->FindNode(kCameraPath));
  if (!camera) return false;
  ResetScale();
  m_iWidth = width;
  m_iHeight = height;
  m_iPosX = x;
  m_iPosY = y;
  m_bLogging = false;
  m_pTable = nullptr;
  m_pNode = nullptr;
  m_strPropertyName = "";

  m_spLegend = camera->CreateScreenText(1024, width + 100, 200, 0);
  if (m_spLegend) {
    m_spLegend->SetVisible(true);
    m_spLegend->SetPosition(x + 5, y + height);
  }
  m_ppScaleMarkers.assign(m_iNumberOfScaleMarkers, nullptr);
  // Marker 0 is left empty because Clear labels its ticks from 1 to 9; the count must therefore be
  // at least 10.
  for (int i = 1; i < m_iNumberOfScaleMarkers; ++i) {
    m_ppScaleMarkers[static_cast<std::size_t>(i)] = camera->CreateScreenText(16, 0, 0, 0);
    if (m_ppScaleMarkers[static_cast<std::size_t>(i)])
      m_ppScaleMarkers[static_cast<std::size_t>(i)]->SetVisible(true);
  }
  if (!m_GridCanvas.Create(this, 5.0f, 0, 0, 0, 0) ||
      !m_GraphCanvas.Create(this, 10.0f, 0, 0, 0, 200)) {
    // Texts made so far are given up again, and m_bInitialized is still false, so Init can be
    // tried once more.
    m_ppScaleMarkers.clear();
    m_spLegend = nullptr;
    return false;
  }
  // Corners 1 and 2 change places, and so do 3 and 4.
  for (st_GraphCanvas* canvas : {&m_GraphCanvas, &m_GridCanvas}) {
    float const* c = canvas->m_Corners;
    float const swapped[8] = {c[2], c[3], c[0], c[1], c[6], c[7], c[4], c[5]};
    canvas->SetCorners(swapped);
  }
  // One texture column as a fraction of the width: 1/256 for a chart 256 wide.
  m_fScrollStep = 1.0f / static_cast<float>(width);
  // Leaves headroom over the extremes: a largest sample of 100 puts the top of the scale at 115.
  m_fScaleFactor = 1.15f;
  m_iCurrentColumn = 0;
  // Must be set before Clear, which does nothing on a chart that is not initialised.
  m_bInitialized = true;
  Clear();
  // Hiding the canvases also releases the locks that Clear has taken.
  m_GridCanvas.SetVisible(false);
  m_GraphCanvas.SetVisible(false);
  m_bVisible = false;
  if (m_spLegend) m_spLegend->SetVisible(false);
  for (auto& marker : m_ppScaleMarkers)
    if (marker) marker->SetVisible(false);
  return true;
}

// The table is deleted by name, so this has to run before m_strTableName is changed for another
// node.
void cl_PropertyGraph::DeleteTable() {
  if (m_pTable) {
    if (services::cl_Database* database = services::cl_Database::GetInstance())
      database->DeleteTable(m_strTableName.GetBuffer());
  }
  m_pTable = nullptr;
  m_bLogging = false;
}

bool cl_PropertyGraph::Exit() {
  if (!m_bInitialized) return false;
  m_strPropertyName = "";
  m_pNode = nullptr;
  DeleteTable();
  m_ppScaleMarkers.clear();
  m_spLegend = nullptr;
  m_GraphCanvas.Release();
  m_GridCanvas.Release();
  m_bInitialized = false;
  return true;
}

// Wipes both canvases and draws the grid anew for the current scale, so it has to run again
// whenever the limits change. Both canvases are left locked for further drawing.
bool cl_PropertyGraph::Clear() {
  if (!m_bInitialized) return false;
  m_GraphCanvas.Clear();
  m_GridCanvas.Clear();
  float const range = m_fMaxValue - m_fMinValue;
  float const step = range * 0.1f;
  // The vertical axis stands at 1/64 of the width, column 4 in a chart 256 wide.
  int const axis = m_iWidth / 64;
  for (int y = 0; y < m_iHeight; ++y) m_GridCanvas.SetPixel(axis, y, 255, 255, 255, 255);
  for (int i = 1; i <= 9; ++i) {
    float const tick = m_fMaxValue - static_cast<float>(i) * step;
    int const row = m_GridCanvas.PlotValue(tick, axis - 1, 255, 255, 255, 255);
    m_GridCanvas.PlotValue(tick, axis + 1, 255, 255, 255, 255);
    if (drawcore::i_ScreenText* marker = m_ppScaleMarkers[static_cast<std::size_t>(i)]) {
      char text[32];
      // The label gives i tenths of the range and not the tick's own value: with a range of 50,
      // the third one reads 15.00.
      std::snprintf(text, sizeof text, "%9.2f", static_cast<double>(static_cast<float>(i) * step));
      marker->SetText(text);
      marker->SetPosition(m_iPosX + axis - 60, m_iPosY - m_iWidth / 20 + row);
    }
  }
  // The amount one pixel row stands for, used to make marks a pixel or two above and below the
  // zero line.
  float const pixel = range / static_cast<float>(m_iHeight);
  for (int k = 1; k < m_iWidth; ++k) {
    int const column = m_iWidth - k;
    m_GridCanvas.PlotValue(0.0f, column, 255, 255, 255, 128);
    // Counted from the right edge, the zero line gets a small mark at k = 1, 11, 21 and so on, and
    // a taller one at 1, 51, 101. One column is one update, so the marks count updates.
    if (k % 10 == 1) {
      m_GridCanvas.PlotValue(pixel, column, 255, 255, 255, 255);
      m_GridCanvas.PlotValue(-pixel, column, 255, 255, 255, 255);
    }
    if (k % 50 == 1) {
      m_GridCanvas.PlotValue(2.0f * pixel, column, 255, 255, 255, 255);
      m_GridCanvas.PlotValue(-2.0f * pixel, column, 255, 255, 255, 255);
    }
  }
  return true;
}

// The order of the property map decides which table column and which colour a property gets.
// EnableLogging and Update both go through here so that their indices agree.
void cl_PropertyGraph::PlottedProperties(
    std::vector<std::pair<kernel::cl_Property*, float>>& out) const {
  out.clear();
  if (!m_pNode) return;
  for (auto it = m_pNode->PropertyMapBegin(); it != m_pNode->PropertyMapEnd(); ++it) {
    kernel::cl_Property* property = it->second;
    if (!property) continue;
    // With an empty m_strPropertyName this test is skipped and each property that yields a float
    // is plotted.
    if (!m_strPropertyName.IsEmpty() &&
        !m_strPropertyName.CompareNoCase(kernel::cl_String(property->GetName())))
      continue;
    float value = 0.0f;
    if (property->GetValueFloat(value)) out.emplace_back(property, value);
  }
}

bool cl_PropertyGraph::BindToNode(kernel::cl_CoreNode* node, char const* propertyName) {
  if (!m_bInitialized) return false;
  kernel::cl_String const name(propertyName ? propertyName : "");
  // Binding again to the same node and name keeps the samples gathered so far.
  if (node == m_pNode && name == m_strPropertyName) return true;
  m_pNode = node;
  m_strPropertyName = name;
  // The table of the earlier binding goes before the new one is made.
  DeleteTable();
  // The order matters: EnableLogging makes the table that the limits are then read from. A null
  // node fails in EnableLogging, which leaves a cleared chart without a table.
  if (!Clear() || !EnableLogging() || !UpdateMaxValuesFromDatabase()) return false;
  if (m_bVisible) return RedrawFromDatabase();
  SetVisible(true);
  return RedrawFromDatabase();
}

bool cl_PropertyGraph::EnableLogging() {
  if (!m_bInitialized || !m_pNode) return false;
  if (m_pTable) return true;
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database) return false;
  m_strTableName = m_pNode->GetName(false);
  m_pTable = database->CreateTable(m_strTableName.GetBuffer(), 1, 0);
  if (!m_pTable) return false;
  std::vector<std::pair<kernel::cl_Property*, float>> properties;
  PlottedProperties(properties);
  for (std::size_t i = 0; i < properties.size(); ++i)
    m_pTable->AddColumn(properties[i].first->GetName(), services::EN_COLUMN_FLOAT,
                        static_cast<int>(i), 0);
  if (properties.empty()) return false;
  // One record for each texture column, so that m_iCurrentColumn can serve as record ID and as x
  // position.
  for (int r = 0; r < m_iWidth; ++r) m_pTable->AddRecord();
  m_bLogging = true;
  return true;
}

// Rebuilds the limits from the stored samples, each widened by m_fScaleFactor, and remembers which
// record set them. Since the limits start around zero, zero stays on the scale even when all
// samples are positive.
bool cl_PropertyGraph::UpdateMaxValuesFromDatabase() {
  if (!m_bInitialized || !m_pTable) return false;
  ResetScale();
  int const columns = m_pTable->GetRecordDesc().GetNumberOfEntries();
  int const last = m_pTable->GetMaxRecordID();
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r <= last; ++r) {
      services::cl_Record* record = m_pTable->GetRecord(r);
      if (!record) continue;
      float const s = record->GetFloat(c, 0.0f) * m_fScaleFactor;
      if (s > m_fMaxValue) {
        m_fMaxValue = s;
        m_iMaxValueColumn = r;
      } else if (s < m_fMinValue) {
        m_fMinValue = s;
        m_iMinValueColumn = r;
      }
    }
  }
  return true;
}

// True means that limits and picture were rebuilt from the table and the caller has to start its
// column again. The new sample must already be in the table, or the new limits would not include
// it.
bool cl_PropertyGraph::CheckScaling(float value, int column) {
  float const s = value * m_fScaleFactor;
  if (s > m_fMaxValue || s < m_fMinValue) {
    UpdateMaxValuesFromDatabase();
    RedrawFromDatabase();
    return true;
  }
  // A sample that equals the limit takes it over, so the scale does not expire when the older
  // column is overwritten.
  if (s == m_fMaxValue)
    m_iMaxValueColumn = column;
  else if (s == m_fMinValue)
    m_iMinValueColumn = column;
  return false;
}

bool cl_PropertyGraph::RedrawFromDatabase() {
  if (!m_bInitialized || !m_pTable) return false;
  Clear();
  int const columns = m_pTable->GetRecordDesc().GetNumberOfEntries();
  int const last = m_pTable->GetMaxRecordID();
  for (int r = 0; r <= last; ++r) {
    services::cl_Record* record = m_pTable->GetRecord(r);
    // The table is a ring, so the first record continues from the last one.
    services::cl_Record* before = m_pTable->GetRecord(r == 0 ? last : r - 1);
    if (!record || !before) continue;
    for (int c = 0; c < columns; ++c) {
      int c0 = 0, c1 = 0, c2 = 0;
      ColorOf(c, c0, c1, c2);
      m_GraphCanvas.DrawSegment(record->GetFloat(c, 0.0f), before->GetFloat(c, 0.0f), r, c0, c1, c2,
                                255);
    }
  }
  return true;
}

// Takes one sample of each plotted property for m_iCurrentColumn, logs it, draws it if the chart
// is visible, and moves on by one column.
bool cl_PropertyGraph::Update() {
  if (!m_bInitialized || !m_pNode || !m_pTable) return false;
  // Scrolling moves the texture, not the pixels.
  float corners[8];
  std::memcpy(corners, m_GraphCanvas.m_Corners, sizeof corners);
  // The even entries are the horizontal coordinates; moving them by one column per update shifts
  // the whole picture without redrawing it.
  for (int i = 0; i < 8; i += 2) corners[i] += m_fScrollStep;
  m_GraphCanvas.SetCorners(corners);

  if (m_bVisible) {
    // The column still shows the sample from m_iWidth updates ago and is wiped before it is used
    // again.
    for (int y = 0; y < m_iHeight; ++y)
      m_GraphCanvas.SetPixel(m_iCurrentColumn, y, m_GraphCanvas.m_Background[0],
                             m_GraphCanvas.m_Background[1], m_GraphCanvas.m_Background[2],
                             m_GraphCanvas.m_Background[3]);
  }
  // The sample that set the limit is about to be overwritten. Dropping the limit to nearly zero
  // makes the next sample beyond it trigger CheckScaling, which finds the true extreme among the
  // remaining records, so the scale can shrink again.
  if (m_iCurrentColumn == m_iMaxValueColumn) {
    m_fMaxValue = kScaleTop;
    m_iMaxValueColumn = -1;
  }
  if (m_iCurrentColumn == m_iMinValueColumn) {
    m_fMinValue = -kScaleTop;
    m_iMinValueColumn = -1;
  }

  kernel::cl_String const head = kernel::cl_String(m_pNode->GetName(false)) + "\n";
  kernel::cl_String legend = head;
  std::vector<std::pair<kernel::cl_Property*, float>> properties;
  PlottedProperties(properties);
  int const columns = m_pTable->GetRecordDesc().GetNumberOfEntries();
  services::cl_Record* record = m_pTable->GetRecord(m_iCurrentColumn);
  services::cl_Record* before =
      m_pTable->GetRecord(m_iCurrentColumn == 0 ? m_iWidth - 1 : m_iCurrentColumn - 1);
  // Each rescale takes the new sample into the scale, so the walk restarts at most once a property.
  int restarts = static_cast<int>(properties.size());
  for (std::size_t i = 0; i < properties.size(); ++i) {
    int const index = static_cast<int>(i);
    float const value = properties[i].second;
    // A property that gives a float only since logging began has no column of its own.
    if (index >= columns) break;
    // Written before CheckScaling, which rebuilds the limits from the table.
    if (m_bLogging && record) m_pTable->SetRecordEntry(record, index, services::cl_Entry(value));
    // A hidden chart only gathers data; SetVisible draws the stored samples when it is shown
    // again.
    if (!m_bVisible) continue;
    // The counter goes down only when a rescale took place. Once it is used up, the sample is
    // drawn without another restart, which keeps the loop finite.
    if (CheckScaling(value, m_iCurrentColumn) && restarts-- > 0) {
      // The chart was redrawn from the table; the walk starts again.
      legend = head;
      // The loop's increment wraps this back to 0.
      i = static_cast<std::size_t>(-1);
      continue;
    }
    int c0 = 0, c1 = 0, c2 = 0;
    ColorOf(index, c0, c1, c2);
    float const previous = before ? before->GetFloat(index, 0.0f) : 0.0f;
    m_GraphCanvas.DrawSegment(value, previous, m_iCurrentColumn, c0, c1, c2, 255);
    char line[128];
    std::snprintf(line, sizeof line, "%15s : %9.2f\n", properties[i].first->GetName(),
                  static_cast<double>(value));
    legend += line;
  }
  if (m_bVisible && m_spLegend) m_spLegend->SetText(legend.GetBuffer());
  // The pixels written above are committed together, once per update.
  m_GraphCanvas.Release();
  m_GridCanvas.Release();
  m_iCurrentColumn = (m_iCurrentColumn + 1) % m_iWidth;
  return true;
}

void cl_PropertyGraph::SetVisible(bool show) {
  if (show == m_bVisible) return;
  m_GridCanvas.SetVisible(show);
  m_GraphCanvas.SetVisible(show);
  m_bVisible = show;
  if (m_spLegend) m_spLegend->SetVisible(show);
  for (auto& marker : m_ppScaleMarkers)
    if (marker) marker->SetVisible(show);
  // Updates made while hidden left no pixels behind, so the picture is rebuilt from the table and
  // committed right away.
  if (show) {
    RedrawFromDatabase();
    m_GraphCanvas.Release();
    m_GridCanvas.Release();
  }
}

// ---- manager

cl_PropertyGraphManager::~cl_PropertyGraphManager() {
  if (m_bInitialized) Exit();
  m_listGraphs.clear();
}

// Creates the layer that st_GraphCanvas::Create later asks for. A missing camera is accepted, and
// the layer is then attached to none.
bool cl_PropertyGraphManager::Init(i_Game* game) {
  if (m_bInitialized) return false;
  cl_GameModule::Init(game);
  auto* renderer = ::yarvo::DynamicCast<drawcore::i_Renderer3D>(
      kernel::cl_Core::GetInstance()->FindNode("\\Renderer"));
  if (!renderer) return false;
  m_sp2DLayer = renderer->CreateLayer2D();
  if (!m_sp2DLayer) return false;
  m_spCamera = ::yarvo::DynamicCast<drawcore::i_Camera3D>(
      kernel::cl_Core::GetInstance()->FindNode(kCameraPath));
  if (m_spCamera) m_spCamera->AddLayer2D(m_sp2DLayer);
  m_fTimeAccum = 0.0f;
  m_bInitialized = true;
  return true;
}

bool cl_PropertyGraphManager::Exit() {
  if (!m_bInitialized) return false;
  if (m_spCamera && m_sp2DLayer) m_spCamera->RemoveLayer2D(m_sp2DLayer);
  m_sp2DLayer = nullptr;
  m_bInitialized = false;
  return true;
}

EventReturnType cl_PropertyGraphManager::PhysicsFrame(float, float length) {
  m_fTimeAccum += length;
  // Time is gathered until it exceeds the interval and then starts from 0 with the excess dropped,
  // so a frame several intervals long still moves the charts by one column.
  if (!(m_fTimeAccum > kUpdateInterval)) return EVENT_NOT_HANDLED;
  m_fTimeAccum = 0.0f;
  for (auto& chart : m_listGraphs)
    if (chart) chart->Update();
  return EVENT_NOT_HANDLED;
}

bool cl_PropertyGraphManager::RegisterPropertyGraph(cl_SmartPointer<cl_PropertyGraph> chart) {
  if (!chart) return false;
  // A chart listed twice would be updated twice per interval and scroll at double speed.
  for (auto const& held : m_listGraphs)
    if (held == chart) return false;
  m_listGraphs.push_back(chart);
  return true;
}

bool cl_PropertyGraphManager::FreePropertyGraph(cl_SmartPointer<cl_PropertyGraph> chart) {
  auto it = std::find(m_listGraphs.begin(), m_listGraphs.end(), chart);
  if (it != m_listGraphs.end()) m_listGraphs.erase(it);
  // True also when the chart was not in the list.
  return true;
}

}  // namespace yarvo::playcore
