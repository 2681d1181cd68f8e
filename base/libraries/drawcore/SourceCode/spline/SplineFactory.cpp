#include <map>
#include <new>

#include "drawcore/Spline.h"

namespace yarvo::drawcore {

namespace {

// The filed splines by name, ordered by the string's less-than; made when the library loads
// and destroyed, with its splines, when it unloads.
struct st_SplineRegistry {
  std::map<kernel::cl_String, i_Spline*> m_Splines;
  ~st_SplineRegistry() { Clear(); }
  void Clear() {
    for (auto& entry : m_Splines) delete entry.second;
    m_Splines.clear();
  }
};
st_SplineRegistry s_Registry;

}  // namespace

i_Spline* cl_SplineFactory::CreateSpline(i_Spline::en_SplineType type,
                                         kernel::cl_String const& name) {
  if (i_Spline* existing = GetSpline(name)) return existing;
  if (type != i_Spline::EN_SPLINE_LINEAR) return nullptr;
  i_Spline* spline = CreateSplineLinear(name);
  if (!spline) return nullptr;
  s_Registry.m_Splines[name] = spline;
  return spline;
}

i_Spline* cl_SplineFactory::GetSpline(kernel::cl_String const& name) {
  auto found = s_Registry.m_Splines.find(name);
  return found == s_Registry.m_Splines.end() ? nullptr : found->second;
}

void cl_SplineFactory::CleanUp() { s_Registry.Clear(); }

i_Spline* cl_SplineFactory::CreateSplineLinear(kernel::cl_String const& name) {
  return new (std::nothrow) cl_LinearSpline(name);
}

}  // namespace yarvo::drawcore
