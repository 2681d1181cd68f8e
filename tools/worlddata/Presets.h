// Decoration presets from their JSON sources: one file "<Model>_preset<anything>.json" a preset,
//   {"min": [x, y, z], "max": [x, y, z],
//    "objects": [{"model": <row of "Models">, "pos": [x, y, z], "rot": [x, y, z], "decoid": <n>}]}
// ("rot" and "decoid" optional), written into the data pack as the serialise stream the game reads
// from "Objects/Presets/<name>": a root node with the vectors "Min" and "Max" and a child per
// object with "Pos", "Rot", "Model" and "DecoId".
#pragma once

#include <string>
#include <vector>

namespace worlddata {

struct st_PresetObject {
  int model = 0;
  float pos[3] = {};
  float rot[3] = {};
  int decoId = 0;  // 0: none
};

struct st_Preset {
  float min[3] = {};
  float max[3] = {};
  std::vector<st_PresetObject> objects;
};

// Reads a preset's JSON; false with the first fault named in `error`.
bool ReadPreset(std::string const& text, st_Preset& preset, std::string& error);
// Whether a file stem names a preset: a plain name holding "_preset" after a model's name.
bool IsPresetName(std::string const& stem);

}  // namespace worlddata
