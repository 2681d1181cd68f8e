// The stand-in renderer: a headless device of the size Init asks for, its properties, layers,
// textures, global shader values and the composed 2D frame that screenshots read.
#include "Renderer.h"

#include <algorithm>
#include <cstring>

#include "Camera.h"
#include "Data.h"
#include "Effects.h"
#include "Screen.h"
#include "Texture.h"
#include "World.h"
#include "drawcore/RenderLog.h"
#include "kernel/Ascii.h"
#include "services/FileSystem.h"

namespace yarvo::platform::renderer {

using namespace drawcore;
using services::cl_Matrix3x4;
using services::cl_RGBA;
using services::cl_Vector3;

// Init checks a size and allocates an RGBA frame in memory, which stands for the device.
// ComposeFrame clears that frame and lets the layers write into it; CaptureScreen and
// SaveScreenShot read whatever the last composition left there. Textures loaded by name are
// cached, while other objects are made anew on each request. Video pictures, shader values and
// some calls are only stored or recorded, so that they can be read back. The hooks at the top are
// globals shared by all renderers.
YARVO_IMPLEMENT_CLASS(cl_StandInRenderer, i_Renderer3D, 0)

namespace {
// Limit for each side of the device; at 8192 x 8192 the frame takes 268435456 bytes.
constexpr int kMaxSide = 8192;

// What tests make the devices report and refuse (testing::SetShaderVersions, RefuseDeviceSize).
float g_VertexShader = 2.0f;
float g_PixelShader = 2.0f;
std::vector<std::pair<int, int>> g_RefusedSizes;
}  // namespace

namespace testing {

// Read only by the constructor, so it must be called before the renderer is made; an existing one
// keeps its versions.
void SetShaderVersions(float vertexShader, float pixelShader) {
  g_VertexShader = vertexShader;
  g_PixelShader = pixelShader;
}

// Refuses this exact pair only: after 800 x 600, Init still takes 600 x 800. Pairs add up until
// ResetDeviceHooks.
void RefuseDeviceSize(int width, int height) { g_RefusedSizes.emplace_back(width, height); }

void ResetDeviceHooks() {
  g_VertexShader = g_PixelShader = 2.0f;
  g_RefusedSizes.clear();
}

}  // namespace testing

// Calls the base class directly, because this class's own ChangeProperty refuses both names.
cl_StandInRenderer::cl_StandInRenderer() {
  // The device's shader versions, which the game reads to switch its shader settings.
  kernel::cl_CoreNode::ChangeProperty(kernel::cl_FloatProperty("VertexShader", g_VertexShader));
  kernel::cl_CoreNode::ChangeProperty(kernel::cl_FloatProperty("PixelShader", g_PixelShader));
}

cl_StandInRenderer::~cl_StandInRenderer() {
  // The presenter was registered with a plain pointer to this renderer, so a video frame arriving
  // later would write into a destroyed object.
  platform::window::RemoveVideoPresenter(&PresentVideo, this);
}

bool cl_StandInRenderer::PresentVideo(platform::window::st_VideoFrame const& frame, void* context) {
  // A drawing back end shows the kept picture over its frame; the stand-in only keeps it.
  testing::st_KeptVideo& video = static_cast<cl_StandInRenderer*>(context)->m_Video;
  video.m_Width = frame.m_Width;
  video.m_Height = frame.m_Height;
  // The pixels are copied, so the kept picture does not depend on the frame's buffer. Rows must
  // follow each other without padding: 640 x 480 reads 640 * 480 * 4 = 1228800 bytes. The cast
  // makes the product a size_t before it can overflow an int.
  video.m_Rgba.assign(frame.m_pRgba,
                      frame.m_pRgba + static_cast<std::size_t>(frame.m_Width) * frame.m_Height * 4);
  int const source[4] = {frame.m_Source.m_X, frame.m_Source.m_Y, frame.m_Source.m_Width,
                         frame.m_Source.m_Height};
  int const dest[4] = {frame.m_Dest.m_X, frame.m_Dest.m_Y, frame.m_Dest.m_Width,
                       frame.m_Dest.m_Height};
  std::copy(source, source + 4, video.m_Source);
  std::copy(dest, dest + 4, video.m_Dest);
  return true;
}

bool cl_StandInRenderer::ChangeProperty(kernel::cl_Property const& property) {
  char const* name = property.GetName();
  if (name && (std::strcmp(name, "VertexShader") == 0 || std::strcmp(name, "PixelShader") == 0)) {
    RenderLog(EN_RENDER_WARNING, "\"%s\" describes the device and cannot be written", name);
    return false;
  }
  // "Brightness", "Contrast", "Gamma", "NoTextures", "ShadowDist", "ClothFPS", "SkipMipLevel"
  // and "CharacterShadows" are kept for a drawing back end to read.
  return kernel::cl_CoreNode::ChangeProperty(property);
}

bool cl_StandInRenderer::Init(int width, int height, int colourFormat, bool fullscreen,
                              kernel::cl_String const&, int) {
  bool refused = std::find(g_RefusedSizes.begin(), g_RefusedSizes.end(),
                           std::make_pair(width, height)) != g_RefusedSizes.end();
  // Tested before any member changes, so a refused Init leaves an earlier device with its size and
  // frame.
  if (refused || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    RenderLog(EN_RENDER_ERROR, "Init: no device of %d x %d", width, height);
    return false;
  }
  m_Width = width, m_Height = height, m_ColourFormat = colourFormat;
  // A repeated Init replaces the frame with zeros of the new size, while the own layer below is
  // made only once.
  m_Frame.assign(static_cast<std::size_t>(width) * height * 4, 0);
  if (!m_spOwnLayer) m_spOwnLayer = new cl_StandInLayer();
  m_Initialised = true;
  // Movie pictures come to the device from now on instead of going into the window.
  platform::window::SetVideoPresenter(&PresentVideo, this);
  RenderLog(EN_RENDER_INFO, "headless device %d x %d, format %d%s", width, height, colourFormat,
            fullscreen ? ", full screen asked" : "");
  return true;
}

void cl_StandInRenderer::GetScreenSize(unsigned& width, unsigned& height) {
  width = static_cast<unsigned>(m_Width);
  height = static_cast<unsigned>(m_Height);
}

void cl_StandInRenderer::GetDisplayModes(std::vector<st_DisplayMode>& modes) {
  // A fixed list: sizes refused by the hook still appear, and Init also takes sizes that are not
  // in it. Each mode carries the colour format of the device.
  static int const kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}};
  modes.clear();
  for (auto const& size : kSizes) modes.push_back({m_ColourFormat, 0, size[0], size[1]});
}

