// Pieces of a file name: the leaf after the last separator ('/' or '\\', both accepted since
// game data names use either) and its extension after the leaf's last full stop. A full stop
// that begins the leaf (".profile") starts no extension.
#pragma once

#include <string_view>

namespace yarvo::kernel {

// The part after the last separator; the whole name when it has none.
constexpr std::string_view FileLeaf(std::string_view path) {
  std::size_t const separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// The extension without its full stop ("png" of "Maps/a.b/Sky.png"); empty when there is none.
constexpr std::string_view FileExtension(std::string_view path) {
  std::string_view const leaf = FileLeaf(path);
  std::size_t const dot = leaf.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : leaf.substr(dot + 1);
}

// The name without its extension and that extension's full stop.
constexpr std::string_view StripExtension(std::string_view path) {
  std::string_view const leaf = FileLeaf(path);
  std::size_t const dot = leaf.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return path;
  return path.substr(0, path.size() - leaf.size() + dot);
}

// One plain file name a script, a player or a peer gives for a file of a known folder: not empty,
// no separator or drive colon, and no "." or ".." that could leave the folder.
constexpr bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == ".") return false;
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// A relative name that stays inside the folder it is read from: not empty, not absolute, no
// drive colon, and no ".." component.
constexpr bool IsConfinedPath(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\' ||
      name.find(':') != std::string_view::npos)
    return false;
  if (name.find('\0') != std::string_view::npos) return false;
  while (!name.empty()) {
    std::size_t const end = name.find_first_of("/\\");
    if (name.substr(0, end) == "..") return false;
    if (end == std::string_view::npos) break;
    name.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace yarvo::kernel
