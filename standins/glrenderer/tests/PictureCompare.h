// Screenshots compared with small references kept beside the tests: plain PPM text files to which
// the drawn picture is box-averaged (96 x 54 for the drawing back end's 960 x 540). A picture
// passes when the mean difference is at most 4 a channel and at most 2 % of the pixels differ by
// more than 32 in a channel, so that a few pixels of a moved edge or another driver's rounding do
// not fail it. ORVELII_UPDATE_REFERENCES=1 rewrites the references; every run leaves the drawn
// picture (small and whole) as PPM in the build tree for review.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace gltest {

// RGB rows from the top.
struct st_Picture {
  int m_Width = 0, m_Height = 0;
  std::vector<unsigned char> m_Rgb;
};

// Box average of the picture down to w x h (the picture's sides are whole multiples).
inline st_Picture Shrink(st_Picture const& in, int w, int h) {
  st_Picture out{w, h, std::vector<unsigned char>(std::size_t(w) * h * 3)};
  int const fx = in.m_Width / w, fy = in.m_Height / h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int j = 0; j < fy; ++j)
          for (int i = 0; i < fx; ++i)
            sum += in.m_Rgb[((std::size_t(y) * fy + j) * in.m_Width + x * fx + i) * 3 + c];
        out.m_Rgb[(std::size_t(y) * w + x) * 3 + c] =
            static_cast<unsigned char>((sum + fx * fy / 2) / (fx * fy));
      }
    }
  }
  return out;
}

inline std::string ToPpm(st_Picture const& p) {
  std::ostringstream out;
  out << "P3\n" << p.m_Width << " " << p.m_Height << "\n255\n";
  for (int y = 0; y < p.m_Height; ++y) {
    for (int x = 0; x < p.m_Width; ++x) {
      unsigned char const* c = &p.m_Rgb[(std::size_t(y) * p.m_Width + x) * 3];
      out << int(c[0]) << " " << int(c[1]) << " " << int(c[2]) << (x + 1 < p.m_Width ? " " : "\n");
    }
  }
  return out.str();
}

inline bool FromPpm(std::string const& text, st_Picture& p) {
  std::istringstream in(text);
  std::string magic;
  int max = 0;
  if (!(in >> magic >> p.m_Width >> p.m_Height >> max) || magic != "P3" || max != 255 ||
      p.m_Width <= 0 || p.m_Height <= 0 || p.m_Width > 4096 || p.m_Height > 4096)
    return false;
  p.m_Rgb.resize(std::size_t(p.m_Width) * p.m_Height * 3);
  for (unsigned char& c : p.m_Rgb) {
    int value = -1;
    if (!(in >> value) || value < 0 || value > 255) return false;
    c = static_cast<unsigned char>(value);
  }
  return true;
}

struct st_Difference {
  double m_Mean = 0.0;      // mean absolute difference a channel
  double m_FarShare = 0.0;  // share of pixels with a channel more than 32 off
};

inline st_Difference Compare(st_Picture const& a, st_Picture const& b) {
  st_Difference d;
  if (a.m_Width != b.m_Width || a.m_Height != b.m_Height) return {255.0, 1.0};
  std::size_t far = 0, sum = 0;
  for (std::size_t i = 0; i < a.m_Rgb.size(); i += 3) {
    bool off = false;
    for (int c = 0; c < 3; ++c) {
      int const diff = std::abs(int(a.m_Rgb[i + c]) - int(b.m_Rgb[i + c]));
      sum += diff;
      off = off || diff > 32;
    }
    far += off;
  }
  d.m_Mean = double(sum) / double(a.m_Rgb.size());
  d.m_FarShare = double(far) / double(a.m_Rgb.size() / 3);
  return d;
}

inline bool Matches(st_Difference const& d) { return d.m_Mean <= 4.0 && d.m_FarShare <= 0.02; }

inline void WriteText(std::filesystem::path const& path, std::string const& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Compares the picture, box-averaged to w x h, with the reference `name`.ppm in `references`;
// the drawn picture goes to `output` as `name`-actual.ppm and `name`-full.ppm.
inline void ExpectPictureLooksLike(st_Picture const& picture, int w, int h,
                                   std::filesystem::path const& references,
                                   std::filesystem::path const& output, std::string const& name) {
  st_Picture const small = Shrink(picture, w, h);
  WriteText(output / (name + "-actual.ppm"), ToPpm(small));
  WriteText(output / (name + "-full.ppm"), ToPpm(picture));
  std::filesystem::path const reference = references / (name + ".ppm");
  char const* update = std::getenv("ORVELII_UPDATE_REFERENCES");
  if (update && std::string(update) == "1") {
    WriteText(reference, ToPpm(small));
    std::cout << "rewrote the reference " << reference << "\n";
    return;
  }
  std::ifstream in(reference, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  st_Picture expected;
  ASSERT_TRUE(FromPpm(text.str(), expected))
      << "no reference " << reference << "; look at " << (output / (name + "-full.ppm"))
      << " and write it with ORVELII_UPDATE_REFERENCES=1";
  st_Difference const d = Compare(small, expected);
  EXPECT_TRUE(Matches(d)) << name << ": mean difference " << d.m_Mean << ", "
                          << d.m_FarShare * 100.0
                          << " % of the pixels far off; the drawn picture is "
                          << (output / (name + "-actual.ppm"));
}

}  // namespace gltest
