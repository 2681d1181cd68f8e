// Serves the debug network's channel "Tree": a tool names a core node by its path and gets the
// node's children and properties back as text. It only reads the tree; answers are bounded
// however large the node is.
#pragma once

#include <cstddef>
#include <string>

namespace yarvo::services {

// Request (tool to game): the body is the node's absolute path as text, "\Application\Game";
// an empty body or "\" is the root. At most ms_MaxPath bytes.
//
// Answer (game to tool), in the stream encoding of cl_MemStream (int: 4 bytes little-endian,
// string: int byte count and the bytes, byte: 1 byte):
//   byte   status: 0 found, 1 no node at that path, 2 request refused (too long, not absolute)
//   string program name given to Startup
//   string the requested path (cut to ms_MaxPath)
//   string the node's class name ("" unless found)
//   int    children (filled slots), int N listed (at most ms_MaxEntries), then N times:
//            string name (cut to ms_MaxName), string class name, int its children,
//            int its properties
//   int    properties, int M listed (at most ms_MaxEntries, sorted by name), then M times:
//            string name (cut to ms_MaxName), byte kind (1 int, 2 string, 3 bool, 4 float,
//            5 16-bit string as UTF-8, 0 any other class), string value as text (cut to
//            ms_MaxValue; for kind 0 the class name in angle brackets)
class cl_AIDTreeController {
 public:
  static constexpr size_t ms_MaxPath = 1024;
  static constexpr size_t ms_MaxName = 128;
  static constexpr size_t ms_MaxValue = 512;
  static constexpr int ms_MaxEntries = 256;

  enum en_Status : unsigned char {
    EN_TREE_FOUND = 0,
    EN_TREE_MISSING = 1,
    EN_TREE_REFUSED = 2,
  };

  // Registers the channel "Tree" with the debug network; false (logged) when there is none.
  // A second call only takes the new program name.
  static bool Startup(const char* programName);
  // Removes the channel; nothing happens when it was not started.
  static void Shutdown();

  // The answer to one request body; what the channel sends.
  static void BuildAnswer(const unsigned char* request, size_t size, std::string& out);
};

}  // namespace yarvo::services
