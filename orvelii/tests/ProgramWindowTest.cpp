// The built program in a process of its own under a private Xvfb with Mesa's software driver: it
// draws the sample world in its window with the OpenGL renderer, which its log names; told to
// run headless it names the stand-in renderer; with OpenGL switched off it starts the game on the
// stand-in after one log line. Without Xvfb the test is skipped with the reason (a failure under
// CI=true or ORVELII_REQUIRE_GL=1).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PictureCompare.h"
#include "orvelii/ProgramEntry.h"
#include "window/Testing.h"

extern char** environ;

namespace programtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool GLRequired() {
  char const* ci = std::getenv("CI");
  char const* required = std::getenv("ORVELII_REQUIRE_GL");
  return (ci && std::string(ci) == "true") || (required && std::string(required) == "1");
}

std::string FileText(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> LinesWith(std::string const& text, std::string const& part) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(part) != std::string::npos) lines.push_back(line);
  return lines;
}

// The program started with its own write root and the environment changed as asked (an empty
// value removes the variable); what it prints goes to "out.txt" there.
class cl_Program {
 public:
  cl_Program(fs::path const& user, std::map<std::string, std::string> const& changes,
             std::vector<std::string> arguments = {})
      : m_User(user) {
    fs::create_directories(user);
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      std::string const text(*entry);
      std::size_t const equals = text.find('=');
      if (equals != std::string::npos)
        environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    environment["ORVELII_USER_DIR"] = user.string();
    environment["XDG_RUNTIME_DIR"] = user.string();  // a single-copy mutex of its own
    environment["ORVELII_AUDIO"] = "null";
    environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    environment.erase("ORVELII_HEADLESS");
    environment.erase("ORVELII_NO_GL");
#if defined(__SANITIZE_ADDRESS__)
    // The program opens X11 video and the GL driver for its whole life: their blocks kept for
    // the process's life cannot be told apart by the leak checker (see cl_OutsideLibraryLeaks),
    // and a leak report would change the exit code this test reads. Memory errors still stop it.
    environment["LSAN_OPTIONS"] = "detect_leaks=0";
#endif
    for (auto const& [name, value] : changes) {
      if (value.empty())
        environment.erase(name);
      else
        environment[name] = value;
    }
    std::vector<std::string> texts;
    for (auto const& [name, value] : environment) texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : texts) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = ORVELII_PROGRAM;
    std::vector<char*> argv = {program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string const out = (user / "out.txt").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
      m_Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~cl_Program() {
    if (m_Pid > 0) {
      kill(m_Pid, SIGKILL);
      waitpid(m_Pid, nullptr, 0);
    }
  }

  bool Started() const { return m_Pid > 0; }
  std::string Printed() const { return FileText(m_User / "out.txt"); }
  std::string Log() const { return FileText(m_User / "logfile.log"); }

  // Waits until the program has printed its start line (its world is loaded and running); false
  // when it ended first or the time ran out.
  bool WaitForStart(std::chrono::seconds limit) {
    auto const end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Printed().rfind("OrvelII: ", 0) == 0) return true;
      if (HasEnded()) return false;
      std::this_thread::sleep_for(200ms);
    }
    return false;
  }
  // The exit code once the program ended within the limit, else -1 (it is then killed).
  int WaitForEnd(std::chrono::seconds limit) {
    auto const end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (HasEnded()) return m_Code;
      std::this_thread::sleep_for(200ms);
    }
    return -1;
  }
  void Stop() {
    if (m_Pid > 0) kill(m_Pid, SIGTERM);
    WaitForEnd(30s);
  }

 private:
  bool HasEnded() {
    if (m_Pid <= 0) return true;
    int status = 0;
    if (waitpid(m_Pid, &status, WNOHANG) != m_Pid) return false;
    m_Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_Pid = -1;
    return true;
  }

  fs::path m_User;
  pid_t m_Pid = -1;
  int m_Code = -1;
};

