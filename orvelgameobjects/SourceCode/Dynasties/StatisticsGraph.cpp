// The statistics graph: two layers of the renderer's textures (the grid with axis, scale marks and
// labels beneath, the dynasties' curves above) and the manager that owns their screen layer. The
// curve layer scrolls by shifting its texture coordinates one column per incremental sample.
#include <algorithm>
#include <cstdio>

#include "drawcore/Camera3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Object2D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/ScreenText.h"
#include "drawcore/Texture.h"
#include "kernel/Core.h"
#include "orvelgameobjects/StatisticsCtrl.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_StatisticsGraph, cl_RootRef, 0)
YARVO_IMPLEMENT_CLASS(cl_StatisticsGraphManager, kernel::cl_CoreNode, 0)

namespace {

constexpr char const* kRendererPath = "\\Renderer";
constexpr char const* kCameraPath = "\\Renderer\\MainCam";
constexpr int kTextureFormatRgba = 2;
constexpr float kCurveDepth = 20.0f;
constexpr float kGridDepth = 5.0f;
constexpr std::array<unsigned char, 4> kCurveBackground = {0, 0, 0, 0};
constexpr std::array<unsigned char, 4> kGridBackground = {0, 0, 0, 100};
// u, v of the four corners in the screen texture's corner order.
constexpr float kInitialCorners[8] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
// Lines of dynasty numbers above this are grey in the incremental drawing.
constexpr int kColouredNumbers = 12;
constexpr int kGrey = 128;
constexpr int kLabelOffsetX = 65;

// A power of two has a single set bit, which value - 1 clears: 64 & 63 is 0, while 96 & 95 leaves
// 64. Zero would pass the bit test, so it is excluded by the comparison.
bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

kernel::cl_CoreNode* StatisticsGraphNode(char const* path) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? core->FindNode(path) : nullptr;
}

// The range is tested before the shift, because shifting by a negative or too large count is
// undefined. With the mask 5 (bits 0 and 2), number 2 is shown and number 1 is not.
bool IsShown(uint32_t dynasties, int number) {
  return number >= 0 && number < cl_StatisticsCtrl::kMaxDynastyNumbers &&
         (dynasties & (1u << number)) != 0;
}

// The value of the dynasty number in a sample; 0 when the sample does not hold it.
float ValueOf(t_StatisticsSample const& sample, int number, int value) {
  // If a number occurs twice in a sample, its first entry wins.
  for (st_StatisticsData const& entry : sample)
    if (entry.m_iNumber == number) return entry.GetValue(value);
  return 0.0f;
}

int Channel(float colour) { return static_cast<int>(colour * 255.0f); }

}  // namespace

// ---- layer

bool st_StatisticsLayer::Create(cl_StatisticsGraph& graph, cl_StatisticsGraphManager& manager,
                                float depth, std::array<unsigned char, 4> background) {
  // Everything that can fail is obtained before a member is written, so a failed Create leaves the
  // layer as it was.
  drawcore::i_Layer2D* container = manager.GetContainer();
  auto* renderer = yarvo::DynamicCast<drawcore::i_Renderer3D>(StatisticsGraphNode(kRendererPath));
  if (!container || !renderer) return false;
  cl_SmartPointer<drawcore::i_ScreenTexture> screen = container->CreateScreenTexture();
  if (!screen) return false;
  cl_SmartPointer<drawcore::i_Texture> texture =
      renderer->CreateTexture(graph.GetWidth(), graph.GetHeight(), kTextureFormatRgba, nullptr, 0);
  if (!texture) return false;
  m_pGraph = &graph;
  m_pManager = &manager;
  m_spTexture = texture;
  m_spScreenTexture = screen;
  m_Background = background;
  screen->SetDepth(depth);
  screen->SetTexture(texture);
  SetTextureCorners(kInitialCorners);
  container->AddObject(screen);
  m_pPixels = nullptr;
  m_bLocked = false;
  // Set last; Release, Fill, Show and SetPixel do nothing until it is true. SetTextureCorners
  // tests the screen texture instead, which is why it already works above.
  m_bInitialized = true;
  return true;
}

