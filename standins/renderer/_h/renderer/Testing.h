// Hooks of the stand-in renderer for tests and tools: its class name and the record of the
// operations that only draw. Its data files are read through the services file system.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Light;
class i_Object3D;
class i_Scene3D;
class i_Material3D;
}  // namespace yarvo::drawcore

namespace yarvo::platform::renderer {

// The class name under which the stand-in registers its renderer.
inline constexpr char const* kRendererClassName = "cl_StandInRenderer";

namespace testing {

// The operations that only draw, as the record names them. The comment says what the record
// keeps of each: its name (empty when there is none), then its numbers in the call's order.
enum en_Call {
  EN_CALL_SETUP_FRAME,                  // camera; time, elapsed, flag
  EN_CALL_RENDER_FRAME,                 // camera; time, elapsed, flags
  EN_CALL_SET_RENDER_POSITION,          // never recorded: RenderPlacement keeps the last one
  EN_CALL_SET_RENDER_ROTATION,          // never recorded: RenderPlacement keeps the last one
  EN_CALL_UPDATE_HEIGHTS,               // cells x0, y0, x1, y1
  EN_CALL_UPDATE_MATERIALS,             // cells x0, y0, x1, y1
  EN_CALL_UPDATE_TERRAIN_TYPES,         // cells x0, y0, x1, y1
  EN_CALL_UPDATE_GRASS,                 // cells x0, y0, x1, y1
  EN_CALL_UPDATE_WOOD,                  // cells x0, y0, x1, y1
  EN_CALL_SELECT_SEASON_MATERIALS,      // season
  EN_CALL_RESTORE_AFTER_VIDEO,          // flags
  EN_CALL_PREPARE_FOR_VIDEO,            // -
  EN_CALL_SET_CURSOR_TEXTURE,           // texture (empty for none); hot x, hot y
  EN_CALL_START_PARTICLE,               // effect file; x, y, z, then the four further arguments
  EN_CALL_STOP_PARTICLE,                // effect file
  EN_CALL_SET_FOG,                      // enable, red, green, blue, start, end, density
  EN_CALL_SET_SEASON_TEXTURE,           // texture file
  EN_CALL_SET_SEASON_VALUE,             // terrain's season value
  EN_CALL_SET_OCEAN_SHADER,             // on
  EN_CALL_SHOW_GRASS,                   // shown
  EN_CALL_REPLACE_TEXTURE,              // "old>new"
  EN_CALL_SET_PARTICLE_TYPE,            // type
  EN_CALL_SET_PARTICLE_INTENSITY,       // intensity
  EN_CALL_SET_WIND,                     // direction x, y, z, strength
  EN_CALL_SET_MATERIAL_COLLECTION,      // collection file (empty for none); number
  EN_CALL_SET_WOOD_VISIBLE,             // visible
  EN_CALL_SET_LIGHT_DIRECTION,          // terrain light direction x, y, z
  EN_CALL_SET_SHADER_CONSTANT,          // material: the constant's name; its values
  EN_CALL_SET_CLIP_RANGE,               // camera; near, far
  EN_CALL_ADD_MATERIAL,                 // texture; index (season), material, blend priority
  EN_CALL_SET_MATERIAL_ALPHAS,          // index (season), material, then each alpha
  EN_CALL_ADD_DECORATOR_TYPE,           // model file; id, minimum and maximum distance, flags
  EN_CALL_ADD_TREE_TYPE,                // tree file
  EN_CALL_ADD_DECORATION_INSTANCE,      // -; x, y, z, rotation x, rotation y, decorator ID, scale,
                                        // slope, instances now
  EN_CALL_REMOVE_DECORATION_INSTANCES,  // -; x, z, radius, decorator ID, the two integers,
                                        // instances removed
  EN_CALL_SET_DIFFUSE_COLOUR,           // material; red, green, blue, alpha
  EN_CALL_SET_TEXTURE_FILE,             // the texture file; stage
  EN_CALL_SET_PATH_MATERIAL_COLOUR,     // -; index, red, green, blue
  EN_CALL_SHOW_COLLISION_MAP,           // shown
};

// One drawing operation. Every number the call took (ints, flags and floats alike) is held
// exactly as a double.
struct st_Call {
  en_Call m_Kind;
  std::string m_Name;
  std::vector<double> m_Args;
};

// The records below keep the newest entries only, at most this many each: a test reads what a
// few frames did, while a game that runs for weeks would otherwise keep every frame's calls.
// When a record is full, its oldest quarter makes way.
inline constexpr std::size_t kRecordLimit = 16384;

// The drawing operations in call order (the newest kRecordLimit of them).
std::vector<st_Call>& Calls();
void ClearCalls();

// The model files the stand-in's worlds made objects from, in order (a clone is no load; the
// newest kRecordLimit of them).
std::vector<std::string>& ModelLoads();
void ClearModelLoads();
// The texture file last set on a stage of a stand-in material ("" when none was); whether it
// loaded or not, as a drawing back end without that file would still name it.
std::string TextureFile(drawcore::i_Material3D* material, int stage);

// One line of a scene's debug drawing.
struct st_DebugLine {
  int m_Handle = 0;
  services::cl_Vector3 m_Start;
  services::cl_Vector3 m_End;
  services::cl_RGBA m_Colour;
};
// The debug lines a stand-in scene draws now, by handle; none for any other scene.
std::vector<st_DebugLine> DebugLines(drawcore::i_Scene3D* scene);
// The sub-scenes linked into a stand-in scene, in link order; none for any other scene.
std::vector<drawcore::i_Scene3D*> SubScenes(drawcore::i_Scene3D* scene);
// The lights made in a stand-in scene and the objects added to it, each in the order they came;
// none for any other scene.
std::vector<drawcore::i_Light*> Lights(drawcore::i_Scene3D* scene);
std::vector<drawcore::i_Object3D*> Objects(drawcore::i_Scene3D* scene);

// The movie picture the current stand-in renderer keeps: the whole picture, the part of it shown
// and where (x, y, width, height each).
struct st_KeptVideo {
  int m_Width = 0;
  int m_Height = 0;
  std::vector<unsigned char> m_Rgba;
  int m_Source[4] = {0, 0, 0, 0};
  int m_Dest[4] = {0, 0, 0, 0};
};
// False when there is no stand-in renderer or it keeps no picture.
bool GetKeptVideo(st_KeptVideo& video);

// The shader versions that renderers made from now on report (2.0 each until set).
void SetShaderVersions(float vertexShader, float pixelShader);
// A device size that Init refuses from now on, as a device without that mode would.
void RefuseDeviceSize(int width, int height);
// Shader versions 2.0 and no refused sizes again.
void ResetDeviceHooks();

}  // namespace testing

}  // namespace yarvo::platform::renderer
