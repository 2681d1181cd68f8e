// sounddata: one short sound of the data pack from its readable description.
//   sounddata <description.json> <output.ogg | output.wav>
// The description gives the length and rate and what is mixed: sine partials, each with its own
// decay, and a band of noise that swells and ebbs. The noise comes from a fixed generator, so a
// description always makes the same samples. The output's ending picks Ogg Vorbis or PCM WAV.
//   {"seconds": 2.0, "rate": 22050,
//    "partials": [{"hertz": 440, "amplitude": 0.3, "decay": 1.2}],   decay: seconds to 1/e, 0 none
//    "noise": {"amplitude": 0.2, "smooth": 0.9, "swell": 0.5}}       smooth: 0 white .. 0.99 dull
// Exit code 0 when the file was written, 1 otherwise (with a line on standard error).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AudioFixtures.h"

namespace {

namespace fixtures = yarvo::platform::audio::fixtures;

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 30.0;

int Fail(char const* what, std::string const& detail) {
  std::fprintf(stderr, "sounddata: %s %s\n", what, detail.c_str());
  return 1;
}

bool EndsWith(std::string const& text, char const* tail) {
  std::string const t(tail);
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

double Number(nlohmann::json const& object, char const* key, double fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

// The mix of the description as 16-bit mono samples.
std::vector<std::int16_t> Mix(nlohmann::json const& description, int rate) {
  double const seconds = std::clamp(Number(description, "seconds", 1.0), 0.05, kMaxSeconds);
  std::size_t const count = static_cast<std::size_t>(seconds * rate);
  std::vector<double> mix(count, 0.0);
  if (auto it = description.find("partials"); it != description.end() && it->is_array()) {
    for (nlohmann::json const& partial : *it) {
      double const hertz = Number(partial, "hertz", 440.0);
      double const amplitude = Number(partial, "amplitude", 0.2);
      double const decay = Number(partial, "decay", 0.0);
      for (std::size_t i = 0; i < count; ++i) {
        double const t = static_cast<double>(i) / rate;
        double const envelope = decay > 0.0 ? std::exp(-t / decay) : 1.0;
        mix[i] += amplitude * envelope * std::sin(2.0 * kPi * hertz * t);
      }
    }
  }
  if (auto it = description.find("noise"); it != description.end() && it->is_object()) {
    double const amplitude = Number(*it, "amplitude", 0.2);
    double const smooth = std::clamp(Number(*it, "smooth", 0.5), 0.0, 0.99);
    double const swell = Number(*it, "swell", 0.0);
    std::uint32_t state = 0x9E3779B9u;
    double low = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
      state = state * 1664525u + 1013904223u;
      double const white =
          static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
      low = smooth * low + (1.0 - smooth) * white;
      double const t = static_cast<double>(i) / rate;
      double const level = swell > 0.0 ? 0.6 + 0.4 * std::sin(2.0 * kPi * swell * t) : 1.0;
      // The low pass loses level as it smooths; the factor gives it back.
      mix[i] += amplitude * level * low / std::sqrt((1.0 - smooth) / (1.0 + smooth));
    }
  }
  // Short ramps at both ends, so that a looped or cut sound does not click.
  std::size_t const ramp = std::min(count / 4, static_cast<std::size_t>(rate / 100));
  for (std::size_t i = 0; i < ramp; ++i) {
    double const gain = static_cast<double>(i) / ramp;
    mix[i] *= gain;
    mix[count - 1 - i] *= gain;
  }
  std::vector<std::int16_t> pcm(count);
  for (std::size_t i = 0; i < count; ++i) {
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32000.0));
  }
  return pcm;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage:", "sounddata <description.json> <output.ogg | output.wav>");
  std::string const input = argv[1];
  std::string const output = argv[2];
  bool const ogg = EndsWith(output, ".ogg");
  if (!ogg && !EndsWith(output, ".wav")) return Fail("the output is no .ogg or .wav file:", output);
  std::ifstream in(input, std::ios::binary);
  if (!in) return Fail("cannot read", input);
  std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  nlohmann::json const description = nlohmann::json::parse(text, nullptr, false);
  if (description.is_discarded() || !description.is_object())
    return Fail("no JSON object in", input);
  int const rate =
      static_cast<int>(std::clamp(Number(description, "rate", 22050.0), 8000.0, 48000.0));
  std::vector<std::int16_t> const pcm = Mix(description, rate);
  fixtures::Bytes const bytes =
      ogg ? fixtures::EncodeOgg(1, rate, pcm) : fixtures::MakeWav(1, rate, 16, pcm);
  if (bytes.empty()) return Fail("could not encode", output);
  if (!fixtures::WriteFile(output, bytes)) return Fail("cannot write", output);
  return 0;
}