struct st_Shot {
  int m_Width = 0, m_Height = 0;
  std::vector<std::uint8_t> m_Rgb;
  // The share of pixels whose red, green and blue pass the test.
  template <class F>
  double Share(F&& test) const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < m_Rgb.size(); i += 3)
      count += test(m_Rgb[i], m_Rgb[i + 1], m_Rgb[i + 2]);
    return m_Rgb.empty() ? 0.0 : double(count) / double(m_Rgb.size() / 3);
  }
  // The mean of red, green and blue over the picture, 0 to 255.
  double Brightness() const {
    double sum = 0.0;
    for (std::uint8_t value : m_Rgb) sum += value;
    return m_Rgb.empty() ? 0.0 : sum / double(m_Rgb.size());
  }
  double DrawnShare() const {
    return Share([](int r, int g, int b) { return r > 8 || g > 8 || b > 8; });
  }
};

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = fs::temp_directory_path() /
             ("orvelii-window-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Root);
    std::string why;
    if (!yarvo::platform::window::testing::StartVirtualDisplay(why)) {
      if (GLRequired())
        FAIL() << "no X server for the test: " << why;
      else
        GTEST_SKIP() << "no X server for the test: " << why;
    }
  }
  void TearDown() override {
    yarvo::platform::window::testing::StopVirtualDisplay();
    fs::remove_all(m_Root);
  }

  // Reads the program's window until something is drawn there and the picture has settled (the
  // game opens with a fade-in from black), or the time runs out.
  static st_Shot ShootWindow(std::chrono::seconds limit) {
    st_Shot shot;
    auto const end = std::chrono::steady_clock::now() + limit;
    std::string why;
    double lastBright = -1.0;
    while (std::chrono::steady_clock::now() < end) {
      if (yarvo::platform::window::testing::ReadShownWindow(
              yarvo::orvelii::kProductTitle, shot.m_Width, shot.m_Height, shot.m_Rgb, why) &&
          shot.DrawnShare() > 0.5) {
        double const bright = shot.Brightness();
        if (lastBright >= 0.0 && std::abs(bright - lastBright) < 0.01 * bright) break;
        lastBright = bright;
      }
      std::this_thread::sleep_for(500ms);
    }
    return shot;
  }

  fs::path m_Root;
};

TEST_F(ProgramWindowTest, TheProgramDrawsTheSampleWorldInItsWindow) {
  cl_Program program(m_Root / "user", {});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.WaitForStart(240s)) << program.Printed();
  std::string const log = program.Log();
  EXPECT_EQ(LinesWith(log, "cl_GLRenderer: drawing").size(), 1u) << log.substr(0, 2000);
  EXPECT_EQ(LinesWith(log, "cl_StandInRenderer").size(), 0u);
  if (LinesWith(log, "cl_GLRenderer: drawing").empty()) {
    program.Stop();
    if (GLRequired()) FAIL() << "no OpenGL 3.3 core here";
    GTEST_SKIP() << "no OpenGL 3.3 core on this display";
  }

  st_Shot const shot = ShootWindow(120s);
  ASSERT_GT(shot.m_Width, 0) << "no window to read";
  {
    std::ofstream ppm(fs::path(ORVELII_PROGRAM).parent_path() / "program-window.ppm",
                      std::ios::binary);
    ppm << "P6\n" << shot.m_Width << " " << shot.m_Height << "\n255\n";
    ppm.write(reinterpret_cast<char const*>(shot.m_Rgb.data()),
              static_cast<std::streamsize>(shot.m_Rgb.size()));
  }
  // The start view over a town: ground, buildings lit on one side and in shade on the other, and
  // the lake, not a black or one-coloured frame.
  EXPECT_GT(shot.DrawnShare(), 0.5) << "the window is not black";
  EXPECT_GT(shot.Share([](int r, int g, int b) { return g > r && g > b; }), 0.05) << "ground";
  EXPECT_GT(shot.Share([](int r, int g, int b) { return r > g && g > b && r > 100; }), 0.05)
      << "sunlit walls";
  EXPECT_GT(shot.Share([](int r, int g, int b) { return b > r + 20 && b > g + 10; }), 0.05)
      << "shaded walls and water";

  EXPECT_TRUE(yarvo::platform::window::testing::CloseShownWindow(yarvo::orvelii::kProductTitle));
  EXPECT_EQ(program.WaitForEnd(120s), 0) << "closing the window ends the game";
}

