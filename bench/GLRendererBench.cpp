// The OpenGL back end under Mesa's software driver in a private Xvfb, at 1280 x 720: the sample
// world's ground from the start view over a town with the GUI's demo panel shown (frames per
// second), and the GUI layer alone (its time per frame). Anchors in the same run: the ground's
// vertex and index buffers drawn by a bare OpenGL loop, and the same GUI quads in one batched
// draw; the ratios (ours over the anchor, median of rounds) are reported as counters. Without
// Xvfb or OpenGL 3.3 the benchmarks report the reason and skip.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "GLSetUp.h"
#include "GLRenderer.h"
#include "Screen.h"
#include "Terrain.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "glrenderer/GLRenderer.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "playcore/Game.h"
#include "playcore/WindowManager.h"
#include "renderer/Renderer.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/ResourceManager.h"
#include "window/GL.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace {

using namespace yarvo;
using services::cl_Matrix3x4;
using services::cl_Vector3;

// Three benchmarks share one st_GLWorld, built by whichever of them first calls GLRendererWorld
// and torn down at the process's end; each checks m_Ready and skips with m_Why if the set-up
// stopped early. Two of them time camera frames through Frame. The third copies the ground and the
// GUI quads into plain buffers, draws them with bare OpenGL into a framebuffer of its own, and
// relates our times to those. Both sides use the same OpenGL context, so state left bound by one
// is seen by the other.
constexpr int kGLRendererWidth = 1280;
constexpr int kGLRendererHeight = 720;

// An empty game node: its hooks succeed at once and add no work of their own to the set-up.
class cl_GLRendererBenchGame : public playcore::i_Game {
 public:
  cl_GLRendererBenchGame() : i_Game(false) {}
  bool InitGameSpecific() override { return true; }
  bool ExitGameSpecific() override { return true; }
};

// One frame of the camera, finished; shown in the window unless `shown` is false (flags 4).
void Frame(drawcore::i_Camera3D& camera, bool shown = true) {
  camera.SetupFrame(0.0f, 0.0f, true);
  camera.RenderFrame(0.0f, 0.0f, shown ? 0 : 4);
  // Waits until the driver has carried out every command, so the time covers the drawing and not
  // just the handing over of commands. The bare loops end the same way, which keeps the ratios
  // fair.
  glFinish();
}

// The whole set-up, made once for the process.
struct st_GLWorld {
  // Becomes true only at the end of the constructor, after the unmeasured frames. Each early
  // return leaves it false with the reason in m_Why.
  bool m_Ready = false;
  std::string m_Why;
  // Carries the process id, so that two runs at the same time do not share a directory; the
  // destructor removes it.
  std::filesystem::path m_Write;
  drawcore::i_Renderer3D* m_pRenderer = nullptr;
  cl_SmartPointer<drawcore::i_World3D> m_spWorld;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera, m_spGuiCamera;
  cl_SmartPointer<cl_GLRendererBenchGame> m_spGame;

