// The bodies of the helpers declared in SimFixture.h, compiled once.
#include "SimFixture.h"

namespace simtest {

cl_ScriptData::cl_ScriptData() {
  // The process id in the name keeps test programs that run at the same time out of each other's
  // user directory.
  m_User =
      std::filesystem::temp_directory_path() / ("orvelii-simscripts-" + std::to_string(getpid()));
  std::filesystem::create_directories(m_User);
  // Drops instances left by an earlier test, so that Init below works on a new file system.
  yarvo::services::cl_FileSystem::DestroyInstance();
  yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
  EXPECT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
      ORVELII_SOURCE_DATA_DIR, m_User.c_str(), ORVELII_SOURCE_DATA_DIR));
}

// The directory goes last, once the file system that was given it as its user root is destroyed.
cl_ScriptData::~cl_ScriptData() {
  yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
  yarvo::services::cl_FileSystem::DestroyInstance();
  std::filesystem::remove_all(m_User);
}

std::string cl_ScriptData::Trace() {
  auto* mgr = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  // An unset global becomes an empty string, so the script returns text either way.
  auto script = mgr->StartStringScript("function probe_simtrace() return simtrace or '' end",
                                       "probe_simtrace", nullptr, nullptr);
  yarvo::services::cl_Variant value;
  yarvo::kernel::cl_String text;
  if (!script || !script->GetReturnValue(value) || !value.GetString(text) || !text.GetBuffer())
    return "";
  return text.GetBuffer();
}

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

}  // namespace simtest
