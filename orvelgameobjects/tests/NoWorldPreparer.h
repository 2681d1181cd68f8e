// A world started as a new game without the campaign's set-up: for tests of what the world's
// own game start does (its clock, memory and objects), which build their towns and dynasties
// themselves. The world preparer's maker is out of the registry while the guard lives.
#pragma once

#include "orvelgameobjects/WorldPrepare.h"

namespace worldprepare_testing {

class cl_NoWorldPreparer {
 public:
  cl_NoWorldPreparer() : m_Saved(yarvo::orvelgameobjects::cl_WorldPrepare::m_cs.m_CreateFunc) {
    yarvo::orvelgameobjects::cl_WorldPrepare::m_cs.m_CreateFunc = nullptr;
  }
  ~cl_NoWorldPreparer() { yarvo::orvelgameobjects::cl_WorldPrepare::m_cs.m_CreateFunc = m_Saved; }
  cl_NoWorldPreparer(cl_NoWorldPreparer const&) = delete;
  cl_NoWorldPreparer& operator=(cl_NoWorldPreparer const&) = delete;

 private:
  yarvo::fn_CreateInstance m_Saved;
};

}  // namespace worldprepare_testing
