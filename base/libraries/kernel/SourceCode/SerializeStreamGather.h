// The data stream a save writes through: values are encoded into a block of memory here and
// the block goes to the real data stream in one piece when it is full, when the save moves
// elsewhere or when it ends, instead of three calls into the data stream for every value.
// Positions are the real stream's: Tell and Seek inside the block (a record's size written in
// place once the record is out) never reach it. Objects that write through GetStream during a
// save get this stream, so their bytes keep their place among the others.
#pragma once

#include <cstring>
#include <memory>

#include "kernel/SerializeStream.h"
#include "os/ByteOrder.h"

namespace yarvo::kernel {

class cl_SerializeStream::cl_WriteGather final : public i_DataStream {
 public:
  cl_WriteGather() = default;
  cl_WriteGather(cl_WriteGather const&) = delete;
  cl_WriteGather& operator=(cl_WriteGather const&) = delete;
  ~cl_WriteGather() override = default;

  // Writes go to `target` from here on; what was gathered for the stream before goes first.
  void Attach(i_DataStream* target);
  // Hands what was gathered to the data stream.
  void Flush();
  i_DataStream* GetTarget() const { return m_pTarget; }

  using i_DataStream::operator<<;
  using i_DataStream::operator>>;

  i_DataStream& operator<<(cl_UnicodeString const& value) override;
  i_DataStream& operator<<(cl_String const& value) override;
  i_DataStream& operator<<(char const* value) override;
  i_DataStream& operator<<(bool value) override { return PutLE(value ? 1u : 0u, 1); }
  i_DataStream& operator<<(double value) override;
  i_DataStream& operator<<(float value) override;
  i_DataStream& operator<<(int value) override { return PutLE(static_cast<uint32_t>(value), 4); }
  i_DataStream& operator<<(short value) override { return PutLE(static_cast<uint16_t>(value), 2); }
  i_DataStream& operator<<(unsigned char value) override { return PutLE(value, 1); }
  i_DataStream& operator<<(signed char value) override {
    return PutLE(static_cast<unsigned char>(value), 1);
  }

  // Reads, sizes and the bytes themselves are the data stream's: what was gathered goes first.
  i_DataStream& operator>>(cl_UnicodeString& value) override;
  i_DataStream& operator>>(cl_String& value) override;
  i_DataStream& operator>>(char* value) override;
  i_DataStream& operator>>(bool& value) override;
  i_DataStream& operator>>(double& value) override;
  i_DataStream& operator>>(float& value) override;
  i_DataStream& operator>>(int& value) override;
  i_DataStream& operator>>(short& value) override;
  i_DataStream& operator>>(unsigned char& value) override;
  i_DataStream& operator>>(signed char& value) override;
  int ReadBuffer(unsigned char* buffer, int count) override;
  int GetSize() override;
  unsigned char* GetData() override;
  en_StreamMode GetMode() override;
  void SetMode(en_StreamMode mode) override;

  int WriteBuffer(unsigned char* buffer, int count) override;
  int Tell() override { return Base() + m_Cursor; }
  bool Seek(int position) override;

  // The typed writes without a virtual call, for the serialise stream's own values.
  i_DataStream& PutLE(uint64_t value, int size) {
    if (m_Cursor + size > kBlock) Flush();
    platform::os::PutLE(m_pBlock.get() + m_Cursor, value, size);
    Advance(size);
    return *this;
  }
  void Put(void const* bytes, int count) {
    if (count > 0 && count <= kBlock - m_Cursor) {
      std::memcpy(m_pBlock.get() + m_Cursor, bytes, static_cast<std::size_t>(count));
      Advance(count);
    } else {
      PutLarge(bytes, count);
    }
  }
  // Writes the int at `position`, earlier in the save, and comes back to where it was: what
  // Seek, a write and a Seek back do, in place while the int is still in the block.
  void PatchInt(int position, int value) {
    int const at = position - Base();
    if (at >= 0 && at + 4 <= m_End) {
      platform::os::PutLE32(m_pBlock.get() + at, static_cast<uint32_t>(value));
      return;
    }
    int const end = Tell();
    Seek(position);
    PutLE(static_cast<uint32_t>(value), 4);
    Seek(end);
  }

 private:
  static constexpr int kBlock = 64 * 1024;

  void PutLarge(void const* bytes, int count);
  void Advance(int count) {
    m_Cursor += count;
    if (m_Cursor > m_End) m_End = m_Cursor;
  }
  // The data stream's position of the block's first byte. The data stream does not move while
  // bytes wait here, so its own position is that place until the block goes out.
  int Base() { return m_BaseKnown ? m_Base : FetchBase(); }
  int FetchBase();

  i_DataStream* m_pTarget = nullptr;
  std::unique_ptr<unsigned char[]> m_pBlock{new unsigned char[kBlock]};
  int m_Cursor = 0;  // where the next byte goes, in the block
  int m_End = 0;     // bytes gathered
  int m_Base = 0;
  bool m_BaseKnown = false;
};

inline cl_SerializeStream::cl_WriteGather* cl_SerializeStream::Writing() const {
  return m_pWriting && m_pStream == m_pWriting ? m_pWriting : nullptr;
}

}  // namespace yarvo::kernel
