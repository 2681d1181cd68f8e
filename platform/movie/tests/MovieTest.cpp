#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MovieClip.h"
#include "movie/Movie.h"
#include "os/Clock.h"
#include "os/Testing.h"

namespace yarvo::platform::movie {
namespace {

constexpr std::int64_t SECOND = 1000000000;

std::vector<std::string> g_Lines;
void Collect(char const* line) { g_Lines.emplace_back(line); }

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Lines.clear();
    SetLogSink(Collect);
    os::testing::SetClock(100 * SECOND);
    m_Path = ::testing::TempDir() + "movie_test_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ogv";
  }
  void TearDown() override {
    std::remove(m_Path.c_str());
    os::testing::UseRealClock();
    SetLogSink(nullptr);
  }
  // The clip of the tests: 16 x 16, 2 frames per second, 1 second.
  std::unique_ptr<cl_Movie> OpenClip(int fps = 2, int frames = 2) {
    EXPECT_TRUE(fixtures::WriteClip(m_Path, 16, 16, fps, frames));
    auto movie = Open(m_Path.c_str());
    for (std::string const& line : g_Lines) ADD_FAILURE() << line;
    return movie;
  }
  static std::vector<int> Step(cl_Movie& movie, std::int64_t ns) {
    os::testing::StepClock(ns);
    return movie.Update(os::MonotonicNs());
  }
  static int Level(cl_Movie const& movie) {
    return movie.CurrentFrame().rgba.empty() ? -1 : movie.CurrentFrame().rgba[0];
  }
  std::string m_Path;
};

TEST_F(MovieTest, PlaysToItsEndInItsDurationAndReportsCompletionOnce) {
  auto movie = OpenClip();
  ASSERT_NE(movie, nullptr);
  EXPECT_DOUBLE_EQ(movie->Duration(), 1.0);
  EXPECT_EQ(movie->Width(), 16);
  EXPECT_EQ(movie->Height(), 16);
  ASSERT_TRUE(movie->Play());
  EXPECT_EQ(movie->GetState(), en_State::RUNNING);

  EXPECT_TRUE(Step(*movie, 0).empty());
  EXPECT_EQ(movie->CurrentFrame().index, 0);
  EXPECT_EQ(movie->CurrentFrame().rgba.size(), 16u * 16u * 4u);
  // Grey of luma level L in video range shows as (L - 16) * 255 / 219.
  EXPECT_NEAR(Level(*movie), (fixtures::FrameLevel(0) - 16) * 255 / 219, 3);

  EXPECT_TRUE(Step(*movie, SECOND / 2).empty());
  EXPECT_EQ(movie->CurrentFrame().index, 1);
  EXPECT_NEAR(Level(*movie), (fixtures::FrameLevel(1) - 16) * 255 / 219, 3);

  EXPECT_TRUE(Step(*movie, SECOND / 2 - 1).empty());
  EXPECT_EQ(Step(*movie, 1), std::vector<int>{EVENT_COMPLETE});
  EXPECT_DOUBLE_EQ(movie->Position(), 1.0);
  EXPECT_TRUE(Step(*movie, SECOND).empty());
  EXPECT_DOUBLE_EQ(movie->Position(), 1.0);

  // Played again, it starts over from the beginning.
  ASSERT_TRUE(movie->Play());
  EXPECT_DOUBLE_EQ(movie->Position(), 0.0);
  EXPECT_TRUE(Step(*movie, 0).empty());
  EXPECT_EQ(movie->CurrentFrame().index, 0);
  EXPECT_EQ(Step(*movie, SECOND), std::vector<int>{EVENT_COMPLETE});
  EXPECT_TRUE(g_Lines.empty());
}

TEST_F(MovieTest, StopAndPauseHoldThePositionAndSeekGoesBack) {
  auto movie = OpenClip();
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(movie->Play());
  Step(*movie, SECOND / 4);
  ASSERT_TRUE(movie->Stop());
  EXPECT_EQ(movie->GetState(), en_State::STOPPED);
  EXPECT_TRUE(Step(*movie, 10 * SECOND).empty());
  EXPECT_DOUBLE_EQ(movie->Position(), 0.25);

  ASSERT_TRUE(movie->Play());
  Step(*movie, SECOND / 2);
  EXPECT_EQ(movie->CurrentFrame().index, 1);
  ASSERT_TRUE(movie->Pause());
  EXPECT_TRUE(Step(*movie, 10 * SECOND).empty());
  EXPECT_DOUBLE_EQ(movie->Position(), 0.75);

  // Back to the start: the decoder restarts and the first frame shows again.
  ASSERT_TRUE(movie->Seek(0.1));
  Step(*movie, 0);
  EXPECT_EQ(movie->CurrentFrame().index, 0);
  EXPECT_NEAR(Level(*movie), (fixtures::FrameLevel(0) - 16) * 255 / 219, 3);
}

TEST_F(MovieTest, AStopPositionEndsThePlayEarly) {
  auto movie = OpenClip(4, 8);  // 2 seconds
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(movie->SetStopPosition(0.5));
  ASSERT_TRUE(movie->Play());
  EXPECT_TRUE(Step(*movie, SECOND / 2 - 1).empty());
  EXPECT_EQ(Step(*movie, 1), std::vector<int>{EVENT_COMPLETE});
  EXPECT_EQ(movie->CurrentFrame().index, 2);
  ASSERT_TRUE(movie->SetStopPosition(-1.0));
  EXPECT_DOUBLE_EQ(movie->GetStopPosition(), 2.0);
}

TEST_F(MovieTest, DecodingPerUpdateIsBoundedAndCatchesUp) {
  auto movie = OpenClip(20, 60);  // 3 seconds
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(movie->Play());
  Step(*movie, 2 * SECOND);  // 40 frames late
  EXPECT_EQ(movie->CurrentFrame().index, MAX_DECODE_PER_UPDATE - 1);
  Step(*movie, 0);
  Step(*movie, 0);
  EXPECT_EQ(movie->CurrentFrame().index, 40);
}

TEST_F(MovieTest, MissingOrDamagedFilesFailWithALogLine) {
  std::vector<std::uint8_t> const good = fixtures::EncodeClip(16, 16, 2, 2);
  ASSERT_GT(good.size(), 200u);
  std::vector<std::uint8_t> flipped = good;
  flipped[40] ^= 0x55;  // inside the first page: its CRC no longer matches
  struct st_Case {
    char const* what;
    std::vector<std::uint8_t> bytes;
  } const cases[] = {
      {"empty", {}},
      {"not ogg", std::vector<std::uint8_t>(3000, 'x')},
      {"cut in the headers", std::vector<std::uint8_t>(good.begin(), good.begin() + 60)},
      {"damaged first page", flipped},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    g_Lines.clear();
    std::FILE* file = std::fopen(m_Path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!c.bytes.empty()) std::fwrite(c.bytes.data(), 1, c.bytes.size(), file);
    std::fclose(file);
    EXPECT_EQ(Open(m_Path.c_str()), nullptr);
    ASSERT_EQ(g_Lines.size(), 1u);
    EXPECT_NE(g_Lines[0].find("#E movie:"), std::string::npos);
    EXPECT_FALSE(CheckMovie(c.bytes.data(), c.bytes.size()));
  }
  g_Lines.clear();
  EXPECT_EQ(Open((m_Path + ".missing").c_str()), nullptr);
  EXPECT_EQ(g_Lines.size(), 1u);
  EXPECT_TRUE(CheckMovie(good.data(), good.size()));
}

}  // namespace
}  // namespace yarvo::platform::movie
