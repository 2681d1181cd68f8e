// Drawing the stand-in's state with OpenGL 3.3 core. Every picture is drawn into a framebuffer
// object of our own (the screen picture, or one of a render target's size), so that what the
// window shows, what a capture reads and what a test compares are the same pixels, and a hidden
// or covered window changes none of them.
#include "GLDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Camera.h"
#include "Effects.h"
#include "Mesh.h"
#include "Object.h"
#include "Scene.h"
#include "Screen.h"
#include "Terrain.h"
#include "Texture.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/RenderLog.h"
#include "drawcore/VectorProperty.h"

namespace yarvo::platform::glrenderer {

using namespace drawcore;
using renderer::cl_StandInLayer;
using renderer::cl_StandInObject;
using renderer::cl_StandInScene;
using renderer::cl_StandInScreenElementTexture;
using renderer::cl_StandInScreenTexture;
using renderer::cl_StandInTerrain;
using renderer::cl_StandInTexture;
using services::cl_Matrix3x4;
using services::cl_Vector3;

namespace {

// Our shaders; nothing from data ever reaches the compiler.
constexpr char const* kVertex3D = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColour;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform vec3 uSunDirection;
uniform vec3 uSunColour;
uniform vec3 uSceneAmbient;
uniform vec3 uDiffuse;
uniform vec3 uAmbient;
uniform bool uLit;
uniform float uAlpha;
out vec2 vUV;
out vec4 vShade;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  // Lit per vertex: the ground's grid is fine and the boxes' faces are flat. The light scales the
  // vertex colour, which a texture then scales again: the same as lighting the textured colour.
  vec3 light = vec3(1.0);
  if (uLit) {
    vec3 n = normalize(mat3(uModel) * aNormal);
    float facing = max(dot(n, -uSunDirection), 0.0);
    light = uSceneAmbient * uAmbient + uSunColour * facing * uDiffuse;
  }
  vShade = vec4(aColour.rgb * light, aColour.a * uAlpha);
  vUV = aUV;
  gl_Position = uViewProjection * world;
}
)";

// Built twice, with and without TEXTURED: the software driver samples a texture for every pixel
// a shader might sample it for, so the untextured ground, most of a picture, has a shader of its
// own that samples nothing.
constexpr char const* kFragment3D = R"(
in vec2 vUV;
in vec4 vShade;
uniform sampler2D uTexture;
uniform vec3 uEmissive;
out vec4 oColour;
void main() {
#ifdef TEXTURED
  vec4 shade = vShade * texture(uTexture, vUV);
#else
  vec4 shade = vShade;
#endif
  oColour = vec4(shade.rgb + uEmissive, shade.a);
}
)";

// Positions are pixels counted from the target's top left corner, turned into clip space with y
// flipped. On an 800 by 600 target (0, 0) becomes (-1, 1), (200, 150) becomes (-0.5, 0.5) and
// (800, 600) becomes (1, -1). uMap moves texture coordinates by its first two numbers after
// scaling them by its last two, so {0, 0, 1, 1} changes nothing.
constexpr char const* kVertex2D = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColour;
uniform vec2 uTargetSize;
uniform vec4 uMap;
out vec2 vUV;
out vec4 vColour;
void main() {
  vUV = aUV * uMap.zw + uMap.xy;
  vColour = aColour;
  gl_Position = vec4(aPosition.x / uTargetSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uTargetSize.y * 2.0, 0.0, 1.0);
}
)";

constexpr char const* kFragment2D = R"(#version 330 core
in vec2 vUV;
in vec4 vColour;
uniform sampler2D uTexture;
out vec4 oColour;
void main() { oColour = clamp(vColour, 0.0, 1.0) * texture(uTexture, vUV); }
)";

// Returns the shader's name, which the caller must delete, or 0 with the driver's message in why.
// On success why is left as it was.
GLuint Compile(GLenum kind, char const* source, std::string& why) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Filled with zeros so that the text ends properly even when the driver writes no message.
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    why = std::string("a shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Builds a program from two sources, or returns 0 with the reason in why. The fragment shader is
// compiled only once the vertex shader is good, so why holds the first failure and is not
// overwritten by a second one.
GLuint Link(char const* vertex, char const* fragment, std::string& why) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, why);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, why) : 0;
  if (!fs) {
    if (vs) glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked here; OpenGL frees them together with the program. Deleting
  // them now means that neither the failure path nor the program's owner has to remember them.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    why = "a shader program does not link";
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Gives -1 for a name the linked program does not use. The glUniform calls ignore -1 without an
// error, so a misspelt name shows up only as a wrong picture.
GLint Uniform(GLuint program, char const* name) { return glGetUniformLocation(program, name); }

// The bound vertex array's attributes 0, 1, ... as runs of floats of the given sizes, one vertex
// after the other in the bound array buffer.
void SetVertexLayout(std::initializer_list<int> sizes) {
  // Sizes {2, 2, 4} give a stride of 8 floats, 32 bytes, with the attributes at bytes 0, 8 and 16.
  // The array buffer must be bound before the call, because each glVertexAttribPointer stores the
  // buffer bound at that moment in the vertex array.
  int stride = 0;
  for (int size : sizes) stride += size;
  GLuint index = 0;
  std::size_t offset = 0;
  for (int size : sizes) {
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE,
                          static_cast<GLsizei>(stride * sizeof(float)),
                          reinterpret_cast<void*>(offset * sizeof(float)));
    glEnableVertexAttribArray(index++);
    offset += static_cast<std::size_t>(size);
  }
}

// The view and projection of a camera as one row-major matrix (x_clip = M · (p, 1)). The
// projection matches the stand-in's ProjectToScreen and GetPickRay exactly: a world point lands
// on the pixel those name.
void ViewProjection(st_View const& v, float out[16]) {
  // The four sides are measured on a plane at distance 1 from the eye, so a point at sideways
  // offset x and depth z lands at a * x / z + b. The left side gives -1 and the right side 1: with
  // left 0 and right 2, a is 1 and b is -1. Opposite sides must differ, and so must near and far,
  // or these divisions have a zero below them.
  float const a = 2.0f / (v.m_Right - v.m_Left),
              b = -(v.m_Left + v.m_Right) / (v.m_Right - v.m_Left);
  float const c = 2.0f / (v.m_Top - v.m_Bottom),
              d = -(v.m_Top + v.m_Bottom) / (v.m_Top - v.m_Bottom);
  // Maps depth to OpenGL's range of -1 to 1 after the division by w. With near 1 and far 3, e is 2
  // and g is -3: depth 1 gives (2 - 3) / 1 = -1 and depth 3 gives (6 - 3) / 3 = 1.
  float const e = (v.m_Far + v.m_Near) / (v.m_Far - v.m_Near);
  float const g = -2.0f * v.m_Far * v.m_Near / (v.m_Far - v.m_Near);
  // The rows make x, y, z and w of clip space. The last one is the bare forward axis, so w is the
  // distance along the view; the division by it makes the perspective, and points behind the eye
  // get a negative w and are clipped.
  cl_Vector3 const rows[4][2] = {
      {v.m_AxisX * a + v.m_AxisZ * b, {}},
      {v.m_AxisY * c + v.m_AxisZ * d, {}},
      {v.m_AxisZ * e, {}},
      {v.m_AxisZ, {}},
  };
  float const constants[4] = {0.0f, 0.0f, g, 0.0f};
  for (int r = 0; r < 4; ++r) {
    cl_Vector3 const& axis = rows[r][0];
    out[r * 4 + 0] = axis.x;
    out[r * 4 + 1] = axis.y;
    out[r * 4 + 2] = axis.z;
    // Folds the move to the eye into the last column: axis · p - axis · eye is the same as axis ·
    // (p - eye).
    out[r * 4 + 3] = constants[r] - axis.Dot(v.m_Eye);
  }
}

