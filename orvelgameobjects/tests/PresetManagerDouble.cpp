#include "PresetManagerDouble.h"

namespace presetdouble {
namespace {

yarvo::cl_Root* Make() { return new cl_PresetManagerDouble(); }

// The library declares the preset manager's interface only; this program's worlds get the double.
struct st_Install {
  st_Install() { yarvo::orvelgameobjects::cl_PresetManager::m_cs.m_CreateFunc = &Make; }
} const g_Install;

}  // namespace
}  // namespace presetdouble
