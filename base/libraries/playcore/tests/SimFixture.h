// Small builders for the world's tests: a sim object that records what reaches it and can refuse
// areas, timers and events, and a world made ready for a frame.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel/SerializeStream.h"
#include "playcore/SimEvent.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "services/MemStream.h"
#include "services/FileSystem.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace simtest {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_Vector3;

std::vector<std::string>& Calls();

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

// Inline: the recording sim's class is registered by the framework's tests only.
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
  cl_ScriptData();
  ~cl_ScriptData();
  cl_ScriptData(cl_ScriptData const&) = delete;
  cl_ScriptData& operator=(cl_ScriptData const&) = delete;

  // What the object scripts noted in their global "simtrace" so far.
  static std::string Trace();

 private:
  std::filesystem::path m_User;
};

// Saves `root` with the savegame flags and loads it back; the first loaded root of class T, or
// null.
template <class T>
cl_SmartPointer<T> RoundTrip(yarvo::kernel::cl_Serializeable& root) {
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME);
  out.AddSerializeable(root);
  yarvo::services::cl_MemStream memory;
  if (!out.Save(memory)) return nullptr;
  yarvo::services::cl_MemStream source(memory.GetData(), memory.GetSize());
  yarvo::kernel::cl_SerializeStream in;
  if (!in.Load(source)) return nullptr;
  for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
    if (auto* object = yarvo::DynamicCast<T>(in.GetSerializeable(i))) return object;
  }
  return nullptr;
}

// Runs `body` while the class saves under another version, as an older build wrote it.
template <class F>
void WithVersion(yarvo::st_ObjectCreateStruct& cs, uint32_t version, F body) {
  uint32_t const current = cs.m_ClassVersion;
  cs.m_ClassVersion = version;
  body();
  cs.m_ClassVersion = current;
}

}  // namespace simtest