// "TestSuite=1" in a window: the renderer test scene runs on OpenGL, and closing the window ends
// it as it ends a game (exit code 0). The screen element covers the window's left 512 columns
// with the portal camera's picture of its cube and the label "FPS:": it looks like its reference.
// Right of it the main camera looks from where the scene starts it, the origin, where the test
// character and the first flag stand: it sees their insides above its eye level, lit by the sun
// that the scene turns 100 degrees a second, so that column is checked by its colour alone.
TEST_F(ProgramWindowTest, TheTestSceneRunsInAWindowAndClosingItEndsTheGame) {
  cl_Program program(m_Root / "user", {}, {"TestSuite=1"});
  ASSERT_TRUE(program.Started());
  st_Shot shot;
  std::string why;
  auto read = [&] {
    return yarvo::platform::window::testing::ReadShownWindow(
        yarvo::orvelii::kProductTitle, shot.m_Width, shot.m_Height, shot.m_Rgb, why);
  };
  auto const end = std::chrono::steady_clock::now() + 180s;
  while (std::chrono::steady_clock::now() < end && !(read() && shot.DrawnShare() > 0.05))
    std::this_thread::sleep_for(500ms);
  // The first frames load the textures they show.
  std::this_thread::sleep_for(2s);
  read();
  std::string const log = program.Log();
  if (LinesWith(log, "cl_GLRenderer: drawing").empty()) {
    program.Stop();
    if (GLRequired()) FAIL() << "no OpenGL 3.3 core here";
    GTEST_SKIP() << "no OpenGL 3.3 core on this display";
  }
  ASSERT_EQ(std::vector<int>({shot.m_Width, shot.m_Height}), std::vector<int>({640, 480}))
      << "the window's size: " << why;
  constexpr int kElement = 512;
  gltest::st_Picture element{kElement, shot.m_Height, {}};
  for (int y = 0; y < shot.m_Height; ++y) {
    auto const row = shot.m_Rgb.begin() + std::ptrdiff_t(y) * shot.m_Width * 3;
    element.m_Rgb.insert(element.m_Rgb.end(), row, row + kElement * 3);
  }
  gltest::ExpectPictureLooksLike(element, kElement / 8, shot.m_Height / 8, ORVELII_GL_REFERENCE_DIR,
                                 ORVELII_GL_OUTPUT_DIR, "test-scene");
  // The portal's cube covers too few of the reference's pixels to fail it alone: its grass.
  int grass = 0;
  int lit = 0;
  for (int y = 0; y < shot.m_Height; ++y) {
    for (int x = 0; x < shot.m_Width; ++x) {
      std::size_t const at = (static_cast<std::size_t>(y) * shot.m_Width + x) * 3;
      int const r = shot.m_Rgb[at], g = shot.m_Rgb[at + 1], b = shot.m_Rgb[at + 2];
      if (x < kElement) grass += g > r + 20 && g > b + 20 ? 1 : 0;
      if (x >= kElement && y < shot.m_Height / 2)
        lit += std::min({r, g, b}) > 150 && std::max({r, g, b}) - std::min({r, g, b}) < 16;
    }
  }
  EXPECT_GT(grass, 50) << "the portal camera's cube";
  EXPECT_GT(lit, (shot.m_Width - kElement) * shot.m_Height / 2 * 9 / 10)
      << "the lit insides of the character and the flag above the main camera's eye level";
  EXPECT_TRUE(yarvo::platform::window::testing::CloseShownWindow(yarvo::orvelii::kProductTitle));
  EXPECT_EQ(program.WaitForEnd(60s), 0) << "closing the window ends the test scene as a game";
}

// Without drawing the game runs all the same on the stand-in renderer: told to run headless the
// game names the stand-in itself; with OpenGL switched off it names the OpenGL renderer, which says
// in one line that it answers as the stand-in, and the window still opens and closes. The window
// shows the start screen first, which ends by its time; headless there is none.
TEST_F(ProgramWindowTest, WithoutDrawingTheGameStartsOnTheStandIn) {
  struct st_Case {
    char const* m_Variable;
    char const* m_RunMode;        // in the start line
    char const* m_Renderer;       // the game's choice in the log
    std::size_t m_FallbackLines;  // lines of the OpenGL renderer that it draws nothing
    std::size_t m_StartScreens;   // start screens shown and ended
  } const cases[] = {
      {"ORVELII_HEADLESS", "OrvelII: headless", "renderer cl_StandInRenderer", 0, 0},
      {"ORVELII_NO_GL", "OrvelII: windowed", "renderer cl_GLRenderer", 1, 1},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Variable);
    cl_Program program(m_Root / c.m_Variable, {{c.m_Variable, "1"}});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForStart(240s)) << program.Printed();
    EXPECT_EQ(program.Printed().rfind(c.m_RunMode, 0), 0u) << program.Printed();
    std::string const log = program.Log();
    EXPECT_EQ(LinesWith(log, c.m_Renderer).size(), 1u);
    EXPECT_EQ(LinesWith(log, "CompanyLogo: the start screen is shown").size(), c.m_StartScreens);
    EXPECT_EQ(LinesWith(log, "CompanyLogo: the start screen has ended").size(), c.m_StartScreens);
    std::vector<std::string> const gl = LinesWith(log, "cl_GLRenderer:");
    ASSERT_EQ(gl.size(), c.m_FallbackLines) << ::testing::PrintToString(gl);
    if (c.m_FallbackLines > 0) {
      EXPECT_NE(gl.front().find(
                    "ORVELII_NO_GL=1; nothing is drawn, the renderer answers as the stand-in"),
                std::string::npos)
          << gl.front();
      EXPECT_TRUE(
          yarvo::platform::window::testing::CloseShownWindow(yarvo::orvelii::kProductTitle));
      EXPECT_EQ(program.WaitForEnd(120s), 0) << "closing the window ends the game";
    } else {
      program.Stop();
    }
  }
}

}  // namespace
}  // namespace programtest
