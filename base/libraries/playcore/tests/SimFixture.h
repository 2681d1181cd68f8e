// Small builders for the world's tests: a sim object that records what reaches it and can refuse
// areas, timers and events, and a world made ready for a frame.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "playcore/SimEvent.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "services/FileSystem.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace simtest {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_Vector3;

inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class cl_RecordingSim : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_RecordingSim"; }
  bool UseSpacialObjectIndex() override { return true; }
  bool ProcessTimerEvent(float time, float length) override {
    Calls().push_back(Label() + " timer " + std::to_string(time) + " " + std::to_string(length));
    return m_TimerResult;
  }
  bool ProcessSimEvent(i_SimEvent* event) override {
    Calls().push_back(Label() + " event " + (event ? event->NameOfClass() : "null"));
    return m_EventResult && cl_SimObject::ProcessSimEvent(event);
  }
  bool InitPhysicsData(float time) override {
    if (!m_bPhysicsDataInit) Calls().push_back(Label() + " physics data");
    return cl_SimObject::InitPhysicsData(time);
  }
  bool EnterMoveArea(cl_SimObject* object, bool flag) override {
    Calls().push_back(Label() + " enter " + (flag ? "1" : "0"));
    (void)object;
    return m_AcceptMove;
  }
  std::string Label() const { return GetName() ? GetName() : "?"; }

  bool m_TimerResult = true;
  bool m_EventResult = true;
  bool m_AcceptMove = true;
};

inline cl_SmartPointer<cl_RecordingSim> MakeSim(char const* name, cl_Vector3 position = {}) {
  cl_SmartPointer<cl_RecordingSim> sim = new cl_RecordingSim();
  sim->SetName(name);
  sim->SetPosition(position);
  return sim;
}

// The repository's data pack as the file system's data root, so that object scripts load from
// data/scripts/, and a fresh script manager; both go when the scope ends.
class cl_ScriptData {
 public:
  cl_ScriptData() {
    m_User = std::filesystem::temp_directory_path() / ("orvelii-simscripts-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_User);
    yarvo::services::cl_FileSystem::DestroyInstance();
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    EXPECT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(ORVELII_SOURCE_DATA_DIR, m_User.c_str(),
                                                                    ORVELII_SOURCE_DATA_DIR));
  }
  ~cl_ScriptData() {
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(m_User);
  }
  cl_ScriptData(cl_ScriptData const&) = delete;
  cl_ScriptData& operator=(cl_ScriptData const&) = delete;

  // What the object scripts noted in their global "simtrace" so far.
  static std::string Trace() {
    auto* mgr = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    auto script = mgr->StartStringScript("function probe_simtrace() return simtrace or '' end", "probe_simtrace",
                                         nullptr, nullptr);
    yarvo::services::cl_Variant value;
    yarvo::kernel::cl_String text;
    if (!script || !script->GetReturnValue(value) || !value.GetString(text) || !text.GetBuffer()) return "";
    return text.GetBuffer();
  }

 private:
  std::filesystem::path m_User;
};

}  // namespace simtest
