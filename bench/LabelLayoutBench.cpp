// A label's relayout: a wrapped text of 2,000 characters laid out again after one character
// changed (records, line feed, alignment, colours, quads), beside the anchor of its colour pass
// alone (a new font colour: the same records coloured and handed to the quads again). The ratio
// ("vs_colour_pass", ours over the anchor, median of interleaved rounds) shows what the layout
// adds to a frame that only repaints the text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "HeadlessGui.h"
#include "playcore/TextureManager.h"
#include "playcore/WinFontManager.h"
#include "playcore/WinLabel.h"
#include "playcore/WindowManager.h"
#include "services/FileSystem.h"

using yarvo::cl_SmartPointer;
using namespace yarvo::playcore;

namespace {

constexpr int kLabelLayoutCharacters = 2000;

class cl_LabelFixture {
 public:
  cl_LabelFixture() : m_Gui("labelbench") {
    m_bReady = m_Gui.IsReady() && MakeFont();
    if (!m_bReady) return;
    std::u16string text;
    for (int i = 0; i < kLabelLayoutCharacters; ++i)
      text += (i % 7 == 6) ? u' ' : static_cast<char16_t>(u'a' + i % 26);
    m_Text[0] = text.c_str();
    text[kLabelLayoutCharacters / 2] = u'X';
    m_Text[1] = text.c_str();
    m_spLabel = new cl_WinLabel(10, 10, 600, 700);
    m_bReady = m_spLabel->SetFont(yarvo::kernel::cl_String("bench"));
    m_spLabel->UseLineFeed(true);
    m_spLabel->Show();
    cl_WindowManager::GetInstance()->Register(*m_spLabel, -1, 1);
    m_spLabel->SetText(m_Text[0], false);
    cl_WindowManager::GetInstance()->Draw();
  }
  ~cl_LabelFixture() {
    if (m_spLabel) m_spLabel->Unregister();
    m_spLabel = nullptr;
  }

  void Relayout() {
    ++m_Round;
    m_spLabel->SetText(m_Text[m_Round % 2], false);
    cl_WindowManager::GetInstance()->Draw();
  }
  void ColourPass() {
    ++m_Round;
    m_spLabel->SetFontColor(255, 255, m_Round % 2 ? 200 : 255, 255);
    cl_WindowManager::GetInstance()->Draw();
  }

  bool m_bReady = false;

 private:
  // An 8 × 12 font of 256 glyphs: one white sheet (an uncompressed 32-bit TGA) and its entries.
  static bool MakeFont() {
    namespace fs = std::filesystem;
    fs::path const root = yarvo::services::cl_FileSystem::GetInstance()->GetRootPath();
    fs::create_directories(root / "textures/hud/fonts");
    std::vector<unsigned char> sheet = {0, 0, 2, 0,   0, 0,   0, 0,  0,
                                        0, 0, 0, 128, 0, 192, 0, 32, 0x28};
    sheet.resize(sheet.size() + 128 * 192 * 4, 255);
    std::ofstream(root / "textures/hud/fonts/bench8x12_0-255.tga", std::ios::binary)
        .write(reinterpret_cast<char const*>(sheet.data()),
               static_cast<std::streamsize>(sheet.size()));
    std::vector<cl_TextureManager::st_SetFileEntry> entries;
    for (int i = 0; i < 256; ++i) {
      cl_TextureManager::st_TextureEntry entry;
      entry.m_SetIndex = 0, entry.m_X = (i % 16) * 8, entry.m_Y = (i / 16) * 12;
      entry.m_Width = 8, entry.m_Height = 12;
      entries.push_back({"hud/fonts/bench8x12_0-255.tga" + std::to_string(i), entry});
    }
    std::vector<unsigned char> const bytes = cl_TextureManager::WriteSetFile(
        {{"bench8x12", "fonts/bench8x12_0-255.tga", 128, 192}}, entries);
    std::ofstream(root / "textures/hud/Sets.dat", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!cl_TextureManager::GetInstance()->Init(true)) return false;
    cl_WinFontManager* fonts = cl_WinFontManager::GetInstance();
    fonts->AddFontToFontGroup("bench", "bench8x12", 0, 0);
    fonts->AddFontToFontGroup("bench", "bench8x12", 0, 0);
    return true;
  }

  yarvo::bench::cl_HeadlessGui m_Gui;  // first in, last out
  cl_SmartPointer<cl_WinLabel> m_spLabel;
  yarvo::kernel::cl_UnicodeString m_Text[2];
  int m_Round = 0;
};

void BM_LabelRelayout2000(benchmark::State& state) {
  cl_LabelFixture fixture;
  if (!fixture.m_bReady) {
    state.SkipWithError("no font");
    return;
  }
  for (auto _ : state) fixture.Relayout();
  state.SetItemsProcessed(state.iterations() * kLabelLayoutCharacters);
  state.counters["vs_colour_pass"] = yarvo::bench::MedianRatio(
      [&] { return yarvo::bench::SecondsFor([&] { fixture.Relayout(); }, 20); },
      [&] { return yarvo::bench::SecondsFor([&] { fixture.ColourPass(); }, 20); });
}
BENCHMARK(BM_LabelRelayout2000)->Unit(benchmark::kMicrosecond);

}  // namespace
