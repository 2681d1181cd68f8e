// 10,000 texture look-ups by name through the texture manager (a new counted handle per look-up,
// as the GUI asks), beside the anchor a user would write: a plain std::map keyed by the name
// with a case-blind ordering, copying the found rectangle out. Names are asked in other cases
// than the set file spells them. The counter "vs_map" is our time over the anchor's (median of
// interleaved rounds).
#include <benchmark/benchmark.h>

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "kernel/Ascii.h"
#include "playcore/TextureManager.h"
#include "services/FileSystem.h"

using yarvo::cl_SmartPointer;
using yarvo::playcore::cl_TextureManager;
using yarvo::playcore::cl_WinTexture;
namespace fs = std::filesystem;

namespace {

constexpr int kPictures = 500;
constexpr int kTextureLookupLookUps = 10000;

std::string PictureName(int i) { return "Hud/Pictures/Picture" + std::to_string(i) + ".tga"; }

// The spelling the look-ups use: every name in upper case.
std::vector<std::string> const& AskedNames() {
  static std::vector<std::string> const names = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kTextureLookupLookUps; ++i)
      out.push_back(yarvo::kernel::UpperAscii(PictureName((i * 7919) % kPictures)));
    return out;
  }();
  return names;
}

struct st_AnchorLess {
  bool operator()(std::string const& a, std::string const& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};
struct st_Rect {
  int m_Set, m_X, m_Y, m_Width, m_Height;
};

// A set file of kPictures pictures on four sheets, read by the manager from a scratch data root.
class cl_TextureLookupFixture {
 public:
  cl_TextureLookupFixture() {
    m_Root = fs::temp_directory_path() / ("orvelii-texbench-" + std::to_string(getpid()));
    fs::create_directories(m_Root / "textures/hud");
    std::vector<cl_TextureManager::st_SetFileSet> sets;
    for (int i = 0; i < 4; ++i)
      sets.push_back({"Sheet" + std::to_string(i), "Sheet.png", 1024, 1024});
    std::vector<cl_TextureManager::st_SetFileEntry> entries;
    for (int i = 0; i < kPictures; ++i) {
      cl_TextureManager::st_TextureEntry entry;
      entry.m_SetIndex = i % 4;
      entry.m_X = (i % 32) * 32;
      entry.m_Y = (i / 32) * 32 % 1024;
      entry.m_Width = entry.m_Height = 32;
      entries.push_back({PictureName(i), entry});
      m_Anchor[PictureName(i)] = {entry.m_SetIndex, entry.m_X, entry.m_Y, 32, 32};
    }
    std::vector<unsigned char> const bytes = cl_TextureManager::WriteSetFile(sets, entries);
    std::ofstream(m_Root / "textures/hud/Sets.dat", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    yarvo::services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(),
                                                        m_Root.c_str());
    m_pManager = cl_TextureManager::GetInstance();
    m_bReady = m_pManager->Init(true);
  }
  ~cl_TextureLookupFixture() {
    cl_TextureManager::ReleaseInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Root);
  }

  void LookUpOurs() {
    for (std::string const& name : AskedNames()) {
      cl_SmartPointer<cl_WinTexture> texture = m_pManager->GetTexture(name.c_str());
      benchmark::DoNotOptimize(texture->GetCoordinates().GetX());
      m_pManager->RemoveTexture(*texture);
    }
  }
  void LookUpAnchor() {
    for (std::string const& name : AskedNames()) {
      auto found = m_Anchor.find(name);
      st_Rect rect = found->second;
      benchmark::DoNotOptimize(rect);
    }
  }

  bool m_bReady = false;

 private:
  fs::path m_Root;
  cl_TextureManager* m_pManager = nullptr;
  std::map<std::string, st_Rect, st_AnchorLess> m_Anchor;
};

void BM_TextureLookUp_10000(benchmark::State& state) {
  cl_TextureLookupFixture fixture;
  if (!fixture.m_bReady) {
    state.SkipWithError("the set file was not read");
    return;
  }
  for (auto _ : state) fixture.LookUpOurs();
  state.SetItemsProcessed(state.iterations() * kTextureLookupLookUps);
  state.counters["vs_map"] = yarvo::bench::MedianRatio(
      [&] { return yarvo::bench::SecondsFor([&] { fixture.LookUpOurs(); }, 20); },
      [&] { return yarvo::bench::SecondsFor([&] { fixture.LookUpAnchor(); }, 20); });
}
BENCHMARK(BM_TextureLookUp_10000);

void BM_TextureLookUpAnchor_CaseBlindMap_10000(benchmark::State& state) {
  cl_TextureLookupFixture fixture;
  for (auto _ : state) fixture.LookUpAnchor();
  state.SetItemsProcessed(state.iterations() * kTextureLookupLookUps);
}
BENCHMARK(BM_TextureLookUpAnchor_CaseBlindMap_10000);

}  // namespace