  // The order matters: renderer, services and database, game node, GUI, then scene and cameras, as
  // later steps use the earlier ones. An early return still completes the construction, so the
  // destructor runs for a half-made set-up too and meets null pointers and unregistered nodes.
  st_GLWorld() {
    m_Write =
        std::filesystem::temp_directory_path() / ("orvelii-glbench-" + std::to_string(getpid()));
    gltest::st_GLStart const start =
        gltest::StartGLRenderer("OrvelII benchmark", kGLRendererWidth, kGLRendererHeight, m_Write);
    m_pRenderer = start.m_pRenderer;
    if (start.m_Result != gltest::en_GLStart::EN_READY) {
      m_Why = start.m_Why;
      return;
    }
    services::cl_ResourceManager::GetInstance()->Init("", 1 << 22, 1 << 22, false);
    services::cl_Database* database = services::cl_Database::Create();
    if (!database->Import("db/tables.dbt")) {
      m_Why = "no database";
      return;
    }
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    core->RegisterNode(*database, "\\Database", true);
    m_spGame = new cl_GLRendererBenchGame();
    core->RegisterNode(*m_spGame, "\\Application\\Game");
    playcore::cl_WindowManager* manager = playcore::cl_WindowManager::GetInstance();
    // The panel is loaded only if Init succeeded, as the test stops at the first failure.
    if (!manager->Init(kGLRendererWidth, kGLRendererHeight, m_pRenderer, false) ||
        !manager->LoadPanel("gui/demo/controls.gui")) {
      m_Why = "no GUI demo panel";
      return;
    }
    m_spWorld = m_pRenderer->CreateWorld("World3D");
    kernel::cl_PropertyHolder description;
    gltest::DescribeSampleGround(description);
    m_spScene = m_spWorld->CreateScene(description, 0, 0);
    if (!m_spScene) {
      m_Why = "no sample ground";
      return;
    }
    m_spCamera = m_pRenderer->CreateCamera();
    m_spCamera->SetScene(m_spScene);
    m_spCamera->SetClipRange(20.0f, 40000.0f);
    // The start view: over the western town, looking down at it.
    gltest::LookAt(*m_spCamera, {-2200, 1800, -2600}, {-2200, 117, 0});
    // This camera gets no scene, so its frames hold the GUI without the ground.
    m_spGuiCamera = m_pRenderer->CreateCamera();
    // The window manager draws just this once. The measured GUI frames repeat the camera's
    // rendering and do not include this call.
    manager->Draw();
    // The first frame makes the ground's buffers and uploads the textures: not measured.
    Frame(*m_spCamera);
    Frame(*m_spGuiCamera);
    m_Ready = true;
  }

  // Undoes the set-up at the process's end, the private Xvfb last: a server must not outlive
  // the run that started it.
  ~st_GLWorld() {
    // Released in reverse order of making: cameras before the scene they show, the scene before
    // its world, and all of them before the renderer is destroyed below.
    m_spGuiCamera = nullptr;
    m_spCamera = nullptr;
    m_spScene = nullptr;
    m_spWorld = nullptr;
    playcore::cl_WindowManager::ReleaseInstance();
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    // The set-up may have stopped before the node was registered, so both the pointer and the node
    // are checked. The Database node below is tested for the same reason.
    if (m_spGame && core->FindNode("\\Application\\Game"))
      core->UnregisterNode("\\Application\\Game");
    m_spGame = nullptr;
    if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
    services::cl_Database::DestroyInstance();
    services::cl_ResourceManager::DestroyInstance();
    drawcore::i_Renderer3D::DestroyRenderer3D();
    services::cl_FileSystem::DestroyInstance();
    platform::window::testing::Reset();
    platform::window::testing::StopVirtualDisplay();
    if (!m_Write.empty()) std::filesystem::remove_all(m_Write);
  }
};

st_GLWorld& GLRendererWorld() {
  // Made on the first call and kept until the process exits. A failed set-up is not tried again:
  // later benchmarks get the same object and report the same reason.
  static st_GLWorld world;
  return world;
}

platform::glrenderer::cl_GLRenderer& GL() {
  // The cast's result is dereferenced untested, so callers check m_Ready first, as both benchmarks
  // that use this do.
  return *::yarvo::DynamicCast<platform::glrenderer::cl_GLRenderer>(GLRendererWorld().m_pRenderer);
}

