/*
 * Turns the JSON text of a decoration preset into an st_Preset and tells preset file stems from
 * others. Malformed text raises no parse exception: the first fault ends the reading with false
 * and a text in `error`. The preset counts only after true, since a failed read can leave it
 * partly filled.
 */
#include "Presets.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace worlddata {

namespace {

using nlohmann::json;

// Components are stored as they pass, so a fault in the third leaves the first two overwritten.
bool ReadVector(json const& value, float (&out)[3]) {
  if (!value.is_array() || value.size() != 3) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (!value[i].is_number()) return false;
    float const v = value[i].get<float>();
    if (!std::isfinite(v)) return false;
    out[i] = v;
  }
  return true;
}

// Accepts `low` to 65535; 2.0 is refused, being no JSON integer. `out` changes only on success,
// and a missing key is false too, so optional keys are looked up first.
bool ReadId(json const& object, char const* key, int& out, int low) {
  if (!object.contains(key)) return false;
  json const& value = object[key];
  if (!value.is_number_integer()) return false;
  long long const v = value.get<long long>();
  if (v < low || v > 0xFFFF) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

bool IsPresetName(std::string const& stem) {
  size_t const marker = stem.find("_preset");
  // "Oak_preset1" has its marker at 3 and passes; "_preset1" has it at 0, with no model name
  // before it.
  return marker != std::string::npos && marker > 0 &&
         stem.find_first_not_of(
             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
             std::string::npos;
}

bool ReadPreset(std::string const& text, st_Preset& preset, std::string& error) {
  json const root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    error = "not a JSON object";
    return false;
  }
  if (!root.contains("min") || !ReadVector(root["min"], preset.min) || !root.contains("max") ||
      !ReadVector(root["max"], preset.max)) {
    error = "\"min\" and \"max\" must be three numbers each";
    return false;
  }
  if (!root.contains("objects") || !root["objects"].is_array()) {
    error = "\"objects\" must be a list";
    return false;
  }
  // A preset used before must not keep its old objects.
  preset.objects.clear();
  for (json const& entry : root["objects"]) {
    st_PresetObject object;
    if (!entry.is_object() || !ReadId(entry, "model", object.model, 1)) {
      error = "every object needs a \"model\" row above 0";
      return false;
    }
    if (!entry.contains("pos") || !ReadVector(entry["pos"], object.pos)) {
      error = "every object needs a \"pos\" of three numbers";
      return false;
    }
    if (entry.contains("rot") && !ReadVector(entry["rot"], object.rot)) {
      error = "\"rot\" must be three numbers";
      return false;
    }
    if (entry.contains("decoid") && !ReadId(entry, "decoid", object.decoId, 1)) {
      error = "\"decoid\" must be a decorator row above 0";
      return false;
    }
    preset.objects.push_back(object);
  }
  return true;
}

}  // namespace worlddata