void cl_StandInRenderer::RestoreAfterVideo(int flags) {
  RecordCall(testing::EN_CALL_RESTORE_AFTER_VIDEO, {}, {double(flags)});
  // Drops the picture, so GetKeptVideo returns false until the next video frame.
  m_Video = testing::st_KeptVideo{};
}

void cl_StandInRenderer::PrepareForVideo() { RecordCall(testing::EN_CALL_PREPARE_FOR_VIDEO); }

namespace testing {

bool GetKeptVideo(st_KeptVideo& video) {
  auto* renderer = ::yarvo::DynamicCast<cl_StandInRenderer>(i_Renderer3D::GetInstance());
  // Empty pixels mean that no picture is kept; `video` is then left untouched.
  if (!renderer || renderer->GetKeptVideo().m_Rgba.empty()) return false;
  video = renderer->GetKeptVideo();
  return true;
}

}  // namespace testing

i_World3D* cl_StandInRenderer::CreateWorld(char const* name) {
  auto* world = new cl_StandInWorld();
  if (name) world->SetName(name);
  return world;
}

i_Camera3D* cl_StandInRenderer::CreateCamera() {
  auto* camera = new cl_StandInCamera();
  camera->SetRenderer(this);
  // Covers the device as it is now, so Init has to come first.
  camera->SetViewport(0, 0, m_Width, m_Height);
  // Height over width, not the usual reverse: 800 x 600 gives 0.75.
  camera->SetAspectRatio(static_cast<float>(m_Height) / m_Width);
  return camera;
}

