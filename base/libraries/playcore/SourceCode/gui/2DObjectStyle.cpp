// Style files: one saved property holder whose properties are copied onto an element through its
// change callbacks. A style stream may bring nothing to life but the holder, its map, its
// properties and their names, and its name never leads out of "gui/styles/".
#include <string>

#include "kernel/Ascii.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "playcore/2DObject.h"
#include "services/FileSerializeStream.h"
#include "services/Log.h"

namespace yarvo::playcore {

namespace {

constexpr char kStyleFolder[] = "gui/styles/";
// Styles that name styles: deep enough for any chain a designer writes, shallow enough that a
// style naming itself ends.
constexpr int kMaxStyleNesting = 8;
int g_StyleNesting = 0;

// The path under the style folder, or empty with a log line for a name that would leave it.
std::string StylePath(char const* name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  std::string const lower = kernel::LowerAscii(path);
  std::size_t const folder = lower.find(kStyleFolder);
  bool safe = (folder == std::string::npos || folder == 0) && path.front() != '/' &&
              path.find(':') == std::string::npos;
  if (folder == std::string::npos) path = kStyleFolder + path;
  std::size_t start = 0;
  while (safe && start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) safe = false;
    start = end + 1;
  }
  if (!safe) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@GUI #W SetStyleByName: the style name '%s' leaves %s", name, kStyleFolder);
    return std::string();
  }
  return path;
}

}  // namespace

bool i_2DObject::SetStyleByName(char const* name) {
  if (!name || !*name) return false;
  std::string const path = StylePath(name);
  if (path.empty()) return false;
  if (g_StyleNesting >= kMaxStyleNesting) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@GUI #W SetStyleByName: styles nest deeper than %d at '%s'", kMaxStyleNesting, name);
    return false;
  }
  services::cl_FileSerializeStream stream;
  stream.LimitClasses({{&kernel::cl_PropertyHolder::m_cs, false},
                       {&kernel::cl_PropertyMap::m_cs, false},
                       {&kernel::cl_PropertyID::m_cs, false},
                       {&kernel::cl_Property::m_cs, true}});
  if (!stream.Load(path.c_str()) || stream.GetSerializeableCnt() != 1) return false;
  cl_SmartPointer<kernel::cl_PropertyHolder> style(
      ::yarvo::DynamicCast<kernel::cl_PropertyHolder>(stream.GetSerializeable(0)));
  if (!style) return false;
  ++g_StyleNesting;
  for (auto it = style->PropertyMapConstBegin(); it != style->PropertyMapConstEnd(); ++it) {
    if (it->second && GetProperty(it->first)) ChangeProperty(*it->second);
  }
  --g_StyleNesting;
  CalcScreenCoordinates(true);
  return true;
}

}  // namespace yarvo::playcore