// A world matrix of the stand-in (row vectors: p' = p · M) as a row-major column-vector matrix.
void ModelMatrix(cl_Matrix3x4 const& m, float out[16]) {
  // Transposes the 3 by 3 part and moves the translation from the fourth row to the fourth column.
  // A model at (5, 6, 7) therefore has 5, 6 and 7 in out[3], out[7] and out[11], which is where
  // DrawScene reads the position back when it sorts.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[i * 4 + j] = m.m[j][i];
    out[i * 4 + 3] = m.m[3][i];
  }
  out[12] = out[13] = out[14] = 0.0f;
  out[15] = 1.0f;
}

// Appends one vertex of 12 floats: position, normal, texture corner, colour. This order has to
// agree with the sizes {3, 3, 2, 4} in Upload and the locations in kVertex3D, and code that counts
// vertices divides the vector's size by 12.
void SetVertex(std::vector<float>& v, cl_Vector3 const& p, cl_Vector3 const& n, float u, float t,
               float const colour[4]) {
  float const values[12] = {p.x, p.y, p.z,       n.x,       n.y,       n.z,
                            u,   t,   colour[0], colour[1], colour[2], colour[3]};
  v.insert(v.end(), values, values + 12);
}

// The ground's colour by material where the scene has no colour image.
void MaterialColour(int material, float colour[4]) {
  static float const kPalette[8][3] = {
      {0.36f, 0.55f, 0.24f},  // open ground: grass
      {0.40f, 0.60f, 0.26f},  // meadow
      {0.55f, 0.42f, 0.28f},  // town ground and roads: trodden earth
      {0.42f, 0.47f, 0.30f},  // hills
      {0.76f, 0.70f, 0.50f},  // shallows: sand
      {0.30f, 0.28f, 0.22f},  // lake bed
      {0.50f, 0.50f, 0.50f},  // rock
      {0.62f, 0.58f, 0.45f},  // dry ground
  };
  // The cast to unsigned comes before the remainder, so a material outside the palette, even a
  // negative one, still picks one of the eight rows: 9 picks row 1 and -1 picks row 7.
  float const* c = kPalette[static_cast<unsigned>(material) % 8];
  colour[0] = c[0], colour[1] = c[1], colour[2] = c[2], colour[3] = 1.0f;
}

