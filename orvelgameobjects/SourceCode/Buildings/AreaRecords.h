// The record parts that building plots and city walls write alike: wall objects with their
// rotation, wall points with their keys, and side blocks naming their wall point by key. Every
// count is checked against the bytes left before anything is read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Area.h"
#include "orvelgameobjects/Decoration.h"
#include "../World/RecordBounds.h"

namespace yarvo::orvelgameobjects::arearecord {

constexpr int kWallBytes = 4 + 9 * 4;
constexpr int kWallPointBytes = 2 + 12 + 4;
constexpr int kSideBlockBytes = 12 + 12 + 4 + 4 + 4;

inline void WriteVector(kernel::cl_SerializeStream& stream, services::cl_Vector3 const& v) {
  stream << v.x << v.y << v.z;
}
inline void ReadVector(kernel::cl_SerializeStream& stream, services::cl_Vector3& v) {
  stream >> v.x >> v.y >> v.z;
}

// A count of records of `bytesEach` bytes that the bytes left can hold.
inline bool ReadCount(kernel::cl_SerializeStream& stream, int32_t& count, int bytesEach) {
  if (stream.BytesLeft() < 4) return false;
  stream >> count;
  return record::Holds(stream, count, bytesEach);
}

// Each wall's link and the three vectors of its rotation matrix.
inline void WriteWalls(kernel::cl_SerializeStream& stream,
                       std::vector<cl_SmartPointer<cl_SimDecorator>> const& walls) {
  stream << static_cast<int32_t>(walls.size());
  for (auto const& wall : walls) {
    stream.WriteLinkID(wall.Get());
    services::cl_Vector3 vectors[3];
    services::cl_Matrix3x4 const rotation = wall ? wall->GetRotMatrix() : services::cl_Matrix3x4();
    rotation.GetVectors(vectors[0], vectors[1], vectors[2]);
    for (services::cl_Vector3 const& v : vectors) WriteVector(stream, v);
  }
}

// The walls' links (bound later, in the same order) and their rotations.
inline bool ReadWalls(kernel::cl_SerializeStream& stream,
                      std::vector<services::cl_Matrix3x4>& rotations) {
  int32_t count = 0;
  if (!ReadCount(stream, count, kWallBytes)) return false;
  for (int32_t i = 0; i < count; ++i) {
    stream.ReadLinkID();
    services::cl_Vector3 vectors[3];
    for (services::cl_Vector3& v : vectors) ReadVector(stream, v);
    services::cl_Matrix3x4 rotation;
    rotation.SetVectors(vectors[0], vectors[1], vectors[2]);
    rotations.push_back(rotation);
  }
  return true;
}

// A wall point's key is its place in the list, counted from 1; 0 names none.
inline int32_t KeyOf(std::vector<std::unique_ptr<st_AreaWallPoint>> const& points,
                     st_AreaWallPoint const* point) {
  for (size_t i = 0; i < points.size() && point; ++i) {
    if (points[i].get() == point) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

inline void WriteWallPoints(kernel::cl_SerializeStream& stream,
                            std::vector<std::unique_ptr<st_AreaWallPoint>> const& points) {
  stream << static_cast<int32_t>(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    stream << points[i]->value;
    WriteVector(stream, points[i]->position);
    stream << static_cast<int32_t>(i + 1);
  }
}

inline bool ReadWallPoints(kernel::cl_SerializeStream& stream,
                           std::vector<std::unique_ptr<st_AreaWallPoint>>& points,
                           std::map<int32_t, st_AreaWallPoint*>& keys) {
  int32_t count = 0;
  if (!ReadCount(stream, count, kWallPointBytes)) return false;
  for (int32_t i = 0; i < count; ++i) {
    auto point = std::make_unique<st_AreaWallPoint>();
    int32_t key = 0;
    stream >> point->value;
    ReadVector(stream, point->position);
    stream >> key;
    keys[key] = point.get();
    points.push_back(std::move(point));
  }
  return true;
}

inline void WriteSideBlocks(kernel::cl_SerializeStream& stream,
                            std::vector<st_SideBlock> const& blocks,
                            std::vector<std::unique_ptr<st_AreaWallPoint>> const& points) {
  stream << static_cast<int32_t>(blocks.size());
  for (st_SideBlock const& block : blocks) {
    WriteVector(stream, block.direction);
    WriteVector(stream, block.position);
    stream << block.side << KeyOf(points, block.wallPoint);
    stream.WriteLinkID(block.occupant.Get());
  }
}

// The blocks with their wall points found by key (a key of 0 or less, or one that names no
// point, gives none); the occupants' links are bound later, in block order.
inline bool ReadSideBlocks(kernel::cl_SerializeStream& stream, std::vector<st_SideBlock>& blocks,
                           std::map<int32_t, st_AreaWallPoint*> const& keys) {
  int32_t count = 0;
  if (!ReadCount(stream, count, kSideBlockBytes)) return false;
  for (int32_t i = 0; i < count; ++i) {
    st_SideBlock block;
    int32_t key = 0;
    ReadVector(stream, block.direction);
    ReadVector(stream, block.position);
    stream >> block.side >> key;
    stream.ReadLinkID();
    auto found = key > 0 ? keys.find(key) : keys.end();
    block.wallPoint = found != keys.end() ? found->second : nullptr;
    blocks.push_back(block);
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects::arearecord
