// Chunks load under "scripts/" with their functions renamed after the file; includes, errors,
// confinement, bindings and the core script functions.
#include "ScriptFixture.h"

using namespace scripttest;
using yarvo::kernel::cl_String;

TEST_F(ScriptWorld, LoadsAChunkWithItsFunctionsRenamed) {
  Write("Scripts/Measures/Walk.lua", "function Run(a, b)\n  return 0, a + b\nend\n");
  auto* version = m_Mgr->LoadChunk("Measures\\Walk.lua");
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version->m_File, "scripts/measures/walk.lua");
  EXPECT_STREQ(version->m_ShortName, "walk");
  EXPECT_TRUE(m_Mgr->FunctionExists("measures/walk.lua", "Run"));
}
