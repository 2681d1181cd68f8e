// Decoration preset files as tests write them: a serialise stream whose root core node holds the
// arrangement's box ("Min", "Max") and one child per object ("Pos", "Rot", "Model", and "DecoId"
// when given), written as "Objects/Presets/<name>" below a data root.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawcore/VectorProperty.h"
#include "kernel/CoreNode.h"
#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "services/Maths.h"
#include "services/MemStream.h"

namespace presetfile {

// One object of a preset. Position and model must be given; the decoration ID and the rotation may
// be left out, and the order of the constructor's arguments differs from that of the fields only
// in the rotation, which comes last in both.
struct st_Piece {
  st_Piece(yarvo::services::cl_Vector3 const& position, int model, int decoId = 0,
           yarvo::services::cl_Vector3 const& rotation = {})
      : m_Position(position), m_Model(model), m_DecoId(decoId), m_Rotation(rotation) {}
  yarvo::services::cl_Vector3 m_Position;  // in the building's coordinates
  int m_Model = 0;                         // row of "Models"
  int m_DecoId = 0;                        // 0: none written
  yarvo::services::cl_Vector3 m_Rotation;
};

// Builds the node tree in memory and returns its serialised bytes without touching the disk. The
// box is written exactly as given, not computed from the pieces, so a caller must pass corners
// that fit them. No pieces give a root with only the two corners.
inline std::vector<unsigned char> PresetBytes(yarvo::services::cl_Vector3 const& min,
                                              yarvo::services::cl_Vector3 const& max,
                                              std::vector<st_Piece> const& pieces) {
  using yarvo::drawcore::cl_VectorProperty;
  yarvo::cl_SmartPointer<yarvo::kernel::cl_CoreNode> root =
      new yarvo::kernel::cl_CoreNode("Preset");
  cl_VectorProperty::SetValueVector(*root, "Min", min);
  cl_VectorProperty::SetValueVector(*root, "Max", max);
  for (st_Piece const& piece : pieces) {
    yarvo::cl_SmartPointer<yarvo::kernel::cl_CoreNode> child =
        new yarvo::kernel::cl_CoreNode("Object");
    cl_VectorProperty::SetValueVector(*child, "Pos", piece.m_Position);
    cl_VectorProperty::SetValueVector(*child, "Rot", piece.m_Rotation);
    child->SetValueInt("Model", piece.m_Model);
    // Zero leaves the property out altogether, so a reader finds no "DecoId" instead of one with
    // the value 0.
    if (piece.m_DecoId != 0) child->SetValueInt("DecoId", piece.m_DecoId);
    root->AddChild(*child);
  }
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream stream;
  stream.AddSerializeable(*root);
  stream.Save(memory);
  // The bytes are copied out here, because the stream's buffer ends with this function.
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

// The name is used as it stands, with no ending added, and a file already there under that name is
// replaced.
inline void WritePreset(std::filesystem::path const& dataRoot, std::string const& name,
                        yarvo::services::cl_Vector3 const& min,
                        yarvo::services::cl_Vector3 const& max,
                        std::vector<st_Piece> const& pieces) {
  std::filesystem::path const file = dataRoot / "Objects" / "Presets" / name;
  // Made from the file's parent, so a name such as "Sub/Hut" gets its subfolder too.
  std::filesystem::create_directories(file.parent_path());
  std::vector<unsigned char> const bytes = PresetBytes(min, max, pieces);
  // The stream is a temporary: it closes at the end of the statement, so the file can be read once
  // the function returns.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace presetfile