// Order matters: Unlock and Show still need the texture, the screen texture and the flag, so these
// are dropped only after the element has left the container. A second call returns at once.
void st_StatisticsLayer::Release() {
  if (!m_bInitialized) return;
  Unlock();
  Show(false);
  if (m_pManager && m_pManager->GetContainer())
    m_pManager->GetContainer()->RemoveObject(m_spScreenTexture);
  m_spScreenTexture = nullptr;
  m_spTexture = nullptr;
  m_bInitialized = false;
}

// Ends the pixel access that SetPixel opened and commits the texture. The pixel pointer is void
// afterwards; the next SetPixel fetches a new one.
void st_StatisticsLayer::Unlock() {
  if (!m_bLocked) return;
  m_spTexture->Unlock(1);
  m_spTexture->Commit();
  m_bLocked = false;
  m_pPixels = nullptr;
}

bool st_StatisticsLayer::Fill() {
  if (!m_bInitialized) return false;
  Unlock();
  m_spTexture->FillColor(m_Background[0], m_Background[1], m_Background[2], m_Background[3]);
  return true;
}

// The element's alpha says shown (1) or hidden (0); the pixels carry the background's own alpha.
bool st_StatisticsLayer::Show(bool show) {
  if (!m_bInitialized) return false;
  Unlock();
  float const colour[4] = {1.0f, 1.0f, 1.0f, show ? 1.0f : 0.0f};
  m_spScreenTexture->SetColor(colour);
  m_spScreenTexture->Update();
  return true;
}

// Writes one texel, fetching the pixel pointer on the first write and keeping it until Unlock, so
// a run of pixels shares one lock. Whoever draws must call Unlock at the end, or the pixels stay
// uncommitted. Coordinates outside the texture are refused, so callers need not clip.
bool st_StatisticsLayer::SetPixel(int x, int y, int red, int green, int blue, int alpha) {
  if (!m_bInitialized || x < 0 || y < 0 || x >= m_pGraph->GetWidth() || y >= m_pGraph->GetHeight())
    return false;
  if (!m_bLocked) {
    m_pPixels = m_spTexture->GetPixels();
    m_bLocked = m_pPixels != nullptr;
    if (!m_bLocked) return false;
  }
  // Rows are taken as tightly packed at four bytes a pixel: at width 256, pixel (3, 2) starts at
  // byte (2 * 256 + 3) * 4 = 2060.
  unsigned char* pixel =
      m_pPixels + (static_cast<size_t>(y) * static_cast<size_t>(m_pGraph->GetWidth()) + x) * 4;
  // A negative channel leaves that byte of the pixel as it is.
  int const channels[4] = {red, green, blue, alpha};
  for (int i = 0; i < 4; ++i)
    if (channels[i] >= 0) pixel[i] = static_cast<unsigned char>(channels[i]);
  return true;
}

// The corners are remembered even without a screen texture; the graph reads them back from here to
// scroll on from the current position.
void st_StatisticsLayer::SetTextureCorners(float const corners[8]) {
  std::copy(corners, corners + 8, m_Corners);
  if (!m_spScreenTexture) return;
  m_spScreenTexture->SetTextureCorners(m_Corners[0], m_Corners[1], m_Corners[2], m_Corners[3],
                                       m_Corners[4], m_Corners[5], m_Corners[6], m_Corners[7]);
  m_spScreenTexture->Update();
}

// ---- graph

cl_StatisticsGraph::cl_StatisticsGraph() = default;

// Exit leaves the layers alone, so they are released here. Release goes by each layer's own flag
// and works although the graph is already marked as closed. The manager's container must still
// exist at this point.
cl_StatisticsGraph::~cl_StatisticsGraph() {
  Exit();
  m_CurveLayer.Release();
  m_GridLayer.Release();
}

