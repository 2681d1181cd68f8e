// The texture-set file comes from the data folder: any bytes must be read whole or refused
// whole, without allocating what they cannot hold, and what was read must write back to a file
// that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "playcore/TextureManager.h"

using yarvo::playcore::cl_TextureManager;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  std::vector<cl_TextureManager::st_TextureSet> sets;
  cl_TextureManager::TextureMap entries;
  std::string error;
  if (!cl_TextureManager::ParseSetFile(data, size, sets, entries, error)) {
    if (!sets.empty() || !entries.empty() || error.empty()) std::abort();
    return 0;
  }
  std::vector<cl_TextureManager::st_SetFileSet> setRecords;
  for (auto const& set : sets) {
    // Read sets carry "hud/" in front of the stored name.
    std::string file(set.m_File.GetBuffer());
    if (file.compare(0, 4, "hud/") != 0) std::abort();
    setRecords.push_back({set.m_Name.GetBuffer(), file.substr(4), set.m_Width, set.m_Height});
  }
  std::vector<cl_TextureManager::st_SetFileEntry> entryRecords;
  for (auto const& [name, entry] : entries) entryRecords.push_back({name, entry});
  std::vector<unsigned char> const again =
      cl_TextureManager::WriteSetFile(setRecords, entryRecords);
  std::vector<cl_TextureManager::st_TextureSet> setsAgain;
  cl_TextureManager::TextureMap entriesAgain;
  if (!cl_TextureManager::ParseSetFile(again.data(), again.size(), setsAgain, entriesAgain,
                                       error) ||
      setsAgain.size() != sets.size() || entriesAgain.size() != entries.size()) {
    std::abort();
  }
  return 0;
}