// A unit box from (0, 0, 0) to (1, 1, 1), each face with its own normal and texture corners.
void BoxVertices(std::vector<float>& v, std::vector<unsigned>& indices) {
  // Makes 24 vertices and 36 indices. Corners are not shared between faces, since a shared corner
  // could hold only one of the three normals that meet there.
  static float const kWhite[4] = {1, 1, 1, 1};
  struct st_Face {
    cl_Vector3 normal, origin, u, w;
  };
  // Each face is a corner and two edges from it. On the four upright faces the second edge points
  // up and the texture's v runs from 1 at the bottom to 0 at the top, so the first row of an image
  // lies at the top.
  st_Face const faces[6] = {
      {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, 1}, {1, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
  };
  for (st_Face const& f : faces) {
    // The number of vertices already in the vector, so the face's indices hold whatever was
    // appended before it.
    unsigned const first = static_cast<unsigned>(v.size() / 12);
    SetVertex(v, f.origin, f.normal, 0, 1, kWhite);
    SetVertex(v, f.origin + f.u, f.normal, 1, 1, kWhite);
    SetVertex(v, f.origin + f.u + f.w, f.normal, 1, 0, kWhite);
    SetVertex(v, f.origin + f.w, f.normal, 0, 0, kWhite);
    unsigned const quad[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
    indices.insert(indices.end(), quad, quad + 6);
  }
}

bool ReadVectorProperty(kernel::cl_PropertyHolder const& holder, char const* name,
                        cl_Vector3& value) {
  return cl_VectorProperty::GetValueVector(holder, name, value);
}

constexpr float kNoWater = -999999.0f;
constexpr float kNoMap[4] = {0, 0, 1, 1};  // texture coordinates as they stand
constexpr std::size_t kKeptTerrains = 4;

}  // namespace

// One model to draw, with what it is drawn with.
struct cl_GLDevice::st_Draw {
  // Borrowed from the device: its box, a cached mesh or a cached terrain. The draw must not
  // outlive that cache entry, and the geometry must not be empty.
  st_Geometry const* m_pGeometry;
  // Row by row for column vectors, as ModelMatrix writes it; it is sent with the transpose flag
  // set.
  float m_Model[16];
  // An OpenGL name owned by the device. The white texture here also means "untextured" and selects
  // the shader that samples nothing.
  GLuint m_Texture;
  cl_Vector3 m_Diffuse, m_Ambient, m_Emissive;
  // Between 0 and 1. Below 1 the draw goes to the sorted translucent pass, unless it is drawn
  // without the depth test.
  float m_Alpha;
  bool m_DepthTest;
  // Depth of the model's origin along the view, filled in by DrawScene for translucent draws
  // alone.
  float m_Distance;
};

cl_GLDevice::cl_GLDevice() = default;

// The deletions are OpenGL calls, so the context in which Init made these objects must still be
// current when the device goes away.
cl_GLDevice::~cl_GLDevice() {
  if (!m_Ready) return;
  for (auto& [texture, entry] : m_Textures) glDeleteTextures(1, &entry.m_Name);
  for (st_TerrainGeometry& terrain : m_Terrains) {
    FreeGeometry(terrain.m_Ground);
    FreeGeometry(terrain.m_Water);
  }
  for (auto& [model, geometry] : m_Meshes) FreeGeometry(geometry);
  FreeGeometry(m_Box);
  glDeleteVertexArrays(1, &m_QuadVao);
  glDeleteBuffers(1, &m_QuadVbo);
  glDeleteTextures(1, &m_White);
  glDeleteSamplers(1, &m_SamplerLinear);
  glDeleteSamplers(1, &m_SamplerPoint);
  for (GLuint program : m_Program3D) glDeleteProgram(program);
  glDeleteProgram(m_Program2D);
  FreeTarget(m_Screen);
  FreeTarget(m_Offscreen);
}

// Builds all that does not depend on a scene: programs, screen picture, samplers, white texture,
// box and the vertex array for quads. It needs a current context and must succeed before anything
// is drawn. On failure it returns false with the reason in why.
bool cl_GLDevice::Init(int width, int height, std::string& why) {
  // The version comes as ten times the major number plus the minor one, so 3.3 is 33, and a driver
  // with 31 is reported as "3.1".
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
    why = "the driver offers OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
          std::to_string(epoxy_gl_version() % 10) + ", not 3.3 core";
    return false;
  }
  // GLSL wants #version ahead of everything but comments and blanks, so kFragment3D has no such
  // line itself and the define is put in between here.
  std::string const plain = std::string("#version 330 core\n") + kFragment3D;
  std::string const textured = std::string("#version 330 core\n#define TEXTURED\n") + kFragment3D;
  // Each link waits for the one before it, so a program in m_Program2D proves that all three were
  // built, and why keeps the first failure. Index 0 is the untextured program and index 1 the
  // textured one; DrawScene picks by that number.
  m_Program3D[0] = Link(kVertex3D, plain.c_str(), why);
  m_Program3D[1] = m_Program3D[0] ? Link(kVertex3D, textured.c_str(), why) : 0;
  m_Program2D = m_Program3D[1] ? Link(kVertex2D, kFragment2D, why) : 0;
  if (!m_Program2D) return false;
  if (!MakeTarget(m_Screen, width, height)) {
    why = "the screen picture cannot be made";
    return false;
  }
  m_Width = width, m_Height = height;

  // A bound sampler replaces the texture's own filter settings. Textures here have a single level,
  // while a new texture object's default filter expects mipmaps; sampled without one of these
  // samplers they would count as incomplete.
  glGenSamplers(1, &m_SamplerLinear);
  glSamplerParameteri(m_SamplerLinear, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(m_SamplerLinear, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenSamplers(1, &m_SamplerPoint);
  glSamplerParameteri(m_SamplerPoint, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(m_SamplerPoint, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Without the clamp, linear filtering at a picture's border would mix in texels from the
  // opposite edge.
  for (GLuint sampler : {m_SamplerLinear, m_SamplerPoint}) {
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // One white texel: multiplying by it leaves a colour unchanged, so quads without a usable
  // texture can go through the same 2D shader.
  unsigned char const white[4] = {255, 255, 255, 255};
  glGenTextures(1, &m_White);
  glBindTexture(GL_TEXTURE_2D, m_White);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

  std::vector<float> vertices;
  std::vector<unsigned> indices;
  BoxVertices(vertices, indices);
  Upload(m_Box, vertices, indices);

  glGenVertexArrays(1, &m_QuadVao);
  glGenBuffers(1, &m_QuadVbo);
  glBindVertexArray(m_QuadVao);
  glBindBuffer(GL_ARRAY_BUFFER, m_QuadVbo);
  // Two floats of position, two of texture corner, four of colour, as in kVertex2D. The buffer has
  // no data yet; FlushQuads fills the same buffer object again and again, so this layout stays
  // valid.
  SetVertexLayout({2, 2, 4});
  glBindVertexArray(0);

  // A uniform is set on the program in use and stays with it, so the texture unit needs setting
  // only once. The untextured program has no uTexture to set.
  glUseProgram(m_Program3D[1]);
  glUniform1i(Uniform(m_Program3D[1], "uTexture"), 0);
  glUseProgram(m_Program2D);
  glUniform1i(Uniform(m_Program2D, "uTexture"), 0);
  glUseProgram(0);
  // Reads the error state once for the whole setup. An error still pending from calls made before
  // Init would be counted here too.
  m_Ready = glGetError() == GL_NO_ERROR;
  if (!m_Ready) why = "OpenGL reported an error while setting up";
  return m_Ready;
}

// The same size keeps the picture as it is. A new size makes a new picture whose pixels are
// undefined until cleared, and MakeTarget leaves framebuffer 0 bound, so BeginScreen has to come
// before the next drawing.
bool cl_GLDevice::Resize(int width, int height) {
  if (width == m_Width && height == m_Height) return true;
  FreeTarget(m_Screen);
  if (!MakeTarget(m_Screen, width, height)) return false;
  m_Width = width, m_Height = height;
  return true;
}

// The target must be empty on entry, because its names are overwritten without being deleted;
// callers free it first. Returns false, with the target emptied again, when the driver refuses the
// combination.
bool cl_GLDevice::MakeTarget(st_Target& target, int width, int height) {
  glGenFramebuffers(1, &target.m_Fbo);
  glGenTextures(1, &target.m_Colour);
  glBindTexture(GL_TEXTURE_2D, target.m_Colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenRenderbuffers(1, &target.m_Depth);
  glBindRenderbuffer(GL_RENDERBUFFER, target.m_Depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, target.m_Fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.m_Colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            target.m_Depth);
  // Also false for a width or height of 0, since OpenGL does not accept an attachment without
  // pixels.
  bool const complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  target.m_Width = width, target.m_Height = height;
  if (!complete) FreeTarget(target);
  return complete;
}

// Resets the names after deleting them, so freeing a target twice does nothing the second time.
void cl_GLDevice::FreeTarget(st_Target& target) {
  if (target.m_Fbo) glDeleteFramebuffers(1, &target.m_Fbo);
  if (target.m_Colour) glDeleteTextures(1, &target.m_Colour);
  if (target.m_Depth) glDeleteRenderbuffers(1, &target.m_Depth);
  target = st_Target{};
}

// Keeps a pointer to the target rather than a copy of its size, so the later steps see the size
// the target has at that time. The target must be one of the device's own members for the pointer
// to last.
void cl_GLDevice::Bind(st_Target const& target) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.m_Fbo);
  m_pCurrent = &target;
}

void cl_GLDevice::BeginScreen() { Bind(m_Screen); }

// One offscreen target serves all render targets and is rebuilt when the size asked for differs
// from the last one. At an unchanged size the previous picture is still in it, so the caller has
// to clear it before drawing.
void cl_GLDevice::BeginTarget(int width, int height) {
  if (m_Offscreen.m_Width != width || m_Offscreen.m_Height != height) {
    FreeTarget(m_Offscreen);
    MakeTarget(m_Offscreen, width, height);
  }
  Bind(m_Offscreen);
}

// Clears one rectangle to opaque black, and its depth as well if asked. Without a bound target, as
// after PresentToWindow, it does nothing.
void cl_GLDevice::Clear(st_Rect const& rect, bool depth) {
  if (!m_pCurrent) return;
  glEnable(GL_SCISSOR_TEST);
  // Rectangles count from the top and OpenGL from the bottom: in a target 600 high, a rectangle at
  // y 50 with height 100 starts at 600 - 50 - 100 = 450.
  glScissor(rect.m_X, m_pCurrent->m_Height - rect.m_Y - rect.m_Height, rect.m_Width, rect.m_Height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(1.0);
  // The depth mask applies to glClear too; with writing turned off the old depths would survive
  // the clear.
  glDepthMask(GL_TRUE);
  glClear(depth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
  // Left on, the scissor would also cut the drawing that follows and the copy to the window.
  glDisable(GL_SCISSOR_TEST);
}

void cl_GLDevice::FreeGeometry(st_Geometry& geometry) {
  if (geometry.m_Vao) glDeleteVertexArrays(1, &geometry.m_Vao);
  if (geometry.m_Vbo) glDeleteBuffers(1, &geometry.m_Vbo);
  if (geometry.m_Ibo) glDeleteBuffers(1, &geometry.m_Ibo);
  geometry = st_Geometry{};
}

// Replaces whatever the geometry held. Empty indices leave it empty with a count of 0, which
// MeshOf and DrawScene test before drawing. The vertices must be in SetVertex's layout.
void cl_GLDevice::Upload(st_Geometry& geometry, std::vector<float> const& vertices,
                         std::vector<unsigned> const& indices) {
  FreeGeometry(geometry);
  if (indices.empty()) return;
  glGenVertexArrays(1, &geometry.m_Vao);
  glGenBuffers(1, &geometry.m_Vbo);
  glGenBuffers(1, &geometry.m_Ibo);
  glBindVertexArray(geometry.m_Vao);
  glBindBuffer(GL_ARRAY_BUFFER, geometry.m_Vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
               vertices.data(), GL_STATIC_DRAW);
  // The index buffer's binding is stored in the vertex array, so it is bound while that array is
  // bound, and the array is released before other code can bind another index buffer into it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, geometry.m_Ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)),
               indices.data(), GL_STATIC_DRAW);
  SetVertexLayout({3, 3, 2, 4});
  glBindVertexArray(0);
  // Counts indices, not vertices or triangles, since glDrawElements takes it directly.
  geometry.m_Count = static_cast<GLsizei>(indices.size());
}

// Finds or makes the OpenGL copy of a texture. It may bind that texture on the active unit, so
// drawing code binds its own texture afterwards, just before the draw call.
GLuint cl_GLDevice::TextureOf(i_Texture* texture) {
  auto* own = ::yarvo::DynamicCast<cl_StandInTexture>(texture);
  // Null, a foreign type or a texture without pixels falls back to white, so the caller gets a
  // usable name and the thing is drawn in its plain colour.
  if (!own || own->GetWidth() <= 0 || own->GetHeight() <= 0 || own->ReadPixels().empty())
    return m_White;
  st_Texture& entry = m_Textures[texture];
  if (!entry.m_Name) {
    // The map's key is a bare address. Holding a reference keeps the texture alive, so the address
    // cannot pass to another texture while the entry exists.
    entry.m_spHeld = texture;
    glGenTextures(1, &entry.m_Name);
  }
  // Pixels are uploaded again only when the texture's generation has changed, which spares an
  // unchanged picture the copy in each frame.
  if (entry.m_Generation != own->GetGeneration()) {
    entry.m_Generation = own->GetGeneration();
    glBindTexture(GL_TEXTURE_2D, entry.m_Name);
    // Rows are packed without padding. With OpenGL's default of 4, an RGB image 5 pixels wide
    // would be read as 16 bytes a row instead of 15, and the picture would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<unsigned char> const& pixels = own->ReadPixels();
    // Format 3 is R, G, B; format 5 is B, G, R with an unused fourth byte; the rest R, G, B, A.
    GLenum const format =
        own->GetFormat() == 3 ? GL_RGB : (own->GetFormat() == 5 ? GL_BGRA : GL_RGBA);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, own->GetWidth(), own->GetHeight(), 0, format,
                 GL_UNSIGNED_BYTE, pixels.data());
    // The fourth byte of format 5 carries no alpha, so sampling is told to answer 1; otherwise
    // such a picture could blend away. The setting is made with each upload because the format
    // decides it.
    GLint const alpha = own->GetFormat() == 5 || own->GetFormat() == 3 ? GL_ONE : GL_ALPHA;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, alpha);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  return entry.m_Name;
}

// A count of 1 means that the cache holds the last reference. Call it between pictures, as
// collected draws keep texture names and geometry pointers that this deletes. Terrains are not
// handled here; TerrainOf limits their number itself.
void cl_GLDevice::DropUnused() {
  for (auto it = m_Textures.begin(); it != m_Textures.end();) {
    if (it->second.m_spHeld->GetRefCnt() <= 1) {
      glDeleteTextures(1, &it->second.m_Name);
      it = m_Textures.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_Meshes.begin(); it != m_Meshes.end();) {
    if (it->first.use_count() <= 1) {
      FreeGeometry(it->second);
      it = m_Meshes.erase(it);
    } else {
      ++it;
    }
  }
}

// Finds or builds the ground and water of a terrain, with the given light baked into the ground.
// The light is ambient colour, sun colour and sun direction, three floats each. The reference is
// good until a later call adds or drops an entry.
cl_GLDevice::st_TerrainGeometry& cl_GLDevice::TerrainOf(cl_StandInTerrain& terrain,
                                                        float const light[9]) {
  auto found = std::find_if(m_Terrains.begin(), m_Terrains.end(), [&](st_TerrainGeometry const& t) {
    return t.m_spHeld.Get() == &terrain;
  });
  if (found == m_Terrains.end()) {
    // The entry added first goes, however recently it was drawn: with four kept, a fifth terrain
    // pushes out the first.
    if (m_Terrains.size() >= kKeptTerrains) {
      FreeGeometry(m_Terrains.front().m_Ground);
      FreeGeometry(m_Terrains.front().m_Water);
      m_Terrains.erase(m_Terrains.begin());
    }
    m_Terrains.emplace_back();
    m_Terrains.back().m_spHeld = &terrain;
    found = m_Terrains.end() - 1;
  }
  st_TerrainGeometry& entry = *found;
  // The light is compared float by float, so the slightest change of it rebuilds the whole ground,
  // just as a new generation does.
  if (entry.m_Generation == terrain.GetGeneration() && std::equal(light, light + 9, entry.m_Light))
    return entry;
  entry.m_Generation = terrain.GetGeneration();
  std::copy(light, light + 9, entry.m_Light);
  cl_Vector3 const ambient{light[0], light[1], light[2]}, sun{light[3], light[4], light[5]};
  // The light's direction is the way it travels; the dot product with a normal needs the way back
  // to the sun.
  cl_Vector3 const toSun{-light[6], -light[7], -light[8]};

  int const w = terrain.GetHeightMapWidth(), h = terrain.GetHeightMapHeight();
  int const cellsX = terrain.GetMaterialMapWidth(), cellsY = terrain.GetMaterialMapHeight();
  float const quad = terrain.GetQuadSize();
  // The colour image, when the scene names one that loads, else the material of each point's cell.
  std::vector<unsigned char> colourImage;
  int colourWidth = 0, colourHeight = 0;
  if (!terrain.GetColourMap().empty())
    renderer::DecodeImageFile(terrain.GetColourMap().c_str(), colourWidth, colourHeight,
                              colourImage);
  std::vector<float> vertices;
  vertices.reserve(static_cast<std::size_t>(w) * h * 12);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      cl_Vector3 const p{terrain.GridToWorldX(static_cast<float>(i)), terrain.GetGridHeight(i, j),
                         terrain.GridToWorldY(static_cast<float>(j))};
      // The slope is taken between the neighbours on both sides, and at an edge between the point
      // itself and its one neighbour. With quads of 100 and neighbours at heights 10 and 30, an
      // inner point has dx 20 over a span of 200, a slope of 0.1. The grid needs at least two
      // points each way, or the span is 0.
      float const dx = terrain.GetGridHeight(std::min(i + 1, w - 1), j) -
                       terrain.GetGridHeight(std::max(i - 1, 0), j);
      float const dz = terrain.GetGridHeight(i, std::min(j + 1, h - 1)) -
                       terrain.GetGridHeight(i, std::max(j - 1, 0));
      float const spanX = quad * static_cast<float>(std::min(i + 1, w - 1) - std::max(i - 1, 0));
      float const spanZ = quad * static_cast<float>(std::min(j + 1, h - 1) - std::max(j - 1, 0));
      cl_Vector3 normal{-dx / spanX, 1.0f, -dz / spanZ};
      normal.Normalize();
      float colour[4];
      if (!colourImage.empty()) {
        // Spreads the image over the grid with the multiplication first, so that the whole-number
        // division loses little: with 257 points and an image 512 wide, point 256 reads column 256
        // * 512 / 257 = 510.
        int const cx = std::min(colourWidth - 1, i * colourWidth / w);
        int const cy = std::min(colourHeight - 1, j * colourHeight / h);
        unsigned char const* c =
            &colourImage[(static_cast<std::size_t>(cy) * colourWidth + cx) * 4];
        colour[0] = c[0] / 255.0f, colour[1] = c[1] / 255.0f, colour[2] = c[2] / 255.0f,
        colour[3] = 1.0f;
      } else {
        // The last row and column of points may have no cell of their own, so they take the
        // material of the last cell.
        MaterialColour(terrain.GetMaterialAt(std::min(i, cellsX - 1), std::min(j, cellsY - 1)),
                       colour);
      }
      // The ground does not move: its light is baked into its colours when it changes.
      float const facing = std::max(normal.Dot(toSun), 0.0f);
      cl_Vector3 const lit = ambient + sun * facing;
      colour[0] *= lit.x, colour[1] *= lit.y, colour[2] *= lit.z;
      SetVertex(vertices, p, normal, static_cast<float>(i) / (w - 1),
                static_cast<float>(j) / (h - 1), colour);
    }
  }
  std::vector<unsigned> indices;
  indices.reserve(static_cast<std::size_t>(w - 1) * (h - 1) * 6);
  for (int j = 0; j + 1 < h; ++j) {
    for (int i = 0; i + 1 < w; ++i) {
      // a and b lie on one row of points, c and d on the next. In a grid 3 wide the first cell has
      // a 0, b 1, c 3 and d 4, giving the triangles 0, 3, 1 and 1, 3, 4, which share the edge from
      // b to c.
      unsigned const a = static_cast<unsigned>(j * w + i), b = a + 1,
                     c = a + static_cast<unsigned>(w), d = c + 1;
      unsigned const quadIndices[6] = {a, c, b, b, c, d};
      indices.insert(indices.end(), quadIndices, quadIndices + 6);
    }
  }
  Upload(entry.m_Ground, vertices, indices);

  // Water: a translucent quad at the water's height over every cell that holds water.
  static float const kWater[4] = {0.16f, 0.36f, 0.66f, 0.65f};
  // Upload has already handed the ground to OpenGL, so both vectors can be used again for the
  // water.
  vertices.clear();
  indices.clear();
  cl_Vector3 const up{0, 1, 0};
  for (int y = 0; y < cellsY; ++y) {
    for (int x = 0; x < cellsX; ++x) {
      float const cx = terrain.MaterialMapToWorldX(x), cz = terrain.MaterialMapToWorldY(y);
      float const level = terrain.GetWaterHeight(cx, cz);
      // Written as "not greater" so that a NaN level is skipped together with the mark for no
      // water.
      if (!(level > kNoWater)) continue;
      unsigned const first = static_cast<unsigned>(vertices.size() / 12);
      // The cell's point is taken as its middle, and the quad reaches half a cell to each side.
      // Its four vertices belong to it alone, as the next cell may have another level.
      float const half = 0.5f * quad;
      SetVertex(vertices, {cx - half, level, cz - half}, up, 0, 0, kWater);
      SetVertex(vertices, {cx + half, level, cz - half}, up, 1, 0, kWater);
      SetVertex(vertices, {cx + half, level, cz + half}, up, 1, 1, kWater);
      SetVertex(vertices, {cx - half, level, cz + half}, up, 0, 1, kWater);
      unsigned const quadIndices[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
      indices.insert(indices.end(), quadIndices, quadIndices + 6);
    }
  }
  // With no water anywhere this uploads nothing, drops water left from an earlier build and leaves
  // the count at 0.
  Upload(entry.m_Water, vertices, indices);
  return entry;
}

// Returns the cached mesh of a model, reading it on first use, or null when there is nothing to
// draw; CollectObject then uses a box. The result points into the map, and draws keep it while
// further models are added, so the map must not move its values.
cl_GLDevice::st_Geometry const* cl_GLDevice::MeshOf(
    std::shared_ptr<renderer::st_ModelData const> const& model) {
  auto found = m_Meshes.find(model);
  if (found == m_Meshes.end()) {
    st_Geometry geometry;
    st_MeshData mesh;
    // A model that cannot be read is stored as empty geometry all the same, so the reading is not
    // tried again in each frame.
    if (ReadMesh(*model, mesh)) {
      static float const kWhite[4] = {1, 1, 1, 1};
      std::vector<float> vertices;
      std::size_t const count = mesh.m_Positions.size() / 3;
      for (std::size_t i = 0; i < count; ++i) {
        cl_Vector3 const p{mesh.m_Positions[i * 3], mesh.m_Positions[i * 3 + 1],
                           mesh.m_Positions[i * 3 + 2]};
        // Without normals each vertex points straight up, so it is lit like level ground as long
        // as the model stands upright.
        cl_Vector3 const n = mesh.m_Normals.empty()
                                 ? cl_Vector3{0, 1, 0}
                                 : cl_Vector3{mesh.m_Normals[i * 3], mesh.m_Normals[i * 3 + 1],
                                              mesh.m_Normals[i * 3 + 2]};
        float const u = mesh.m_UVs.empty() ? 0.0f : mesh.m_UVs[i * 2];
        float const v = mesh.m_UVs.empty() ? 0.0f : mesh.m_UVs[i * 2 + 1];
        SetVertex(vertices, p, n, u, v, kWhite);
      }
      Upload(geometry, vertices, mesh.m_Indices);
    }
    found = m_Meshes.emplace(model, geometry).first;
  }
  return found->second.m_Count > 0 ? &found->second : nullptr;
}

// Tries the material's own texture, then the file its material names, then the first file of the
// model's first material. Null means untextured, which TextureOf turns into white.
i_Texture* cl_GLDevice::ModelTexture(i_Object3D& object, renderer::st_ModelData const& model,
                                     i_Renderer3D* renderer) {
  i_Material3D* material = object.GetMaterial(nullptr);
  if (!material) return nullptr;
  if (i_Texture* texture = material->GetTexture(0)) return texture;
  // The descriptor's first stage texture, loaded when first drawn.
  std::string file;
  if (auto* own = ::yarvo::DynamicCast<renderer::cl_StandInMaterial>(material))
    file = own->TextureFileOf(0);
  if (file.empty() && !model.materials.empty() && !model.materials.front().textures.empty())
    file = model.materials.front().textures.front();
  // A file that failed once is remembered by name, so a missing picture costs one attempt and not
  // one in each frame.
  if (file.empty() || !renderer || m_MissingTextures.count(file)) return nullptr;
  i_Texture* texture = renderer->LoadTexture(file.c_str(), 0);
  if (!texture) {
    m_MissingTextures.insert(file);
    return nullptr;
  }
  // Once set on the material, the texture is found by the first check above from then on.
  material->SetTexture(0, texture);
  return texture;
}

// Adds an object and its children to the list, depth first. Properties are read here and copied
// into the draw, so drawing itself does not touch the objects again.
void cl_GLDevice::CollectObject(i_Object3D* object, std::vector<st_Draw>& draws,
                                i_Renderer3D* renderer) {
  auto* own = ::yarvo::DynamicCast<cl_StandInObject>(object);
  // Returning here leaves out the children as well: a hidden or inactive parent hides its whole
  // branch. An object that merely has no bounds adds nothing itself, but its children are still
  // visited.
  if (!own || !own->IsActive() || own->GetValueInt("Hidden") != 0) return;
  if (own->HasBounds()) {
    std::shared_ptr<renderer::st_ModelData const> const& model = own->GetModel();
    st_Draw draw{};
    draw.m_pGeometry = MeshOf(model);
    cl_Matrix3x4 world = own->GetCachedWorldMatrix();
    if (!draw.m_pGeometry) {
      // No mesh: the box of its bounds, so that what is drawn is what is picked.
      cl_Vector3 const size = model->boundMax - model->boundMin;
      // Stretches the unit box to the bounds and moves it to their lower corner. For bounds from
      // (-10, 0, -10) to (10, 40, 10) the size is (20, 40, 20), and the box's corner (1, 1, 1)
      // lands on (10, 40, 10).
      cl_Matrix3x4 box;
      box.m[0][0] = size.x, box.m[1][1] = size.y, box.m[2][2] = size.z;
      box.SetTranslation(model->boundMin);
      // With row vectors the left matrix acts first: fit the box to the bounds, then place it in
      // the world.
      world = box * world;
      draw.m_pGeometry = &m_Box;
    }
    ModelMatrix(world, draw.m_Model);
    draw.m_Texture = TextureOf(ModelTexture(*own, *model, renderer));
    // White is set before the properties are read, as the value to start from.
    draw.m_Diffuse = draw.m_Ambient = {1, 1, 1};
    ReadVectorProperty(*own, "Diffuse", draw.m_Diffuse);
    ReadVectorProperty(*own, "Ambient", draw.m_Ambient);
    ReadVectorProperty(*own, "Emissive", draw.m_Emissive);
    draw.m_Alpha = 1.0f;
    own->GetValueFloat("Alpha", draw.m_Alpha);
    // Must come before the clamp, which lets a NaN through; a NaN would also fail the test for
    // translucency. An infinite value becomes 1 here too.
    if (!std::isfinite(draw.m_Alpha)) draw.m_Alpha = 1.0f;
    draw.m_Alpha = std::clamp(draw.m_Alpha, 0.0f, 1.0f);
    int zTest = 1;
    // The test is left out only when the property is read successfully and is 0.
    draw.m_DepthTest = !own->GetValueInt("ZTest", zTest) || zTest != 0;
    draw.m_Distance = 0.0f;
    draws.push_back(draw);
  }
  for (int i = 0; i < own->GetChildCnt(); ++i)
    if (auto* child = ::yarvo::DynamicCast<i_Object3D>(own->GetChildAt(i)))
      CollectObject(child, draws, renderer);
}

// Draws a scene into a rectangle of the bound target: lights first, then the ground, the models
// and markers, the water and translucent models, and last the overlays. It sets the OpenGL state
// it needs itself, and leaves blending off and depth writing on for what follows.
void cl_GLDevice::DrawScene(cl_StandInScene& scene, st_View const& view, st_Rect const& rect,
                            i_Renderer3D* renderer) {
  if (!m_pCurrent || rect.m_Width <= 0 || rect.m_Height <= 0) return;
  glViewport(rect.m_X, m_pCurrent->m_Height - rect.m_Y - rect.m_Height, rect.m_Width,
             rect.m_Height);
  float viewProjection[16];
  ViewProjection(view, viewProjection);

  // The scene's lights: ambient lights add up; the first directional light is the sun.
  cl_Vector3 ambient{0, 0, 0}, sunColour{0, 0, 0}, sunDirection{0, -1, 0};
  bool hasLight = false, hasSun = false;
  for (auto const& effect : scene.GetEffects()) {
    auto* light = ::yarvo::DynamicCast<renderer::cl_StandInLight>(effect.Get());
    if (!light) continue;
    // One light of any type is enough to turn off the default sun below, so a scene holding only a
    // point light may be dark apart from ambient light and emissive colours.
    hasLight = true;
    services::cl_RGBA const a = light->GetAmbientColor();
    ambient = ambient + cl_Vector3{a.r, a.g, a.b};
    // Later directional lights add their ambient colour, but their direction and diffuse colour
    // are not used.
    if (light->GetLightType() == 1 && !hasSun) {
      hasSun = true;
      services::cl_RGBA const d = light->GetDiffuseColor();
      sunColour = {d.r, d.g, d.b};
      if (auto* node = ::yarvo::DynamicCast<cl_StandInObject>(light->GetLightObject())) {
        // Computed afresh because the scene's transforms are updated only further down. The third
        // row is the node's z axis in the world, taken as the way the light shines; without a node
        // the sun shines straight down.
        cl_Matrix3x4 const m = node->ComputeWorldMatrix();
        sunDirection = {m.m[2][0], m.m[2][1], m.m[2][2]};
        sunDirection.Normalize();
      }
    }
  }
  if (!hasLight) {
    // A scene without lights of its own is lit by a plain afternoon sun.
    ambient = {0.45f, 0.45f, 0.45f};
    sunColour = {0.75f, 0.72f, 0.65f};
    sunDirection = {0.4f, -0.8f, 0.45f};
    sunDirection.Normalize();
  }

  // The view and the scene's light in both programs; each draw's own values where it is drawn.
  struct st_Locations {
    // Locations belong to one program, so each of the two has its own set. They are looked up once
    // for the picture instead of at each draw.
    GLint m_Model, m_Diffuse, m_Ambient, m_Emissive, m_Alpha, m_Lit;
  } locations[2];
  for (int i = 0; i < 2; ++i) {
    GLuint const program = m_Program3D[i];
    glUseProgram(program);
    // GL_TRUE asks OpenGL to transpose, since the matrix is stored row by row.
    glUniformMatrix4fv(Uniform(program, "uViewProjection"), 1, GL_TRUE, viewProjection);
    glUniform3f(Uniform(program, "uSunDirection"), sunDirection.x, sunDirection.y, sunDirection.z);
    glUniform3f(Uniform(program, "uSunColour"), sunColour.x, sunColour.y, sunColour.z);
    glUniform3f(Uniform(program, "uSceneAmbient"), ambient.x, ambient.y, ambient.z);
    locations[i] = {Uniform(program, "uModel"),   Uniform(program, "uDiffuse"),
                    Uniform(program, "uAmbient"), Uniform(program, "uEmissive"),
                    Uniform(program, "uAlpha"),   Uniform(program, "uLit")};
  }
  // Must name the program the loop above left in use. Otherwise the first draw could skip
  // glUseProgram and set its values on the wrong program.
  GLuint current = m_Program3D[1];
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, m_SamplerLinear);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  // Both sides of a triangle are drawn, so neither the box, the ground nor a mesh depends on the
  // order of its corners.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  // Ground and water carry their light in their colours; models are lit as they are drawn.
  auto draw = [&](st_Draw const& d, bool lit = true) {
    int const textured = d.m_Texture != m_White ? 1 : 0;
    if (m_Program3D[textured] != current) {
      current = m_Program3D[textured];
      glUseProgram(current);
    }
    st_Locations const& at = locations[textured];
    glUniform1i(at.m_Lit, lit ? 1 : 0);
    glUniformMatrix4fv(at.m_Model, 1, GL_TRUE, d.m_Model);
    glUniform3f(at.m_Diffuse, d.m_Diffuse.x, d.m_Diffuse.y, d.m_Diffuse.z);
    glUniform3f(at.m_Ambient, d.m_Ambient.x, d.m_Ambient.y, d.m_Ambient.z);
    glUniform3f(at.m_Emissive, d.m_Emissive.x, d.m_Emissive.y, d.m_Emissive.z);
    glUniform1f(at.m_Alpha, d.m_Alpha);
    glBindTexture(GL_TEXTURE_2D, d.m_Texture);
    glBindVertexArray(d.m_pGeometry->m_Vao);
    glDrawElements(GL_TRIANGLES, d.m_pGeometry->m_Count, GL_UNSIGNED_INT, nullptr);
  };
  st_Draw plain{};
  ModelMatrix(cl_Matrix3x4(), plain.m_Model);
  plain.m_Texture = m_White;
  plain.m_Diffuse = plain.m_Ambient = {1, 1, 1};
  plain.m_Alpha = 1.0f;

  st_TerrainGeometry* terrain = nullptr;
  if (auto* ground = ::yarvo::DynamicCast<cl_StandInTerrain>(scene.GetTerrain())) {
    float const light[9] = {ambient.x,   ambient.y,      ambient.z,      sunColour.x,   sunColour.y,
                            sunColour.z, sunDirection.x, sunDirection.y, sunDirection.z};
    terrain = &TerrainOf(*ground, light);
    if (terrain->m_Ground.m_Count > 0) {
      plain.m_pGeometry = &terrain->m_Ground;
      // Drawn unlit, as the light is already in the vertex colours and would otherwise be applied
      // twice.
      draw(plain, false);
    }
  }

  // Has to run before the collecting, which reads each object's cached world matrix.
  scene.UpdateTransforms();
  std::vector<st_Draw> draws;
  for (auto const& object : scene.GetObjects()) CollectObject(object, draws, renderer);
  // Particles and point lights as small markers where they are.
  auto marker = [&](cl_Vector3 const& at, cl_Vector3 const& colour) {
    // Starts from the plain draw, so alpha is 1 and the texture white. Diffuse and ambient are 0,
    // which leaves the emissive colour as the whole colour whatever the light.
    st_Draw d = plain;
    cl_Matrix3x4 m;
    float const size = 8.0f;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = size;
    // The unit box starts at its corner, so half of the 8 units is taken off on each axis to
    // centre it on the point.
    m.SetTranslation(at - cl_Vector3{size, size, size} * 0.5f);
    ModelMatrix(m, d.m_Model);
    d.m_pGeometry = &m_Box;
    d.m_Diffuse = d.m_Ambient = {0, 0, 0};
    d.m_Emissive = colour;
    d.m_DepthTest = true;
    draws.push_back(d);
  };
  for (auto const& particle : scene.GetParticles()) {
    cl_Vector3 at;
    if (i_Object3D* node = particle->GetParticleObject()) node->GetWorldPosition(at);
    marker(at, {1.0f, 0.6f, 0.1f});
  }
  for (auto const& effect : scene.GetEffects()) {
    auto* light = ::yarvo::DynamicCast<renderer::cl_StandInLight>(effect.Get());
    if (!light || light->GetLightType() != 0 || !light->GetLightObject()) continue;
    cl_Vector3 at;
    light->GetLightObject()->GetWorldPosition(at);
    marker(at, {1.0f, 1.0f, 0.6f});
  }

  // Opaque models first, then the translucent ones from far to near over them without writing
  // depth, the water among them, and last those drawn without the depth test.
  std::vector<st_Draw const*> translucent, overlay;
  // The other two lists hold pointers into draws, so nothing may be added to draws from here on.
  // The depth test is checked first: a translucent object without it counts as an overlay and
  // keeps its collected order.
  for (st_Draw& d : draws) {
    if (!d.m_DepthTest) {
      overlay.push_back(&d);
    } else if (d.m_Alpha < 1.0f) {
      cl_Vector3 const centre{d.m_Model[3], d.m_Model[7], d.m_Model[11]};
      // Depth along the view direction, not the straight distance to the eye, measured at the
      // translation of the model's matrix.
      d.m_Distance = (centre - view.m_Eye).Dot(view.m_AxisZ);
      translucent.push_back(&d);
    } else {
      draw(d);
    }
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Translucent surfaces are still hidden by opaque ones, but leave no depth behind, so one does
  // not cut away another drawn after it.
  glDepthMask(GL_FALSE);
  if (terrain && terrain->m_Water.m_Count > 0) {
    plain.m_pGeometry = &terrain->m_Water;
    draw(plain, false);
  }
  // Stable, so models at equal depth keep the scene's order and do not swap places from one frame
  // to the next.
  std::stable_sort(translucent.begin(), translucent.end(), [](st_Draw const* a, st_Draw const* b) {
    return a->m_Distance > b->m_Distance;
  });
  for (st_Draw const* d : translucent) draw(*d);
  // Overlays ignore depth but still blend, one over the other in the order they were collected.
  glDisable(GL_DEPTH_TEST);
  for (st_Draw const* d : overlay) draw(*d);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
}

// Sends the collected quads as one draw call with the batch's texture, filter and map. The 2D
// program must be in use, so this belongs between Begin2D and End2D.
void cl_GLDevice::FlushQuads() {
  if (m_Batch.empty()) return;
  glBindVertexArray(m_QuadVao);
  glBindBuffer(GL_ARRAY_BUFFER, m_QuadVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Batch.size() * sizeof(float)),
               m_Batch.data(), GL_STREAM_DRAW);
  glBindTexture(GL_TEXTURE_2D, m_BatchTexture);
  glBindSampler(0, m_BatchPoint ? m_SamplerPoint : m_SamplerLinear);
  glUniform4f(Uniform(m_Program2D, "uMap"), m_BatchMap[0], m_BatchMap[1], m_BatchMap[2],
              m_BatchMap[3]);
  // A vertex has 8 floats and a quad 6 vertices: 10 quads are 480 floats and 60 vertices.
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_Batch.size() / 8));
  ++m_DrawCalls2D;
  m_Batch.clear();
}

// Needs a bound target; its callers check for one. The viewport is the whole target and not the
// camera's rectangle, since 2D positions are pixels of the target. Without a depth test, what is
// added later lies on top.
void cl_GLDevice::Begin2D() {
  glViewport(0, 0, m_pCurrent->m_Width, m_pCurrent->m_Height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(m_Program2D);
  glUniform2f(Uniform(m_Program2D, "uTargetSize"), static_cast<float>(m_pCurrent->m_Width),
              static_cast<float>(m_pCurrent->m_Height));
  glActiveTexture(GL_TEXTURE0);
}

void cl_GLDevice::AddQuad(float const xy[8], float const uv[8], float const colour[4],
                          GLuint texture, bool point, float const map[4]) {
  // Flushed before the new values are stored, because the waiting quads still need the old ones.
  // Quads are not regrouped, so the painting order holds: textures A, A, B, A make three draw
  // calls. Colour is part of each vertex and does not end a batch.
  if (texture != m_BatchTexture || point != m_BatchPoint || !std::equal(map, map + 4, m_BatchMap)) {
    FlushQuads();
    m_BatchTexture = texture;
    m_BatchPoint = point;
    std::copy(map, map + 4, m_BatchMap);
  }
  // Corners come in order around the quad, here split into two triangles along the line from
  // corner 0 to corner 2.
  static int const kOrder[6] = {0, 1, 2, 0, 2, 3};
  for (int corner : kOrder) {
    float const vertex[8] = {xy[corner * 2], xy[corner * 2 + 1], uv[corner * 2], uv[corner * 2 + 1],
                             colour[0],      colour[1],          colour[2],      colour[3]};
    m_Batch.insert(m_Batch.end(), vertex, vertex + 8);
  }
  ++m_QuadCount;
}

// Without this flush the last batch would be missing from the picture. The depth test stays off;
// DrawScene turns it on itself.
void cl_GLDevice::End2D() {
  FlushQuads();
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// Draws a layer's pictures and texts in the layer's own draw order; elements of other types are
// passed over. A null or foreign layer, or no bound target, draws nothing.
void cl_GLDevice::DrawLayer(i_Layer2D* layer) {
  auto* own = ::yarvo::DynamicCast<cl_StandInLayer>(layer);
  if (!own || !m_pCurrent) return;
  Begin2D();
  // Both counters start again with each layer.
  m_QuadCount = 0;
  m_DrawCalls2D = 0;
  for (auto const& element : own->GetDrawOrder()) {
    if (auto* picture = ::yarvo::DynamicCast<cl_StandInScreenTexture>(element.Get())) {
      float xy[8], uv[8], colour[4], map[4];
      picture->GetQuad(xy, uv, colour, map);
      // A fully transparent picture is dropped before AddQuad, so it cannot break up a batch
      // either.
      if (colour[3] <= 0.0f) continue;
      AddQuad(xy, uv, colour, TextureOf(picture->GetTexture()), picture->IsPointFiltered(), map);
    } else if (auto* text = ::yarvo::DynamicCast<cl_StandInScreenElementTexture>(element.Get())) {
      // All letters of a text come from one sheet, so it is looked up once and the text fits into
      // one batch.
      GLuint const texture = TextureOf(text->GetSheet());
      text->ForEachQuad([&](float const xy[8], float const uv[8], float const colour[4]) {
        AddQuad(xy, uv, colour, texture, false, kNoMap);
      });
    }
  }
  End2D();
}

void cl_GLDevice::DrawPicture(i_Texture* texture, float x, float y, float width, float height) {
  if (!m_pCurrent || !texture) return;
  // Both arrays run from the top left corner by way of the top right, so the picture's first row
  // lies at the top.
  float const xy[8] = {x, y, x + width, y, x + width, y + height, x, y + height};
  float const uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  static float const kWhite[4] = {1, 1, 1, 1};
  Begin2D();
  AddQuad(xy, uv, kWhite, TextureOf(texture), false, kNoMap);
  End2D();
}

void cl_GLDevice::DrawQuads(i_Texture* texture, std::vector<st_Quad> const& quads) {
  if (!m_pCurrent || !texture || quads.empty()) return;
  // All the quads share texture, filter and map, so they go out as a single draw call.
  GLuint const name = TextureOf(texture);
  Begin2D();
  for (st_Quad const& quad : quads)
    AddQuad(quad.m_XY, quad.m_UV, quad.m_Colour, name, false, kNoMap);
  End2D();
}

// Copies the bound target as rows of R, G, B, A from the top down. Without a bound target rgba is
// left untouched, so read before PresentToWindow, which unbinds it.
void cl_GLDevice::ReadPixels(std::vector<unsigned char>& rgba) {
  if (!m_pCurrent) return;
  int const w = m_pCurrent->m_Width, h = m_pCurrent->m_Height;
  std::vector<unsigned char> rows(static_cast<std::size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_pCurrent->m_Fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // OpenGL's rows start at the bottom; ours at the top.
  rgba.resize(rows.size());
  std::size_t const stride = static_cast<std::size_t>(w) * 4;
  // With three rows, output row 0 comes from row 2, row 1 from row 1 and row 2 from row 0.
  for (int y = 0; y < h; ++y) std::memcpy(&rgba[y * stride], &rows[(h - 1 - y) * stride], stride);
  // Blending changes the target's alpha as well: a quad of alpha 0.5 over an opaque pixel leaves
  // 0.5 * 0.5 + 1 * 0.5 = 0.75. The picture is meant to be opaque, so that remainder is
  // overwritten.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

// Copies the screen picture, whichever target was bound last, into the window's back buffer,
// scaled if the sizes differ. The caller still has to swap the window's buffers to show it.
void cl_GLDevice::PresentToWindow(int windowWidth, int windowHeight) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Screen.m_Fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, m_Width, m_Height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // From here on Clear and the drawing calls return at once until BeginScreen or BeginTarget is
  // called, so nothing is drawn straight into the window.
  m_pCurrent = nullptr;
}

}  // namespace yarvo::platform::glrenderer
