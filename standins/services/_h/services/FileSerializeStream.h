// A serialise stream bound to a file: savegames, layouts, styles and the other files in the
// serialise format. A save is made in memory and then written through a temporary file, so a
// failed save never damages the old file; a load reads the whole file (at most 512 MiB) first.
#pragma once

#include "kernel/SerializeStream.h"

namespace yarvo::services {

class cl_FileSerializeStream : public kernel::cl_SerializeStream {
  YARVO_DECLARE_CLASS()

 public:
  // `flags` other than 0 replace the save options first. Paths go through the file system:
  // writes to the write root, reads from `location` (cl_FileSystem's locations).
  bool Save(char const* path, int flags = 0);
  bool Load(char const* path, int location = -1);
  // Reads only the header and metadata block; the bytes stay valid until the next load or the
  // stream's end.
  bool LoadMetaData(char const* path, int& size, unsigned char const*& bytes, int location = -1);
  // The text of the first error of the last save or load ("" when there was none).
  char const* GetLastError();

  // The i-th root; null when it is not of class `cs` (when `cs` is given).
  kernel::cl_Serializeable* GetSerializeable(int i,
                                             st_ObjectCreateStruct const* cs = nullptr) const;

  // The data-stream forms of the serialise stream stay available.
  bool Save(kernel::i_DataStream& stream) { return cl_SerializeStream::Save(stream); }
  bool Load(kernel::i_DataStream& stream) { return cl_SerializeStream::Load(stream); }
  bool LoadMetaData(kernel::i_DataStream& stream, unsigned& size, void const*& data) {
    return cl_SerializeStream::LoadMetaData(stream, size, data);
  }
  kernel::en_StreamingError GetLastError(kernel::cl_String& text) const {
    return cl_SerializeStream::GetLastError(text);
  }

 private:
  kernel::cl_String m_ErrorText;
};

}  // namespace yarvo::services
