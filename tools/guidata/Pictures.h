// Pictures drawn from a description (fills, frames, checkers) and written as PNG, 32-bit TGA or
// 24-bit BMP bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace yarvo::tools::guidata {

// RGBA pixels, rows from the top.
struct st_Canvas {
  int m_Width = 0;
  int m_Height = 0;
  std::vector<unsigned char> m_Rgba;

  st_Canvas(int width, int height);
  void Set(int x, int y, uint32_t rgba);
};

// Runs the drawing steps of `steps` inside the rectangle; false with `error` set for a step it
// does not know or whose values are wrong. Steps: {"fill": colour}, {"frame": colour,
// "thickness": n}, {"checker": [colour, colour], "cell": n}; a colour is [r, g, b, a].
bool Draw(st_Canvas& canvas, int x, int y, int width, int height, nlohmann::json const& steps,
          std::string& error);

bool EncodePng(st_Canvas const& canvas, std::vector<unsigned char>& out);
std::vector<unsigned char> EncodeTga32(st_Canvas const& canvas);
// The alpha is dropped.
std::vector<unsigned char> EncodeBmp24(st_Canvas const& canvas);

// An integer member within [low, high]; false when it is missing or of another kind.
bool GetInt(nlohmann::json const& object, char const* key, int low, int high, int& value);
// A non-empty text member.
bool GetText(nlohmann::json const& object, char const* key, std::string& value);

}  // namespace yarvo::tools::guidata
