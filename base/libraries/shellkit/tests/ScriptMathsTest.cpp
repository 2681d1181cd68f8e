// The script state's maths give the same bits on every peer: the elementary functions and `^`
// are services' dm::, and math.random draws from the world's generator inside the simulation
// (logged in the sync log) and from the presentation generator outside it. Across processes: a
// process whose C library computes sin, exp, pow and rand differently (a preloaded library)
// ends the same script with the same values and the same sync log.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "ScriptFixture.h"
#include "services/MathsDeterministic.h"
#include "services/MemStream.h"
#include "services/Random.h"
#include "services/SyncLogger.h"

using namespace scripttest;
namespace dm = yarvo::services::dm;
using yarvo::services::cl_LocalRand;
using yarvo::services::cl_Random;
using yarvo::services::cl_SyncLogger;

namespace {

cl_Random g_World;
cl_Random* WorldRandom() { return &g_World; }

uint64_t Bits(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// libm-sensitive work: every elementary function, `^`, and draws that steer the sums.
char const* const kWork = R"(
result = 0
function Run()
  local acc = 0
  for i = 1, 300 do
    local x = i * 0.37
    acc = acc + math.sin(x) + math.cos(x) + math.tan(x * 0.1) + math.exp(x * 0.01) + math.log(x)
    acc = acc + math.log10(x) + math.atan2(x, 3) + math.asin(1 / (x + 1)) + math.acos(1 / (x + 2))
    acc = acc + math.atan(x) + x ^ 1.3 + math.pow(x, 0.7) + math.fmod(x, 1.7)
    acc = acc + math.sinh(x * 0.01) + math.cosh(x * 0.01) + math.tanh(x * 0.1)
    if math.random(100) <= 50 then acc = acc + math.random() else acc = acc - math.random(3, 9) end
    if i % 100 == 0 then Sleep(0.1) end
  end
  result = acc
end
)";

class ScriptMaths : public ScriptWorld {
 protected:
  // The exact value of a Lua expression (a script's own result is kept as a float).
  double Exact(std::string const& expression) {
    return std::strtod(Text(Call("return string.format('%.17g', " + expression + ")")).c_str(),
                       nullptr);
  }

