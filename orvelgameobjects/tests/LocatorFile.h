// The bytes of a collision-map file holding locators only, as tests and benchmarks write them
// for the models they place: header (12, version 1, count), then per locator a record header
// (12, type 1, payload size) and the payload (name length, name, position, quaternion x y z w).
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "services/Maths.h"

namespace locatorfile {

struct st_Locator {
  char const* m_Name;
  yarvo::services::cl_Vector3 m_Position;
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
    for (float value : {locator.m_Position.x, locator.m_Position.y, locator.m_Position.z, 0.0f, 0.0f, 0.0f, 1.0f})
      putInt(std::bit_cast<uint32_t>(value));
  }
  return out;
}

}  // namespace locatorfile
