// The bytes of a collision-map file holding locators only, as tests and benchmarks write them
// for the models they place: header (12, version 1, count), then per locator a record header
// (12, type 1, payload size) and the payload (name length, name, position, quaternion x y z w).
#pragma once

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/Maths.h"

namespace locatorfile {

struct st_Locator {
  char const* m_Name;
  yarvo::services::cl_Vector3 m_Position;
  // The rotation as the file holds it: a quaternion x, y, z, w.
  float m_Quat[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

inline std::vector<unsigned char> LocatorFile(std::vector<st_Locator> const& locators) {
  std::vector<unsigned char> out;
  auto putInt = [&out](uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  putInt(12);
  putInt(1);
  putInt(static_cast<uint32_t>(locators.size()));
  for (st_Locator const& locator : locators) {
    std::string const name = locator.m_Name;
    putInt(12);
    putInt(1);
    putInt(static_cast<uint32_t>(name.size() + 32));
    putInt(static_cast<uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    for (float value : {locator.m_Position.x, locator.m_Position.y, locator.m_Position.z,
                        locator.m_Quat[0], locator.m_Quat[1], locator.m_Quat[2], locator.m_Quat[3]})
      putInt(std::bit_cast<uint32_t>(value));
  }
  return out;
}

// Writes the locator file of `model` ("buildings/Hut") below `dataRoot` as "Objects/<model>.cmf".
inline void WriteLocatorFile(std::filesystem::path const& dataRoot, std::string const& model,
                             std::vector<st_Locator> const& locators) {
  std::filesystem::path const file = dataRoot / "Objects" / (model + ".cmf");
  std::filesystem::create_directories(file.parent_path());
  std::vector<unsigned char> const bytes = LocatorFile(locators);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace locatorfile