  // Runs kWork as a simulation script with the sync log on; the result's bits and the log's
  // checksum, one line each.
  std::string RunWork() {
    g_World.Seed(4711);
    m_Mgr->SetWorldRandomSource(WorldRandom);
    cl_SyncLogger* log = cl_SyncLogger::GetInstance();
    log->Reset();
    cl_SyncLogger::SetGlobalActive(true);
    log->SetActive(true);
    yarvo::cl_SmartPointer<cl_LuaScript> script =
        m_Mgr->StartScript("Work.lua", "Run", nullptr, i_Script::EN_SCHEDULE_PHYSICSFRAME, "");
    for (int k = 0; k < 5; ++k) m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    log->SetActive(false);
    cl_SyncLogger::SetGlobalActive(false);
    yarvo::services::cl_MemStream sums;
    log->WriteCheckSum(sums, 0);
    std::ostringstream out;
    out << std::hex << "value " << Bits(Exact("result")) << "\nsync ";
    for (int k = 0; k < sums.GetSize(); ++k) out << static_cast<int>(sums.GetData()[k]) << '.';
    out << "\nentries " << log->GetLastID() << "\nerror " << script->GetError() << '\n';
    return out.str();
  }
};

TEST_F(ScriptMaths, FunctionsAndPowerAreTheDeterministicOnes) {
  struct {
    char const* expression;
    double expected;
  } const rows[] = {
      {"math.sin(0.7)", dm::Sin(0.7)},
      {"math.cos(2.5)", dm::Cos(2.5)},
      {"math.tan(1.1)", dm::Tan(1.1)},
      {"math.asin(0.3)", dm::ASin(0.3)},
      {"math.acos(-0.4)", dm::ACos(-0.4)},
      {"math.atan(7)", dm::ATan(7.0)},
      {"math.atan2(-1, -3)", dm::ATan2(-1.0, -3.0)},
      {"math.exp(3.3)", dm::Exp(3.3)},
      {"math.log(17)", dm::Log(17.0)},
      {"math.pow(2.2, 3.1)", dm::Pow(2.2, 3.1)},
      {"math.fmod(7.5, 2)", dm::Fmod(7.5, 2.0)},
      {"2.2 ^ 3.1", dm::Pow(2.2, 3.1)},
      {"local b, e = 2.2, 3.1 return b ^ e", dm::Pow(2.2, 3.1)},
      {"math.floor(-2.5)", -3},
      {"math.sqrt(2)", std::sqrt(2.0)},
      {"math.max(3, 9, 4)", 9},
      {"math.pi", 3.14159265358979323846},
  };
  for (auto const& row : rows) {
    std::string body = row.expression;
    if (body.rfind("local", 0) != 0) body = "return " + body;
    EXPECT_EQ(Bits(Exact("(function() " + body + " end)()")), Bits(row.expected)) << row.expression;
  }
}

TEST_F(ScriptMaths, RandomDrawsFromTheWorldInsideTheSimulationAndLogsEachDraw) {
  m_Mgr->SetWorldRandomSource(WorldRandom);
  g_World.Seed(99);
  cl_Random copy = g_World;
  Write("Scripts/Draw.lua",
        "top = math.random(1000)\n"
        "function Run() math.randomseed(5) a = math.random(6) b = math.random(10, 20) c = "
        "math.random() end\n");
  cl_SyncLogger* log = cl_SyncLogger::GetInstance();
  log->Reset();
  cl_SyncLogger::SetGlobalActive(true);
  log->SetActive(true);
  // Loaded inside the frame: the chunk's top-level draw is not the world's (chunks run again on
  // load, on one peer only); the script's draws are, one each, and randomseed leaves it alone.
  m_Mgr->EnterSimulation();
  m_Mgr->StartScript("Draw.lua", "Run", nullptr, i_Script::EN_SCHEDULE_UNSCHEDULED, "");
  m_Mgr->LeaveSimulation();
  log->SetActive(false);
  cl_SyncLogger::SetGlobalActive(false);
  EXPECT_EQ(Float(Call("return a")), 1 + copy.Rand(6));
  EXPECT_EQ(Float(Call("return b")), 10 + copy.Rand(11));
  EXPECT_EQ(Float(Call("return c")), static_cast<float>(copy.Next() * (1.0 / 4294967296.0)));
  EXPECT_EQ(g_World.GetState(), copy.GetState());
  ASSERT_EQ(log->GetLastID(), 3);
  int type = 0, value = 0, line = 0;
  char const* file = nullptr;
  ASSERT_TRUE(log->GetLog(1, type, value, file, line));
  EXPECT_EQ(type, 1);
  EXPECT_STREQ(file, "draw.lua");
  EXPECT_EQ(line, 2);
}

TEST_F(ScriptMaths, RandomOutsideTheSimulationIsThePresentationGenerator) {
  m_Mgr->SetWorldRandomSource(WorldRandom);
  g_World.Seed(7);
  uint64_t const before = g_World.GetState();
  cl_LocalRand::SetSeedForTests(3);
  int const first = cl_LocalRand::Rand();
  int const second = cl_LocalRand::Rand();
  cl_LocalRand::SetSeedForTests(3);
  EXPECT_EQ(Float(Call("return math.random(10)")), std::floor((first % 32767) / 32767.0 * 10) + 1);
  EXPECT_EQ(Float(Call("return math.random()")), static_cast<float>((second % 32767) / 32767.0));
  EXPECT_EQ(g_World.GetState(), before);
  // Lua's argument errors stay.
  Call("return math.random(0)");
  EXPECT_TRUE(m_Log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "interval is empty"));
}

// The child's part: runs the work and writes what it found to the file the parent names.
TEST_F(ScriptMaths, ProcessRole) {
  char const* out = std::getenv("ORVELII_SCRIPTMATHS_OUT");
  if (!out) GTEST_SKIP() << "run by ScriptMaths.SameResultsWithAnotherCLibrary";
  Write("Scripts/Work.lua", kWork);
  volatile double probe = 0.7;
  std::ofstream(out) << RunWork() << "libm " << std::hex << Bits(std::sin(probe)) << '\n';
}

TEST_F(ScriptMaths, SameResultsWithAnotherCLibrary) {
  auto run = [&](bool skewed) {
    std::string const file = (m_Data / (skewed ? "skewed.txt" : "plain.txt")).string();
    pid_t const child = fork();
    if (child == 0) {
      setenv("ORVELII_SCRIPTMATHS_OUT", file.c_str(), 1);
      if (skewed) {
        setenv("LD_PRELOAD", ORVELII_LIBM_SKEW, 1);
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        setenv("ASAN_OPTIONS", (asan + ":verify_asan_link_order=0").c_str(), 1);
      }
      execl("/proc/self/exe", "shellkit_tests", "--gtest_filter=ScriptMaths.ProcessRole",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  std::string const plain = run(false);
  std::string const skewed = run(true);
  auto cut = [](std::string const& text) { return text.substr(0, text.find("libm ")); };
  // The preloaded library is in force: the C library's sin differs between the two.
  ASSERT_NE(plain.find("libm "), std::string::npos) << plain;
  ASSERT_NE(skewed.find("libm "), std::string::npos) << skewed;
  EXPECT_NE(plain.substr(plain.find("libm ")), skewed.substr(skewed.find("libm ")));
  EXPECT_EQ(cut(plain), cut(skewed));
  EXPECT_NE(plain.find("error 0"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("entries 0\n"), std::string::npos) << plain;
}

}  // namespace
