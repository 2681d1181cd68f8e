// The outputs of guidata: each reads one description under the data folder and writes its
// files into the output data folder. Adding an output is one writer and one row of the table
// in Main.cpp.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace yarvo::tools::guidata {

// Writes files into the output data folder through the services file system (folders are made
// as needed); logs what it could not write.
bool WriteOutputFile(std::string const& name, std::vector<unsigned char> const& bytes);

// Logs a fault of a description, naming its file.
bool DescriptionError(char const* description, std::string const& what);

// "gui/textures.json": texture sheets as PNG under textures/hud/, their textures/hud/Sets.dat,
// and single picture files (32-bit TGA, 24-bit BMP, PNG) under textures/.
bool WriteTextures(char const* description, nlohmann::json const& root);

// "gui/styles.json": style files (.gst) under gui/styles/, each one property holder written
// through the serialise stream.
bool WriteStyles(char const* description, nlohmann::json const& root);

}  // namespace yarvo::tools::guidata
