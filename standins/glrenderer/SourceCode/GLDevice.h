// The OpenGL side of the back end: our two shader programs, the off-screen picture every camera
// draws into (the window shows a copy), the GPU copies of the stand-in's textures, terrains and
// model meshes, and the drawing of scenes and 2D layers from the stand-in's state. Main thread
// only, with the window layer's context current.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Model.h"
#include "kernel/SmartPointer.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Layer2D;
class i_Object2D;
class i_Object3D;
class i_Renderer3D;
class i_Texture;
}  // namespace yarvo::drawcore

namespace yarvo::platform::renderer {
class cl_StandInScene;
class cl_StandInTerrain;
class cl_StandInTexture;
}  // namespace yarvo::platform::renderer

namespace yarvo::platform::glrenderer {

// What a camera hands the device for one view: its eye, axes and frustum at unit distance.
struct st_View {
  services::cl_Vector3 m_Eye, m_AxisX, m_AxisY, m_AxisZ;  // right, up, forward
  float m_Left = -0.5f, m_Right = 0.5f, m_Top = 0.375f, m_Bottom = -0.375f;
  float m_Near = 10.0f, m_Far = 10000.0f;
};

// A 2D quad: corners in pixels from the top left of the target (top left, top right, bottom
// right, bottom left), their texture coordinates, and a colour that scales the texture's.
struct st_Quad {
  float m_XY[8], m_UV[8], m_Colour[4];
};

// A pixel rectangle from the top left of the target.
struct st_Rect {
  int m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0;
};

class cl_GLDevice {
 public:
  cl_GLDevice();
  ~cl_GLDevice();
  cl_GLDevice(cl_GLDevice const&) = delete;
  cl_GLDevice& operator=(cl_GLDevice const&) = delete;

  // Needs a current context. False, with the reason, below OpenGL 3.3 core or when our shaders
  // do not build.
  bool Init(int width, int height, std::string& why);
  bool Resize(int width, int height);
  // Forgets every OpenGL object without deleting it: the context went first.
  void Abandon() { m_Ready = false; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }

  // Starts drawing into the screen picture or into an off-screen target of the given size.
  void BeginScreen();
  void BeginTarget(int width, int height);
  // Clears a rectangle of the current target to black and, when asked, its depth to far.
  void Clear(st_Rect const& rect, bool depth);
  // Draws the scene (terrain, water, models, particles and lights) through the view into the
  // rectangle of the current target.
  void DrawScene(renderer::cl_StandInScene& scene, st_View const& view, st_Rect const& rect,
                 drawcore::i_Renderer3D* renderer);
  // Draws a 2D layer over the whole current target.
  void DrawLayer(drawcore::i_Layer2D* layer);
  // Draws one textured rectangle over the current target (the cursor, a movie's picture).
  void DrawPicture(drawcore::i_Texture* texture, float x, float y, float width, float height);
  // Draws quads of one texture over the current target, in one batch (screen texts' glyphs).
  void DrawQuads(drawcore::i_Texture* texture, std::vector<st_Quad> const& quads);
  // The current target's pixels as RGBA rows from the top.
  void ReadPixels(std::vector<unsigned char>& rgba);
  // Copies the screen picture into the window's back buffer (the caller swaps).
  void PresentToWindow(int windowWidth, int windowHeight);
  // Forgets GPU copies whose stand-in object nobody else holds any more.
  void DropUnused();

  // The number of quads the last 2D layers drew, and in how many draw calls.
  int GetLastQuadCount() const { return m_QuadCount; }
  int GetLastDrawCalls() const { return m_DrawCalls2D; }

 private:
  struct st_Target {
    GLuint m_Fbo = 0, m_Colour = 0, m_Depth = 0;
    int m_Width = 0, m_Height = 0;
  };
  struct st_Texture {
    cl_SmartPointer<drawcore::i_Texture> m_spHeld;
    GLuint m_Name = 0;
    unsigned m_Generation = ~0u;
  };
  struct st_Geometry {
    GLuint m_Vao = 0, m_Vbo = 0, m_Ibo = 0;
    GLsizei m_Count = 0;
  };
  struct st_TerrainGeometry {
    cl_SmartPointer<renderer::cl_StandInTerrain> m_spHeld;
    unsigned m_Generation = ~0u;
    float m_Light[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};  // the lighting baked into the ground
    st_Geometry m_Ground, m_Water;
  };
  struct st_Draw;

  bool MakeTarget(st_Target& target, int width, int height);
  void FreeTarget(st_Target& target);
  void Bind(st_Target const& target);
  static void FreeGeometry(st_Geometry& geometry);
  // Vertices of 12 floats: position 3, normal 3, texture coordinate 2, colour 4.
  static void Upload(st_Geometry& geometry, std::vector<float> const& vertices,
                     std::vector<unsigned> const& indices);
  GLuint TextureOf(drawcore::i_Texture* texture);
  // The ground's buffers with the scene's light baked into its colours: ambient, sun colour and
  // sun direction, three values each. Made again when the terrain or the light changes.
  st_TerrainGeometry& TerrainOf(renderer::cl_StandInTerrain& terrain, float const light[9]);
  st_Geometry const* MeshOf(std::shared_ptr<renderer::st_ModelData const> const& model);
  drawcore::i_Texture* ModelTexture(drawcore::i_Object3D& object,
                                    renderer::st_ModelData const& model,
                                    drawcore::i_Renderer3D* renderer);
  void CollectObject(drawcore::i_Object3D* object, std::vector<st_Draw>& draws,
                     drawcore::i_Renderer3D* renderer);
  // 2D drawing over the whole current target, batched: quads of one texture and one state are
  // drawn together. Begin2D sets the state, AddQuad gathers, End2D draws what is left.
  void Begin2D();
  void AddQuad(float const xy[8], float const uv[8], float const colour[4], GLuint texture,
               bool point, float const map[4]);
  void End2D();
  void FlushQuads();

  bool m_Ready = false;
  int m_Width = 0, m_Height = 0;
  st_Target m_Screen, m_Offscreen;
  st_Target const* m_pCurrent = nullptr;
  GLuint m_Program3D[2] = {0, 0};  // for draws without and with a texture
  GLuint m_Program2D = 0;
  GLuint m_SamplerLinear = 0, m_SamplerPoint = 0;
  GLuint m_White = 0;
  st_Geometry m_Box;
  GLuint m_QuadVao = 0, m_QuadVbo = 0;
  std::map<drawcore::i_Texture*, st_Texture> m_Textures;
  std::vector<st_TerrainGeometry> m_Terrains;  // the few most recent
  std::map<std::shared_ptr<renderer::st_ModelData const>, st_Geometry> m_Meshes;
  std::set<std::string> m_MissingTextures;  // asked once, never again

  // The batch being gathered: x, y, u, v, r, g, b, a per vertex, six vertices a quad.
  std::vector<float> m_Batch;
  GLuint m_BatchTexture = 0;
  bool m_BatchPoint = false;
  float m_BatchMap[4] = {0, 0, 1, 1};  // the "GUIMap" shift and scale of the batch
  int m_QuadCount = 0, m_DrawCalls2D = 0;
};

}  // namespace yarvo::platform::glrenderer
