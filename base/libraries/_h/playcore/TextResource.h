// A text file read through the services resource manager: its contents as bytes with two zero
// bytes behind them, deciphered first when the file is enciphered (marker 0xFFFFFFFF, CRC-32 of
// the plain text, enciphered bytes). The text manager reads its lines.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/String.h"
#include "services/Crypt.h"
#include "services/Resource.h"

namespace yarvo::playcore {

class cl_TextResource : public services::i_Resource {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* ms_ClassName = "cl_TextResource";
  static constexpr uint32_t ms_CipherMarker = services::cl_Crypt::ms_ContainerMarker;

  cl_TextResource() = default;
  ~cl_TextResource() override;
  char const* NameOfClass() const override { return "cl_TextResource"; }
  char const* NameOfBaseClass() const override { return "i_Resource"; }

  // How the next fill treats enciphered files: the cipher's seed, when there is one (without it
  // enciphered files read as empty), and whether plain files read as empty.
  void SetCipher(bool hasSeed, uint32_t seed, bool onlyEnciphered);

  // The contents followed by two zero bytes; 0 for a name not ending in ".txt", and for a plain
  // file when only enciphered ones are taken. An enciphered file whose checksum does not match
  // reads as empty contents.
  int MakeBuffer(unsigned char* data, int size, kernel::cl_String& name) override;
  bool CleanBuffer() override;

  // Fill the buffer first.
  unsigned char const* GetData();
  unsigned int GetSize();
  bool WasEnciphered() const { return m_Enciphered; }

  // One 16-bit unit at the read position (U+2019 read as "'", U+2013 as "-"); the terminating
  // zero unit is never read.
  bool ReadUInt16(unsigned short& value);
  // One line of bytes: a zero byte, CR, LF or CR LF ends it and is consumed, the end of the
  // buffer ends it too. False at the end.
  bool ReadLine(kernel::cl_String& line);
  // Move the read position; true when it is then inside the buffer.
  bool SeekAbsolute(int position);
  bool SeekRelative(int offset);

 private:
  int m_ReadPos = 0;
  std::vector<unsigned char> m_Buffer;
  bool m_HasSeed = false;
  uint32_t m_Seed = 0;
  bool m_OnlyEnciphered = false;
  bool m_Enciphered = false;
};

}  // namespace yarvo::playcore
