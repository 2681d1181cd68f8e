// The economy tool over the built data pack: the pages it prints, and a market definition it
// saves into its work folder and loads back.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class EconomyTool : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Work = fs::temp_directory_path() / ("orvelii-economy-" + std::to_string(getpid()));
    fs::remove_all(m_Work);
    fs::create_directories(m_Work);
  }
  void TearDown() override { fs::remove_all(m_Work); }

  // The tool's output; `status` its exit code.
  std::string Run(std::string const& commands, int& status) {
    std::string const line = std::string("'") + ORVELII_ECONOMY + "' '" + ORVELII_DATA_PACK_DIR +
                             "' '" + m_Work.string() + "' " + commands + " 2>/dev/null";
    std::string out;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
      out.append(buffer, n);
    int const raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
  }
  static bool Has(std::string const& text, char const* line) {
    return text.find(line) != std::string::npos;
  }

  fs::path m_Work;
};

TEST_F(EconomyTool, PrintsThePagesOfTheSampleEconomy) {
  int status = -1;
  std::string const out = Run("population 200 20 30 30 15 needs item 30 need 4", status);
  EXPECT_EQ(status, 0);
  for (char const* line :
       {"NEEDS total 200", "DESTITUTE   20%     40", "RICH        15%     30",
        "WEALTHY      5%     10", "ITEMINFO Pie", "Time 2\n", "NEEDOVERVIEW Feed"})
    EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
  // Pie and the other foods of the middle and upper ranks are baked.
  EXPECT_TRUE(Has(out, "BAKERY ")) << out;
}

TEST_F(EconomyTool, SavesEveryItemUpToTheHighestAndLoadsItBack) {
  int status = -1;
  Run("population 100 10 20 30 30 weight 4 3 2.0 save", status);
  ASSERT_EQ(status, 0);
  // The sample's 39 goods, the highest (the helmet, 1002) among them.
  ASSERT_TRUE(fs::exists(m_Work / "market.val"));
  EXPECT_EQ(fs::file_size(m_Work / "market.val"), 228u + 39u * 52u);
  std::string const loaded = Run("load market.val needs", status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Has(loaded, "NEEDS total 100")) << loaded;
  EXPECT_TRUE(Has(loaded, "WEALTHY     10%     10")) << loaded;
  EXPECT_TRUE(Has(loaded, "Food           1.00      1.10      2.00")) << loaded;
  Run("load missing.val", status);
  EXPECT_EQ(status, 1);
  Run("frobnicate", status);
  EXPECT_EQ(status, 1);
}

}  // namespace
