// The stand-in renderer's ways to its data files and its record of drawing calls: files are read
// and written through the services file system (names found case-blind, never outside its roots),
// and objects are held in lists in the order they were added.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/SmartPointer.h"
#include "renderer/Testing.h"

namespace yarvo::platform::renderer {

// Reads a data file by its game name through the services file system. False and a log line
// when it cannot be read or exceeds `limit` bytes.
bool ReadDataFile(char const* name, std::vector<unsigned char>& bytes, std::size_t limit);
// Writes a whole file of that name into the write root, making missing folders; the services
// file system writes it through a temporary file and never through a link. False and a log line.
bool WriteDataFile(char const* name, std::vector<unsigned char> const& bytes);
// "characters/foo.nif" with the ending replaced: "characters/foo" + ending.
std::string ReplaceExtension(char const* name, char const* ending);

// Adds an operation that only draws to the record (testing::Calls).
void RecordCall(testing::en_Call kind, std::string name = {},
                std::initializer_list<double> args = {});
void RecordCall(testing::en_Call kind, std::string name, std::vector<double> args);

// Adds a made model to the record of loads (testing::ModelLoads).
void NoteModelLoad(char const* fileName);

// Lists of held objects, in the order they were added.
// Appends `item` unless the list holds it already.
template <class T, class U>
void AddHeld(std::vector<cl_SmartPointer<T>>& list, U* item) {
  for (auto const& held : list)
    if (held.Get() == item) return;
  list.push_back(item);
}
// Drops `item` from the list; false when the list does not hold it.
template <class T, class U>
bool EraseHeld(std::vector<cl_SmartPointer<T>>& list, U* item) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->Get() == item) {
      list.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace yarvo::platform::renderer
