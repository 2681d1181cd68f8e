// The script tests' world: a temporary data folder the tests write script files into, the file
// system rooted there, a fresh script manager and a capture of the log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "services/FileSystem.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

namespace scripttest {

namespace fs = std::filesystem;
using yarvo::shellkit::cl_LuaScript;
using yarvo::shellkit::cl_LuaScriptMgr;
using cl_ScriptValue = yarvo::services::cl_Variant;
using yarvo::shellkit::i_Script;

class ScriptWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Data = fs::temp_directory_path() /
             ("orvelii-scripts-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Data);
    fs::create_directories(m_Data);
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(m_Data.c_str(), m_Data.c_str(),
                                                                    m_Data.c_str()));
    m_Mgr = cl_LuaScriptMgr::GetInstance();
  }
  void TearDown() override {
    cl_LuaScriptMgr::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Data);
  }

  // Writes a script file under the data folder ("Scripts/Measures/Walk.lua").
  void Write(std::string const& name, std::string const& text) {
    fs::path path = m_Data / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // A new manager in place of the current one, as a loaded game finds it.
  cl_LuaScriptMgr* Fresh() {
    cl_LuaScriptMgr::DestroyInstance();
    m_Mgr = cl_LuaScriptMgr::GetInstance();
    return m_Mgr;
  }

  // Runs `body` as a function on the main state and gives what it returned.
  cl_ScriptValue Call(std::string const& body) {
    auto script = m_Mgr->StartStringScript(("function test_probe() " + body + " end").c_str(),
                                           "test_probe", nullptr, nullptr);
    cl_ScriptValue value;
    script->GetReturnValue(value);
    return value;
  }
  std::string Text(cl_ScriptValue const& value) {
    yarvo::kernel::cl_String text;
    return value.GetString(text) ? std::string(text.GetBuffer() ? text.GetBuffer() : "")
                                 : "<not a string>";
  }

  static float Float(cl_ScriptValue const& value) {
    float f = -999;
    value.GetFloat(f);
    return f;
  }

  fs::path m_Data;
  cl_LuaScriptMgr* m_Mgr = nullptr;
  yarvo::services::cl_LogCapture m_Log;
};

}  // namespace scripttest
