// The owner of a savegame in the script tests and the fuzz target: like the world root, it
// saves the script manager's chunk table inside its own record and holds the running scripts.
// Include it in one file per program (it defines the class's create struct).
#pragma once

#include <vector>

#include "kernel/SerializeStream.h"
#include "shellkit/LuaScriptMgr.h"

namespace scripttest {

class cl_TestSavegame : public yarvo::kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  using Stream = yarvo::kernel::cl_SerializeStream;

  bool CollectObjects(Stream& stream) override {
    if (!cl_Serializeable::CollectObjects(stream)) return false;
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->CollectObjects(stream);
    for (auto& script : m_Scripts) script->CollectObjects(stream);
    return true;
  }
  bool Save(Stream& stream) override {
    cl_Serializeable::Save(stream);
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Save(stream);
    stream << static_cast<int>(m_Scripts.size());
    for (auto& script : m_Scripts) stream.WriteLinkID(script);
    return true;
  }
  bool Load(Stream& stream) override {
    cl_Serializeable::Load(stream);
    m_Count = 0;
    if (!yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Load(stream)) return false;
    int count = 0;
    stream >> count;
    if (count < 0 || count > stream.BytesLeft() / 4) return false;
    for (int i = 0; i < count; ++i) stream.ReadLinkID();
    m_Count = count;
    return true;
  }
  bool LinkObjects(Stream& stream) override {
    cl_Serializeable::LinkObjects(stream);
    bool linked = yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->LinkObjects(stream);
    for (int i = 0; i < m_Count; ++i)
      if (auto* script =
              yarvo::DynamicCast<yarvo::shellkit::cl_LuaScript>(stream.LinkSerializeable()))
        m_Scripts.push_back(script);
    return linked;
  }

  std::vector<yarvo::cl_SmartPointer<yarvo::shellkit::cl_LuaScript>> m_Scripts;
  int m_Count = 0;
};

YARVO_IMPLEMENT_CLASS(cl_TestSavegame, yarvo::kernel::cl_Serializeable, 0)

}  // namespace scripttest