bool cl_StatisticsGraph::Init(cl_StatisticsGraphManager* manager, int x, int y, int width,
                              int height, drawcore::i_ScreenTexture*) {
  // Besides a second Init and a missing manager, sizes that are not powers of two are refused.
  // With such a width the scroll step 1 / width is exact in floating point, for example 1 / 256.
  if (m_bInitialized || !manager || !IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return false;
  ResetBounds();
  m_iX = x;
  m_iY = y;
  // The size must be set before the layers are created, since Create asks the graph for it.
  m_iWidth = width;
  m_iHeight = height;
  m_pHistory = nullptr;
  m_pManager = manager;
  m_ScaleLabels.clear();
  // Labels need the main camera; without one (headless) the graph draws without them.
  if (auto* camera = yarvo::DynamicCast<drawcore::i_Camera3D>(StatisticsGraphNode(kCameraPath))) {
    for (int i = 0; i < m_iNumberOfScaleMarkers; ++i) {
      cl_SmartPointer<drawcore::i_ScreenText> label = camera->CreateScreenText(16, 0, 0, 0);
      if (label) label->SetVisible(true);
      // A label that could not be created is stored as null too, so that index i still belongs to
      // scale mark i.
      m_ScaleLabels.push_back(label);
    }
  }
  // If either layer fails, both are released and the graph stays uninitialized, so Init can be
  // tried again.
  if (!m_CurveLayer.Create(*this, *manager, kCurveDepth, kCurveBackground) ||
      !m_GridLayer.Create(*this, *manager, kGridDepth, kGridBackground)) {
    m_CurveLayer.Release();
    m_GridLayer.Release();
    m_ScaleLabels.clear();
    return false;
  }
  // Both layers get the same rectangle, so grid and curves cover each other pixel for pixel.
  for (st_StatisticsLayer* layer : {&m_CurveLayer, &m_GridLayer}) {
    layer->m_spScreenTexture->SetRect(static_cast<float>(x), static_cast<float>(y),
                                      static_cast<float>(width), static_cast<float>(height), 0.0f);
    layer->m_spScreenTexture->Update();
  }
  m_spMainScreenTexture = m_CurveLayer.m_spScreenTexture;
  // Headroom for the scale: the bounds are taken from values times this factor, but curves are
  // drawn with the plain values. A largest value of 100 gives an upper bound of 115, so at height
  // 128 with the lower bound near 0 the curve peaks at row 110 of 127.
  m_fScaleFactor = 1.15f;
  m_iCurrentColumn = 0;
  m_fStep = 1.0f / static_cast<float>(width);
  // Clear returns without drawing unless this is set, so it has to come first.
  m_bInitialized = true;
  Clear();
  ShowElements(false);
  m_bVisible = false;
  return true;
}

// Drops the history and the labels; the layers keep their textures until the destructor.
bool cl_StatisticsGraph::Exit() {
  if (!m_bInitialized) return false;
  m_pHistory = nullptr;
  m_ScaleLabels.clear();
  m_bInitialized = false;
  return true;
}

// The bounds start a hair above and below zero rather than at it, so RowOf never divides by a zero
// span and zero itself always lies on the scale. An index of -1 means that no sample holds the
// bound.
void cl_StatisticsGraph::ResetBounds() {
  m_fMaxValue = 1e-6f;
  m_fMinValue = -1e-6f;
  m_iMaxIndex = -1;
  m_iMinIndex = -1;
}

void cl_StatisticsGraph::ShowElements(bool show) {
  m_CurveLayer.Show(show);
  m_GridLayer.Show(show);
  for (auto& label : m_ScaleLabels)
    if (label) label->SetVisible(show);
}

drawcore::i_Texture* cl_StatisticsGraph::GetTexture(bool grid) {
  return grid ? m_GridLayer.m_spTexture.Get() : m_CurveLayer.m_spTexture.Get();
}

drawcore::i_ScreenTexture* cl_StatisticsGraph::GetScreenTexture(bool grid) const {
  return grid ? m_GridLayer.m_spScreenTexture.Get() : m_CurveLayer.m_spScreenTexture.Get();
}

void cl_StatisticsGraph::GetTextureCorners(float out[8]) const {
  std::copy(m_CurveLayer.m_Corners, m_CurveLayer.m_Corners + 8, out);
}

// Scrolling concerns the curves alone; the grid keeps the corners it got in Create.
void cl_StatisticsGraph::SetTextureCorners(float const corners[8]) {
  m_CurveLayer.SetTextureCorners(corners);
}

// Null for an index out of range, for a label that could not be created, and for all indices when
// there was no camera. Callers have to test the result.
drawcore::i_ScreenText* cl_StatisticsGraph::GetScaleLabel(int index) const {
  return index >= 0 && index < static_cast<int>(m_ScaleLabels.size())
             ? m_ScaleLabels[static_cast<size_t>(index)].Get()
             : nullptr;
}

// Maps the lower bound to row 0 and the upper bound to row height - 1. Rows count upward from the
// lower bound, so drawing code flips them with height - 1 - row. With bounds -50 and 150 and
// height 128, the value 50 scales to 63.5 and gives row 63.
int cl_StatisticsGraph::RowOf(float value) const {
  float const scaled =
      (value - m_fMinValue) / (m_fMaxValue - m_fMinValue) * static_cast<float>(m_iHeight - 1);
  // Truncated toward zero; anything that lands outside the texture (and not-a-number) has no row.
  if (!(scaled > -1.0f && scaled < static_cast<float>(m_iHeight))) return -1;
  return static_cast<int>(scaled);
}

bool cl_StatisticsGraph::BindToData(t_StatisticsHistory const* history, uint32_t dynasties,
                                    en_DynastyStatisticsValue value) {
  if (!m_bInitialized || !history) return false;
  // The history is held by pointer, not copied, so it must outlive the binding. The selection is
  // stored even when the value is EN_STATISTICS_NONE and the call returns false.
  m_pHistory = history;
  m_uShownDynasties = dynasties;
  m_eShownValue = value;
  if (value == EN_STATISTICS_NONE) return false;
  if (!m_bVisible) {
    ShowElements(true);
    m_bVisible = true;
  }
  // The redraw takes its grid, labels and curves from the bounds, so they are measured first. It
  // also calls DeformEntries on the owner, after which the history is measured once more.
  UpdateMaxValuesFromData();
  RedrawFromData();
  UpdateMaxValuesFromData();
  return true;
}

// Asking a shown graph to show again refreshes it; hiding a hidden one does nothing. On becoming
// visible everything is redrawn, because Update skips hidden graphs and their curves miss the
// samples added meanwhile.
void cl_StatisticsGraph::SetVisible(bool show) {
  if (m_bVisible == show) {
    if (show) {
      UpdateMaxValuesFromData();
      RedrawFromData();
    }
    return;
  }
  ShowElements(show);
  m_bVisible = show;
  if (show) {
    UpdateMaxValuesFromData();
    RedrawFromData();
  }
}

// Measures the whole history, counting only the shown dynasties, so the scale fits what is drawn.
// Without a history the bounds stay at their tiny starting values and the call still succeeds.
bool cl_StatisticsGraph::UpdateMaxValuesFromData() {
  if (!m_bInitialized || m_eShownValue == EN_STATISTICS_NONE) return false;
  ResetBounds();
  if (!m_pHistory) return true;
  int j = 0;
  for (t_StatisticsSample const& sample : *m_pHistory) {
    for (st_StatisticsData const& entry : sample) {
      if (!IsShown(m_uShownDynasties, entry.m_iNumber)) continue;
      float const v = entry.GetValue(m_eShownValue) * m_fScaleFactor;
      // The upper bound is above zero and the lower one below it, so no value can pass both and
      // the else is enough. Of equal extremes the first sample keeps the index.
      if (v > m_fMaxValue) {
        m_fMaxValue = v;
        m_iMaxIndex = j;
      } else if (v < m_fMinValue) {
        m_fMinValue = v;
        m_iMinIndex = j;
      }
    }
    ++j;
  }
  return true;
}

// Empties both layers and draws the grid anew from the current bounds: the axis in column 0, scale
// marks with labels, the zero line and its ticks. The bounds must therefore be up to date before
// the call.
bool cl_StatisticsGraph::Clear() {
  if (!m_bInitialized) return false;
  m_CurveLayer.Fill();
  m_GridLayer.Fill();
  int const top = m_iHeight - 1;
  for (int y = 0; y < m_iHeight; ++y) m_GridLayer.SetPixel(0, y, 255, 255, 255, 255);
  float const span = m_fMaxValue - m_fMinValue;
  float const step = span * 0.1f;
  // Lifts the label relative to its mark by a quarter of a tenth of the width: 256 gives 25 *
  // 0.25, cut to 6 pixels.
  int const labelRise = static_cast<int>(static_cast<float>(m_iWidth / 10) * 0.25f);
  for (int i = 0; i < m_iNumberOfScaleMarkers; ++i) {
    int const row = RowOf(m_fMaxValue - static_cast<float>(i) * step);
    if (row >= 0) {
      m_GridLayer.SetPixel(0, top - row, 255, 255, 255, 255);
      m_GridLayer.SetPixel(1, top - row, 255, 255, 255, 255);
    }
    if (drawcore::i_ScreenText* label = GetScaleLabel(i)) {
      char text[64];
      std::snprintf(text, sizeof text, "%9.0f", static_cast<double>(static_cast<float>(i) * step));
      label->SetText(text);
      // Unlike the pixels above, the row is not flipped, which reverses the order of the labels if
      // screen y runs as the texture's does. Label i then stands i steps above the lower bound,
      // and its text is that distance: with bounds near 0 and 1000, label 0 reads 0 at the bottom
      // and label 3 reads 300.
      label->SetPosition(m_iX - kLabelOffsetX, m_iY + row - labelRise);
    }
  }
  int const zero = RowOf(0.0f);
  // Offsets of about one and two rows on either side of zero. The order counts: short ticks use
  // the first two entries, long ones all four.
  int const ticks[4] = {RowOf(span / static_cast<float>(m_iHeight)),
                        RowOf(-span / static_cast<float>(m_iHeight)),
                        RowOf(2.0f * span / static_cast<float>(m_iHeight)),
                        RowOf(-2.0f * span / static_cast<float>(m_iHeight))};
  int k = 1;
  for (int x = m_iWidth - 1; x >= 1; --x, ++k) {
    if (zero >= 0) m_GridLayer.SetPixel(x, top - zero, 255, 255, 255, 128);
    // k counts columns from the right edge, starting at 1. Columns 1, 51 and 101 get long ticks,
    // and 11, 21, 31 and 41 short ones.
    int const marks = k % 50 == 1 ? 4 : (k % 10 == 1 ? 2 : 0);
    for (int m = 0; m < marks; ++m)
      if (ticks[m] >= 0) m_GridLayer.SetPixel(x, top - ticks[m], 255, 255, 255, 255);
  }
  m_GridLayer.Unlock();
  return true;
}

// Fills one column between the rows of the previous and the current value, so a steep change
// leaves no gap in the curve: rows 40 and 43 colour four pixels. If either end is off the scale,
// nothing is drawn.
void cl_StatisticsGraph::DrawSegment(int column, float from, float to, int red, int green,
                                     int blue) {
  int const a = RowOf(from);
  int const b = RowOf(to);
  if (a < 0 || b < 0) return;
  for (int r = std::min(a, b); r <= std::max(a, b); ++r)
    m_CurveLayer.SetPixel(column, m_iHeight - 1 - r, red, green, blue, 255);
}

bool cl_StatisticsGraph::RedrawFromData() {
  // A mask with all bits set is treated as no selection, here and in Update.
  if (!m_bInitialized || m_uShownDynasties == 0xFFFFFFFFu || m_eShownValue == EN_STATISTICS_NONE)
    return false;
  // Must run before the history's size is read and its samples are drawn.
  if (m_pManager && m_pManager->GetOwner())
    m_pManager->GetOwner()->DeformEntries(cl_StatisticsCtrl::kCompactedSamples, false, false);
  Clear();
  // Earlier updates may have shifted the corners; a full redraw starts from the unshifted picture.
  m_CurveLayer.SetTextureCorners(kInitialCorners);
  m_iCurrentColumn = 0;
  if (!m_pHistory) return true;
  int const n = static_cast<int>(m_pHistory->size());
  int const w = m_iWidth;
  int column = 1;
  // Only the newest samples fit, one per column: with 300 samples and width 256 drawing starts at
  // sample 44.
  for (int j = std::max(0, n - w); j < n; ++j) {
    t_StatisticsSample const& sample = (*m_pHistory)[static_cast<size_t>(j)];
    // The first drawn sample is joined to itself, which gives a single dot instead of a line from
    // a sample outside the picture.
    t_StatisticsSample const& before =
        j == std::max(0, n - w) ? sample : (*m_pHistory)[static_cast<size_t>(j - 1)];
    for (st_StatisticsData const& entry : sample) {
      if (!IsShown(m_uShownDynasties, entry.m_iNumber)) continue;
      auto const& colour = cl_StatisticsCtrl::m_arrColors[static_cast<size_t>(entry.m_iNumber)];
      DrawSegment(column, ValueOf(before, entry.m_iNumber, m_eShownValue),
                  entry.GetValue(m_eShownValue), Channel(colour[0]), Channel(colour[1]),
                  Channel(colour[2]));
    }
    // Drawing began at column 1, so when the samples fill the width the last one lands in column
    // 0.
    if (++column == w) column = 0;
  }
  // A short history moves the window by one column per sample: 64 samples at width 256 add 0.25 to
  // each u, and the next update writes column 64.
  if (n < w) {
    float corners[8];
    std::copy(kInitialCorners, kInitialCorners + 8, corners);
    for (int c = 0; c < 8; c += 2)
      corners[c] += static_cast<float>(n) * (1.0f / static_cast<float>(w));
    m_CurveLayer.SetTextureCorners(corners);
    m_iCurrentColumn = n;
  }
  m_CurveLayer.Unlock();
  return true;
}

// Compares with the same headroom factor that the bounds contain. With the bound at 115, a value
// of 101 becomes about 116.2 and forces a new measurement and a full redraw; true tells Update
// that its pass has to start again.
bool cl_StatisticsGraph::CheckScaling(float value, int column) {
  float const v = value * m_fScaleFactor;
  if (v > m_fMaxValue || v < m_fMinValue) {
    UpdateMaxValuesFromData();
    RedrawFromData();
    return true;
  }
  // A value that equals a bound becomes its new holder, so Update does not discard the bound when
  // an older column is overwritten.
  if (v == m_fMaxValue) m_iMaxIndex = column;
  if (v == m_fMinValue) m_iMinIndex = column;
  return false;
}

bool cl_StatisticsGraph::Update() {
  if (!m_bInitialized || m_uShownDynasties == 0xFFFFFFFFu || !m_pHistory || !m_bVisible ||
      m_pHistory->size() <= 2)
    return false;
  float corners[8];
  std::copy(m_CurveLayer.m_Corners, m_CurveLayer.m_Corners + 8, corners);
  // The texture's columns form a ring, so u may grow past 1 while the picture moves on by one
  // column.
  for (int c = 0; c < 8; c += 2) corners[c] += m_fStep;
  m_CurveLayer.SetTextureCorners(corners);
  // The column about to be written can still show an old sample from the last round and has to be
  // wiped first.
  for (int y = 0; y < m_iHeight; ++y)
    m_CurveLayer.SetPixel(m_iCurrentColumn, y, kCurveBackground[0], kCurveBackground[1],
                          kCurveBackground[2], kCurveBackground[3]);
  // The wiped column held the maximum, so the bound falls back to its starting value. The next
  // larger value then fails CheckScaling, which measures the whole history again. The minimum
  // works the same way.
  if (m_iCurrentColumn == m_iMaxIndex) {
    m_fMaxValue = 1e-6f;
    m_iMaxIndex = -1;
  }
  if (m_iCurrentColumn == m_iMinIndex) {
    m_fMinValue = -1e-6f;
    m_iMinIndex = -1;
  }
  t_StatisticsSample const& newest = m_pHistory->back();
  t_StatisticsSample const& before = (*m_pHistory)[m_pHistory->size() - 2];
  // A rescale redraws everything and the pass starts again; the bounds then hold every value,
  // so a second rescale in one pass cannot come from the same entry.
  size_t restarts = 0;
  for (size_t i = 0; i < newest.size(); ++i) {
    st_StatisticsData const& entry = newest[i];
    if (!IsShown(m_uShownDynasties, entry.m_iNumber)) continue;
    float const value = entry.GetValue(m_eShownValue);
    if (CheckScaling(value, m_iCurrentColumn)) {
      // Guards against an endless loop should rescaling never bring the values inside the bounds.
      if (++restarts > newest.size()) break;
      // The unsigned wrap is intended: the loop's increment turns it into 0, the first entry.
      i = static_cast<size_t>(-1);
      continue;
    }
    int red = kGrey, green = kGrey, blue = kGrey;
    if (entry.m_iNumber <= kColouredNumbers) {
      auto const& colour = cl_StatisticsCtrl::m_arrColors[static_cast<size_t>(entry.m_iNumber)];
      red = Channel(colour[0]);
      green = Channel(colour[1]);
      blue = Channel(colour[2]);
    }
    DrawSegment(m_iCurrentColumn, ValueOf(before, entry.m_iNumber, m_eShownValue), value, red,
                green, blue);
  }
  m_CurveLayer.Unlock();
  m_GridLayer.Unlock();
  if (++m_iCurrentColumn > m_iWidth - 1) m_iCurrentColumn = 0;
  return true;
}

// ---- manager

cl_StatisticsGraphManager::cl_StatisticsGraphManager() = default;

cl_StatisticsGraphManager::~cl_StatisticsGraphManager() { Exit(); }

// Has to succeed before a graph's Init, whose layers need the container created here. The camera
// is optional: without it the container exists but is not attached to a view.
bool cl_StatisticsGraphManager::Init(cl_StatisticsCtrl* owner) {
  if (m_bInitialized || !owner) return false;
  m_pOwner = owner;
  auto* renderer = yarvo::DynamicCast<drawcore::i_Renderer3D>(StatisticsGraphNode(kRendererPath));
  if (!renderer) return false;
  m_spContainer = renderer->CreateLayer2D();
  if (!m_spContainer) return false;
  m_spCamera = yarvo::DynamicCast<drawcore::i_Camera3D>(StatisticsGraphNode(kCameraPath));
  if (m_spCamera) m_spCamera->AddLayer2D(m_spContainer);
  m_fTime = 0.0f;
  m_bInitialized = true;
  return true;
}

bool cl_StatisticsGraphManager::Exit() {
  if (!m_bInitialized) return false;
  // The graphs give their elements back to the container before it goes.
  m_Graphs.clear();
  if (m_spCamera) m_spCamera->RemoveLayer2D(m_spContainer);
  m_spCamera = nullptr;
  m_spContainer = nullptr;
  m_bInitialized = false;
  return true;
}

bool cl_StatisticsGraphManager::Update(float, float elapsed) {
  m_fTime += elapsed;
  if (m_fTime <= kUpdateInterval) return true;
  // The time is set to zero rather than reduced by the interval, so a long frame yields one update
  // and not several to catch up.
  m_fTime = 0.0f;
  for (auto& graph : m_Graphs) graph->Update();
  return true;
}

// A graph held twice would be updated twice per interval and scroll two columns for one sample.
bool cl_StatisticsGraphManager::AddGraph(cl_StatisticsGraph* graph) {
  if (!graph) return false;
  for (auto const& held : m_Graphs)
    if (held == graph) return false;
  m_Graphs.emplace_back(graph);
  return true;
}

bool cl_StatisticsGraphManager::RemoveGraph(cl_StatisticsGraph* graph) {
  auto const at = std::find_if(m_Graphs.begin(), m_Graphs.end(),
                               [&](auto const& held) { return held == graph; });
  if (!graph || at == m_Graphs.end()) return false;
  m_Graphs.erase(at);
  return true;
}

}  // namespace yarvo::orvelgameobjects
