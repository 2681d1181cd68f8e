// Music streams on the null output: play, loop counts, pause, time, channel reservation and
// the release of finished single shots.
#include "SoundTest.h"

using namespace soundtest;
using yarvo::drawcore::cl_FModStream;
using yarvo::drawcore::i_SoundStream;

namespace {

class SoundStream : public cl_SoundEngineTest {};

// A stream is read through the file system only: a playable file outside the data folder cannot
// be reached by climbing out of the stream folder or by naming it absolutely, and ".." is refused
// even where it would stay inside.
TEST_F(SoundStream, NamesThatLeaveTheDataFolderAreRefused) {
  char folder[] = "/tmp/orvelii-outside-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string const outside = folder;
  std::string const leaf = outside.substr(outside.rfind('/') + 1);
  ASSERT_TRUE(fx::WriteFile(outside + "/outside.ogg",
                            fx::EncodeOgg(1, kRate, fx::Sine(1, kRate, 0.2, 440.0, 0.5))));
  std::string const names[] = {"../../" + leaf + "/outside.ogg", outside + "/outside.ogg",
                               "../msx/theme.ogg"};
  for (std::string const& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(m_pEngine->GetStreamCS(name.c_str(), "c1"), nullptr);
    EXPECT_FALSE(m_pEngine->DoSingleShotStream(name.c_str(), 1.0f, "c1"));
  }
  EXPECT_EQ(m_pEngine->GetStreamCount(), 0);
  EXPECT_NE(m_pEngine->GetStreamCS("THEME.ogg", "c1"), nullptr);
  std::error_code error;
  std::filesystem::remove_all(outside, error);
}

TEST_F(SoundStream, PlaysCountedAndEndlessly) {
  auto* counted = static_cast<cl_FModStream*>(m_pEngine->GetStreamCS("theme.ogg", "c1"));
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(counted->GetLengthMs(), 600);
  EXPECT_GT(counted->GetLength(), 0);  // bytes of the file
  EXPECT_EQ(counted->GetTime(), -1);   // no voice yet
  counted->SetLoopCount(2);
  ASSERT_TRUE(counted->Play(false));
  EXPECT_TRUE(m_pEngine->IsStreamPlaying("theme", false));
  Frame(300);
  EXPECT_GE(counted->GetTime(), 250);
  Frame(600);
  EXPECT_TRUE(counted->IsPlaying());  // the second run through the file
  Frame(400);
  EXPECT_FALSE(counted->IsPlaying());
  EXPECT_EQ(counted->GetFModChannel(), -1);  // a counted stream gives up its voice

  counted->SetLoopCount(0);
  ASSERT_TRUE(counted->Play(false));
  for (int frame = 0; frame < 30; ++frame) Frame(100);
  EXPECT_TRUE(counted->IsPlaying());
  EXPECT_TRUE(m_pEngine->IsStreamPlaying("theme.ogg", true));  // and stops it
  EXPECT_FALSE(counted->IsPlaying());
  EXPECT_FALSE(m_pEngine->IsStreamPlaying("theme.ogg", false));
}

TEST_F(SoundStream, PausesAndResumes) {
  i_SoundStream* stream = m_pEngine->GetStreamCS("Theme.OGG", "c1");  // any case finds it
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(stream->Play(false));
  Frame(100);
  EXPECT_TRUE(stream->SetPaused(true));
  EXPECT_TRUE(stream->IsPaused());
  int const time = stream->GetTime();
  Frame(300);
  EXPECT_EQ(stream->GetTime(), time);
  EXPECT_TRUE(stream->Play(false));  // resumes
  EXPECT_FALSE(stream->IsPaused());
  Frame(100);
  EXPECT_GT(stream->GetTime(), time);
  stream->SetTime(0);
  EXPECT_LT(stream->GetTime(), 50);
}

TEST_F(SoundStream, ReservesItsChannelAndSharesTheFile) {
  i_SoundStream* first = m_pEngine->GetStreamCS("theme.ogg", "c1");
  i_SoundStream* second = m_pEngine->GetStreamCS("theme.ogg", "c2");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(m_pEngine->GetCacheSize(), 1);
  EXPECT_EQ(m_pEngine->FindSoundData("theme.ogg")->m_Users, 2);
  EXPECT_TRUE(m_pEngine->ReserveStreamChannel(first, true));
  EXPECT_FALSE(m_pEngine->ReserveStreamChannel(nullptr, true));
  m_pEngine->FreeStream(second);
  m_pEngine->FreeStream(first);
  EXPECT_EQ(m_pEngine->GetStreamCount(), 0);
  EXPECT_NE(m_pEngine->FindSoundData("theme.ogg"), nullptr);  // expires later
}

TEST_F(SoundStream, SingleShotsAreDeletedWhenTheyEnd) {
  EXPECT_TRUE(m_pEngine->DoSingleShotStream("theme.ogg", 0.5f, "c1"));
  EXPECT_EQ(m_pEngine->GetStreamCount(), 1);
  Frame(300);
  EXPECT_EQ(m_pEngine->GetStreamCount(), 1);
  Frame(400);
  EXPECT_EQ(m_pEngine->GetStreamCount(), 0);
}

}  // namespace