i_Layer2D* cl_StandInRenderer::CreateLayer2D() { return new cl_StandInLayer(); }

bool cl_StandInRenderer::AddLayer2D(i_Layer2D* layer) {
  if (!layer) {
    RenderLog(EN_RENDER_WARNING, "AddLayer2D: no layer");
    return false;
  }
  AddHeld(m_Layers, layer);
  return true;
}

bool cl_StandInRenderer::RemoveLayer2D(i_Layer2D* layer) {
  if (EraseHeld(m_Layers, layer)) return true;
  RenderLog(EN_RENDER_WARNING, "RemoveLayer2D: the layer was not added");
  return false;
}

i_Texture* cl_StandInRenderer::LoadTexture(char const* fileName, int) {
  if (!fileName || !*fileName) {
    RenderLog(EN_RENDER_WARNING, "LoadTexture: no file name");
    return nullptr;
  }
  std::string key(fileName);
  // The key ignores case and the kind of slash, so "HUD\Icon" and "hud/icon" share one texture.
  // The file itself is opened by the name as given.
  std::replace(key.begin(), key.end(), '\\', '/');
  key = kernel::LowerAscii(std::move(key));
  auto cached = m_TextureCache.find(key);
  if (cached != m_TextureCache.end()) return cached->second;

  // Texture names are relative to the data root or, as the GUI's sheets ("hud/...") and model
  // materials name them, to its folder "textures".
  std::string path(fileName);
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  // A file under the plain name wins. If neither exists the path stays as given, and decoding then
  // fails.
  if (!files->Exists(path.c_str()) && files->Exists(("textures/" + path).c_str())) {
    path = "textures/" + path;
  }
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  // Held by a smart pointer, so the early return below frees it.
  cl_SmartPointer<cl_StandInTexture> texture = new cl_StandInTexture();
  if (!DecodeImageFile(path.c_str(), width, height, rgba) || !texture->Create(width, height, 2)) {
    return nullptr;
  }
  // The decoded pixels replace the buffer that Create made, without a copy.
  texture->Pixels() = std::move(rgba);
  texture->SetName(fileName);
  // Stored only after a complete load, so a file that failed is tried again on the next call.
  m_TextureCache[key] = texture.Get();
  return texture;
}

i_Texture* cl_StandInRenderer::CreateTexture(int width, int height, int format, void const* data,
                                             int byteSize) {
  cl_SmartPointer<cl_StandInTexture> texture = new cl_StandInTexture();
  if (!texture->Create(width, height, format)) return nullptr;
  if (data) {
    std::vector<unsigned char>& pixels = texture->Pixels();
    // The data must fill the whole texture exactly, as memcpy takes the texture's size and would
    // read past a shorter buffer. Without data the pixels stay as Create left them.
    if (byteSize != static_cast<int>(pixels.size())) {
      RenderLog(EN_RENDER_WARNING, "CreateTexture: %d bytes given for %d", byteSize,
                static_cast<int>(pixels.size()));
      return nullptr;
    }
    std::memcpy(pixels.data(), data, pixels.size());
  }
  // Handed out without an owner, as every object the renderer creates.
  cl_StandInTexture* result = texture.Get();
  // The count goes from 1 to 2 here, back to 1 when the smart pointer lets go, and to 0 in
  // ReleaseNoDelete without deleting. Without this line, clearing the smart pointer would destroy
  // the texture before it is returned.
  result->AddRef();
  texture = nullptr;
  result->ReleaseNoDelete();
  return result;
}

cl_SmartPointer<cl_RootRef> cl_StandInRenderer::GetInterface(st_ObjectCreateStruct const* cls,
                                                             void*) {
  if (cls == &i_Tree3D::m_cs) {
    // Made on the first request and kept, so all callers share one tree object.
    if (!m_spTrees) m_spTrees = new cl_StandInTree();
    return m_spTrees;
  }
  RenderLog(EN_RENDER_WARNING, "GetInterface: the renderer has no object of \"%s\"",
            cls ? cls->m_ClassName : "(null)");
  return nullptr;
}

