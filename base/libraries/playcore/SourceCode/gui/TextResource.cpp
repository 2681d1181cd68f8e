/*
 * Keeps the contents of a text file in memory, deciphers them if needed, and reads them as 16-bit
 * units or as narrow lines. SetCipher has to come before the buffer is made, since MakeBuffer does
 * the deciphering. Both ways of reading share one byte position, m_ReadPos, which a new buffer
 * sets back to 0. Two zero bytes follow the contents.
 */
#include "playcore/TextResource.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "os/ByteOrder.h"
#include "services/Crypt.h"
#include "services/Log.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_TextResource, services::i_Resource, 0)

cl_TextResource::~cl_TextResource() { CleanBuffer(); }

void cl_TextResource::SetCipher(bool hasSeed, uint32_t seed, bool onlyEnciphered) {
  m_HasSeed = hasSeed;
  m_Seed = seed;
  m_OnlyEnciphered = onlyEnciphered;
}

int cl_TextResource::MakeBuffer(unsigned char* data, int size, kernel::cl_String& name) {
  m_ReadPos = 0;
  m_Enciphered = false;
  m_Buffer.clear();
  std::string_view const file(name.GetBuffer(), static_cast<std::size_t>(name.GetLength()));
  // The ending is compared exactly, so ".TXT" is refused as well.
  if (!data || size < 0 || !file.ends_with(".txt")) return 0;
  m_Buffer.assign(data, data + size);
  int length = size;
  if (services::cl_Crypt::IsContainer(data, static_cast<std::size_t>(size))) {
    // Stays 0 unless deciphering succeeds, so a failure leaves just the two zero bytes and none of
    // the enciphered data.
    length = 0;
    std::vector<unsigned char> plain;
    if (!m_HasSeed) {
      services::cl_LogSystem::GetInstance()->LogWarning(
          "@Textsystem #W \"%s\" is enciphered, but the setting GUI/TextResourceSeed is missing: "
          "not read",
          name.GetBuffer());
    } else if (services::cl_Crypt::ReadContainer(data, static_cast<std::size_t>(size), m_Seed,
                                                 plain)) {
      // The plain text is never longer than the file; the copy stays inside the buffer anyway.
      length = std::min(static_cast<int>(plain.size()), size);
      std::memcpy(m_Buffer.data(), plain.data(), static_cast<std::size_t>(length));
      m_Enciphered = true;
    } else {
      services::cl_LogSystem::GetInstance()->LogWarning(
          "@Textsystem #W \"%s\" does not decipher: not read", name.GetBuffer());
    }
  }
  // Also cuts off what is left behind a shorter plain text: a 100-byte file that deciphers to 80
  // bytes ends up with 82.
  m_Buffer.resize(static_cast<std::size_t>(length) + 2);
  m_Buffer[static_cast<std::size_t>(length)] = 0;
  m_Buffer[static_cast<std::size_t>(length) + 1] = 0;
  // This refuses plain files and also containers that could not be deciphered.
  if (m_OnlyEnciphered && !m_Enciphered) {
    m_Buffer.clear();
    return 0;
  }
  return length + 2;
}

bool cl_TextResource::CleanBuffer() {
  m_Buffer.clear();
  // clear() alone keeps the memory reserved; this asks for it to be given back.
  m_Buffer.shrink_to_fit();
  return true;
}

unsigned char const* cl_TextResource::GetData() {
  FillBuffer();
  return m_Buffer.empty() ? nullptr : m_Buffer.data();
}

unsigned int cl_TextResource::GetSize() {
  FillBuffer();
  // The count includes the two closing zero bytes.
  return static_cast<unsigned int>(m_Buffer.size());
}

bool cl_TextResource::ReadUInt16(unsigned short& value) {
  int const size = static_cast<int>(m_Buffer.size());
  // Keeps the closing zeros from being read as a unit: 10 bytes of text make a buffer of 12, so a
  // read at 8 succeeds and one at 10 fails.
  if (m_ReadPos < 0 || m_ReadPos + 2 >= size) return false;
  value = platform::os::GetLE16(&m_Buffer[static_cast<std::size_t>(m_ReadPos)]);
  // The typographic apostrophe and the en dash become their plain ASCII forms.
  if (value == 0x2019) value = '\'';
  if (value == 0x2013) value = '-';
  m_ReadPos += 2;
  return true;
}

// LF ends a line as CR does, so that files written with LF alone read line by line.
bool cl_TextResource::ReadLine(kernel::cl_String& line) {
  int const size = static_cast<int>(m_Buffer.size());
  if (m_ReadPos < 0 || m_ReadPos >= size) return false;
  line.Empty();
  int const start = m_ReadPos;
  int end = start;
  while (m_ReadPos < size) {
    unsigned char const byte = m_Buffer[static_cast<std::size_t>(m_ReadPos++)];
    // A zero byte ends a line too, so the closing zeros can give an empty line after the text.
    if (byte == 0 || byte == '\n') break;
    if (byte == '\r') {
      if (m_ReadPos < size && m_Buffer[static_cast<std::size_t>(m_ReadPos)] == '\n') ++m_ReadPos;
      break;
    }
    // Moves only past characters that belong to the line, so the line end itself is left out.
    end = m_ReadPos;
  }
  line = kernel::cl_String(
      std::string(reinterpret_cast<char const*>(&m_Buffer[static_cast<std::size_t>(start)]),
                  static_cast<std::size_t>(end - start))
          .c_str());
  return true;
}

bool cl_TextResource::SeekAbsolute(int position) {
  // The position is stored even when it is out of range; the read methods then refuse it until a
  // valid seek.
  m_ReadPos = position;
  return position >= 0 && position < static_cast<int>(m_Buffer.size());
}

bool cl_TextResource::SeekRelative(int offset) { return SeekAbsolute(m_ReadPos + offset); }

}  // namespace yarvo::playcore