void BM_GLSampleWorldFrame(benchmark::State& state) {
  st_GLWorld& world = GLRendererWorld();
  if (!world.m_Ready) {
    state.SkipWithError(world.m_Why.c_str());
    return;
  }
  for (auto _ : state) Frame(*world.m_spCamera);
  // The rate divides the frames by the measured time: 50 frames in 2 seconds give 25.
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time is used because work on the driver's own threads would not count in the CPU time of
// the benchmark's thread.
BENCHMARK(BM_GLSampleWorldFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GLGuiLayer(benchmark::State& state) {
  st_GLWorld& world = GLRendererWorld();
  if (!world.m_Ready) {
    state.SkipWithError(world.m_Why.c_str());
    return;
  }
  for (auto _ : state) Frame(*world.m_spGuiCamera);
  platform::glrenderer::cl_GLDevice* device = GL().GetDevice();
  // Both counts are those of the last frame drawn, so they are read after the loop and are not
  // sums over the iterations.
  state.counters["quads"] = device->GetLastQuadCount();
  state.counters["draw_calls"] = device->GetLastDrawCalls();
}
BENCHMARK(BM_GLGuiLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bare program: position and colour, one matrix.
GLuint BareProgram(char const* vertex, char const* fragment) {
  auto compile = [](GLenum kind, char const* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
  };
  GLuint program = glCreateProgram();
  GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // The shaders are still attached, so this only marks them; OpenGL frees them when the caller
  // deletes the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  return program;
}

// Our frames against bare OpenGL: the ground without the GUI against its buffers drawn by a
// plain loop, and the GUI layer against its quads in one draw.
void BM_GLAnchorRatios(benchmark::State& state) {
  st_GLWorld& world = GLRendererWorld();
  if (!world.m_Ready) {
    state.SkipWithError(world.m_Why.c_str());
    return;
  }
  platform::glrenderer::cl_GLRenderer& gl = GL();
  auto* terrain =
      ::yarvo::DynamicCast<platform::renderer::cl_StandInTerrain>(world.m_spScene->GetTerrain());
  // The ground's vertices and triangles, as the device lays them out.
  int const w = terrain->GetHeightMapWidth(), h = terrain->GetHeightMapHeight();
  std::vector<float> vertices;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Twelve floats, 48 bytes: the position in the first three and the colour in the last four,
      // from byte 32. The bare program reads only these two; the five floats between keep the
      // vertex at its full width.
      float const v[12] = {terrain->GridToWorldX(float(i)),
                           terrain->GetGridHeight(i, j),
                           terrain->GridToWorldY(float(j)),
                           0,
                           1,
                           0,
                           0,
                           0,
                           0.4f,
                           0.6f,
                           0.3f,
                           1};
      vertices.insert(vertices.end(), v, v + 12);
    }
  std::vector<unsigned> indices;
  for (int j = 0; j + 1 < h; ++j)
    for (int i = 0; i + 1 < w; ++i) {
      // The corners of one grid cell, shared by its two triangles. With w = 4, i = 1 and j = 2
      // they are a = 9, b = 10, c = 13 and d = 14, giving the triangles 9, 13, 10 and 10, 13, 14.
      unsigned const a = unsigned(j * w + i), b = a + 1, c = a + unsigned(w), d = c + 1;
      unsigned const q[6] = {a, c, b, b, c, d};
      indices.insert(indices.end(), q, q + 6);
    }
  // The GUI's quads, gathered from the layers as the device gathers them.
  std::vector<float> quads;
  for (auto const& layer : gl.GetRendererLayers()) {
    auto* own = ::yarvo::DynamicCast<platform::renderer::cl_StandInLayer>(layer.Get());
    if (!own) continue;
    // The draw order is kept because the quads are blended without a depth test, where a later
    // quad covers an earlier one.
    for (auto const& element : own->GetDrawOrder()) {
      auto add = [&](float const xy[8], float const uv[8], float const colour[4]) {
        // Splits the quad along the corners 0 and 2 into two triangles. Each quad thus adds 6
        // vertices of 8 floats, 48 floats in all, and the quad counter at the end relies on that
        // number.
        static int const kOrder[6] = {0, 1, 2, 0, 2, 3};
        for (int corner : kOrder) {
          float const v[8] = {xy[corner * 2],     xy[corner * 2 + 1], uv[corner * 2],
                              uv[corner * 2 + 1], colour[0],          colour[1],
                              colour[2],          colour[3]};
          quads.insert(quads.end(), v, v + 8);
        }
      };
      if (auto* picture =
              ::yarvo::DynamicCast<platform::renderer::cl_StandInScreenTexture>(element.Get())) {
        float xy[8], uv[8], colour[4], map[4];
        picture->GetQuad(xy, uv, colour, map);
        add(xy, uv, colour);
      } else if (auto* text =
                     ::yarvo::DynamicCast<platform::renderer::cl_StandInScreenElementTexture>(
                         element.Get())) {
        // Hands each quad of the text to the same lambda, so pictures and text end up in one list.
        // Elements of other types are left out.
        text->ForEachQuad(add);
      }
    }
  }

  // The anchors draw into this offscreen target, as large as the window, so that they fill the
  // same number of pixels without touching the window.
  GLuint fbo = 0, colour = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kGLRendererWidth, kGLRendererHeight, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kGLRendererWidth, kGLRendererHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);

  // Locations 0 and 3 must agree with the attribute pointers set for vao[0] below.
  GLuint const ground = BareProgram(
      "#version 330 core\nlayout(location=0) in vec3 p; layout(location=3) in vec4 c; uniform mat4 "
      "m; out vec4 v;"
      "void main(){ v = c; gl_Position = m * vec4(p, 1.0); }",
      "#version 330 core\nin vec4 v; out vec4 o; void main(){ o = v; }");
  // Turns GUI pixels into clip space with y pointing down: (0, 0) becomes (-1, 1) and (1280, 720)
  // becomes (1, -1). The 640 and 360 are half the window size written out, so they must change
  // together with kGLRendererWidth and kGLRendererHeight.
  GLuint const flat = BareProgram(
      "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t; "
      "layout(location=2) in vec4 c;"
      "out vec2 u; out vec4 v; void main(){ u = t; v = c;"
      " gl_Position = vec4(p.x / 640.0 - 1.0, 1.0 - p.y / 360.0, 0.0, 1.0); }",
      "#version 330 core\nin vec2 u; in vec4 v; uniform sampler2D s; out vec4 o;"
      " void main(){ o = v * texture(s, u); }");
  // One texture for every quad, as one atlas would serve them all.
  GLuint atlas = 0;
  {
    std::vector<unsigned char> pixels(256 * 256 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The default minifying filter expects mipmaps. With only level 0 uploaded the texture would
    // be incomplete and would not sample its pixels, so a filter without mipmaps is set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  GLuint vao[2], vbo[3];
  glGenVertexArrays(2, vao);
  glGenBuffers(3, vbo);
  glBindVertexArray(vao[0]);
  glBindBuffer(GL_ARRAY_BUFFER, vbo[0]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be made while vao[0] is bound; bareGround
  // then binds the vertex array alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(unsigned)),
               indices.data(), GL_STATIC_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 48, nullptr);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 48, reinterpret_cast<void*>(32));
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(3);
  glBindVertexArray(vao[1]);
  glBindBuffer(GL_ARRAY_BUFFER, vbo[2]);
  // A pointer call stores the buffer bound at that moment, not its contents, so vbo[2] may still
  // be empty here. bareQuads fills it on each frame.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
  for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
  // Unbound so that later buffer or attribute calls of the renderer cannot change vao[1].
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // The camera's own view and projection, so both draw the same pixels.
  float matrix[16];
  {
    drawcore::i_Camera3D& camera = *world.m_spCamera;
    cl_Vector3 eye;
    camera.GetWorldPosition(eye);
    cl_Vector3 const x = camera.GetRightVector(), y = camera.GetUpVector(),
                     z = camera.GetDirection();
    float nearDistance = 0, farDistance = 0;
    camera.GetClipRange(nearDistance, farDistance);
    // The view width is taken at distance 1, and the aspect ratio acts as height over width. A
    // width of 2 and a ratio of 0.5625 give half = 0.5625, so a point that high at distance 1
    // lands on the upper edge.
    float const width = camera.GetViewWidth(), half = 0.5f * width * camera.GetAspectRatio();
    float const a = 2.0f / width, c = 1.0f / half;
    // Maps depth to -1 at the near plane and 1 at the far one. With 20 and 40000, e is about 1.001
    // and g about -40.02; a depth of 20 gives 20.02 - 40.02 = -20, which divided by w = 20 is -1.
    float const e = (farDistance + nearDistance) / (farDistance - nearDistance);
    float const g = -2.0f * farDistance * nearDistance / (farDistance - nearDistance);
    // The last row is the view direction itself, so w becomes the depth along it and the division
    // by w gives the perspective.
    cl_Vector3 const rows[4] = {x * a, y * c, z * e, z};
    float const constants[4] = {0, 0, g, 0};
    for (int r = 0; r < 4; ++r) {
      matrix[r * 4] = rows[r].x, matrix[r * 4 + 1] = rows[r].y, matrix[r * 4 + 2] = rows[r].z;
      // Subtracting the row's product with the eye position moves the eye to the origin before the
      // row is applied.
      matrix[r * 4 + 3] = constants[r] - rows[r].Dot(eye);
    }
  }
  auto bareGround = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, kGLRendererWidth, kGLRendererHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(ground);
    // The matrix is stored row by row while OpenGL expects columns, hence GL_TRUE to transpose it.
    // The uniform goes to the program in use, so glUseProgram has to come first.
    glUniformMatrix4fv(glGetUniformLocation(ground, "m"), 1, GL_TRUE, matrix);
    glBindVertexArray(vao[0]);
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
    glFinish();
  };
  auto bareQuads = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, kGLRendererWidth, kGLRendererHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(flat);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
    // A sampler object left on this unit would override the filters set on the atlas texture.
    glBindSampler(0, 0);
    glBindVertexArray(vao[1]);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[2]);
    // The quads are uploaded anew on every frame, so the anchor's time includes the transfer as
    // well as the draw.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(float)), quads.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads.size() / 8));
    // Blending is switched off again so that it does not carry over into the next frame drawn in
    // this context.
    glDisable(GL_BLEND);
    glFinish();
  };
  // The ground frame of ours without the GUI: the renderer's layers are taken off meanwhile.
  // Neither side shows its picture in the window here: the anchors draw only.
  auto layers = gl.GetRendererLayers();
  // Both sides are timed over the same number of frames, so their times can be divided directly.
  constexpr int kReps = 5;
  double sceneRatio = 0.0, guiRatio = 0.0;
  for (auto _ : state) {
    // Walks the copy taken above, since the renderer's own list changes with each removal.
    for (auto const& layer : layers) gl.RemoveLayer2D(layer);
    sceneRatio = bench::MedianRatio(
        [&] { return bench::SecondsFor([&] { Frame(*world.m_spCamera, false); }, kReps); },
        [&] { return bench::SecondsFor(bareGround, kReps); }, 5);
    // The layers must be back before the GUI is timed, or its camera would have nothing to draw.
    // They return in their former order.
    for (auto const& layer : layers) gl.AddLayer2D(layer);
    guiRatio = bench::MedianRatio(
        [&] { return bench::SecondsFor([&] { Frame(*world.m_spGuiCamera, false); }, kReps); },
        [&] { return bench::SecondsFor(bareQuads, kReps); }, 5);
  }
  state.counters["ground_vs_bare_loop"] = sceneRatio;
  state.counters["gui_vs_one_draw"] = guiRatio;
  state.counters["gui_quads"] = double(quads.size() / 48);
  glDeleteVertexArrays(2, vao);
  glDeleteBuffers(3, vbo);
  glDeleteProgram(ground);
  glDeleteProgram(flat);
  glDeleteTextures(1, &atlas);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &colour);
  glDeleteRenderbuffers(1, &depth);
}
// One iteration is enough, as the body repeats its own rounds; another would only overwrite both
// ratios.
BENCHMARK(BM_GLAnchorRatios)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