void cl_StandInRenderer::SetGlobalShaderValue(char const* name, int byteSize, void const* data) {
  if (!name || byteSize <= 0 || byteSize > 256 || !data) {
    RenderLog(EN_RENDER_WARNING, "SetGlobalShaderValue: refused");
    return;
  }
  auto const* bytes = static_cast<unsigned char const*>(data);
  // Replaces the old value with its length: 4 bytes set after 16 leave 4 stored.
  m_ShaderValues[name].assign(bytes, bytes + byteSize);
}

// A value never set reads as zeros.
void cl_StandInRenderer::GetGlobalShaderValue(char const* name, int byteSize, void* data) {
  if (!name || byteSize <= 0 || !data) return;
  auto* out = static_cast<unsigned char*>(data);
  // Cleared first, since the stored value may be shorter than asked: 4 stored bytes read as 16
  // give those 4 and 12 zeros. A longer one is cut to the size asked for.
  std::memset(out, 0, byteSize);
  auto it = m_ShaderValues.find(name);
  if (it != m_ShaderValues.end())
    std::memcpy(out, it->second.data(), std::min<std::size_t>(byteSize, it->second.size()));
}

void cl_StandInRenderer::ComposeFrame(cl_StandInCamera& camera) {
  if (!m_Initialised) return;
  // Back to opaque black, so nothing of the previous frame shows where no layer draws.
  for (std::size_t i = 0; i < m_Frame.size(); i += 4) {
    m_Frame[i] = m_Frame[i + 1] = m_Frame[i + 2] = 0;
    m_Frame[i + 3] = 255;
  }
  // The camera's layers over its view, then the renderer's layers over everything.
  for (auto& layer : camera.GetLayers())
    if (auto* own = ::yarvo::DynamicCast<cl_StandInLayer>(layer.Get()))
      own->Compose(m_Frame, m_Width, m_Height);
  // Must come second, since what is composed later lies on top. Layers of another class are
  // skipped.
  for (auto& layer : m_Layers)
    if (auto* own = ::yarvo::DynamicCast<cl_StandInLayer>(layer.Get()))
      own->Compose(m_Frame, m_Width, m_Height);
}

i_Texture* cl_StandInRenderer::CaptureScreen() {
  if (!m_Initialised) {
    RenderLog(EN_RENDER_WARNING, "CaptureScreen: no device");
    return nullptr;
  }
  auto* texture = new cl_StandInTexture();
  // The loop below uses one index for both buffers, so this format must take four bytes per pixel
  // as the frame does.
  texture->Create(m_Width, m_Height, 5);
  std::vector<unsigned char>& out = texture->Pixels();
  for (std::size_t i = 0; i < out.size(); i += 4) {  // B, G, R, X rows from the top
    // Swaps red and blue: a frame pixel of 10, 20, 30 becomes 30, 20, 10, 255. The texture is a
    // copy, so later frames do not change it.
    out[i] = m_Frame[i + 2], out[i + 1] = m_Frame[i + 1], out[i + 2] = m_Frame[i], out[i + 3] = 255;
  }
  return texture;
}

bool cl_StandInRenderer::SaveScreenShot(char const* fileName) {
  if (!m_Initialised) {
    RenderLog(EN_RENDER_WARNING, "SaveScreenShot: no device");
    return false;
  }
  return WriteImageFile(fileName, m_Width, m_Height, m_Frame);
}

void cl_StandInRenderer::SetCursorTexture(i_Texture* texture, int hotX, int hotY) {
  // The renderer keeps the texture but not the hot spot, which goes only into the recorded call.
  m_spCursor = texture;
  RecordCall(testing::EN_CALL_SET_CURSOR_TEXTURE, texture ? texture->GetName(true) : "",
             {double(hotX), double(hotY)});
}

}  // namespace yarvo::platform::renderer
