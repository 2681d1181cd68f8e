// The byte encoding shared by every stream of this library. All values are little-endian:
// bool and chars 1 byte, short 2, int and float 4, double 8 (IEEE bit patterns kept), an 8-bit
// string an int byte count and its bytes, a 16-bit string an int unit count and UTF-16LE units.
// A read that cannot be satisfied moves nothing, zeroes its target and sets the failure flag;
// later reads fail too until ClearFailure or a Seek.
#pragma once

#include "kernel/DataStream.h"

namespace yarvo::services {

class cl_ByteStream : public kernel::i_DataStream {
 public:
  // Strings longer than this are refused when read.
  static constexpr int ms_MaxStringBytes = 16 * 1024 * 1024;

  using kernel::i_DataStream::operator<<;
  using kernel::i_DataStream::operator>>;

  i_DataStream& operator<<(kernel::cl_UnicodeString const& value) override;
  i_DataStream& operator<<(kernel::cl_String const& value) override;
  i_DataStream& operator<<(char const* value) override;
  i_DataStream& operator<<(bool value) override;
  i_DataStream& operator<<(double value) override;
  i_DataStream& operator<<(float value) override;
  i_DataStream& operator<<(int value) override;
  i_DataStream& operator<<(short value) override;
  i_DataStream& operator<<(unsigned char value) override;
  i_DataStream& operator<<(signed char value) override;

  i_DataStream& operator>>(kernel::cl_UnicodeString& value) override;
  i_DataStream& operator>>(kernel::cl_String& value) override;
  // Refused: the buffer's size is unknown. Read into a cl_String or use ReadString.
  i_DataStream& operator>>(char* value) override;
  i_DataStream& operator>>(bool& value) override;
  i_DataStream& operator>>(double& value) override;
  i_DataStream& operator>>(float& value) override;
  i_DataStream& operator>>(int& value) override;
  i_DataStream& operator>>(short& value) override;
  i_DataStream& operator>>(unsigned char& value) override;
  i_DataStream& operator>>(signed char& value) override;

  // Reads an 8-bit string into `buffer`, cut to capacity - 1 bytes and terminated; returns the
  // string's full length, -1 when it cannot be read.
  int ReadString(char* buffer, int capacity);

  int GetBytesLeft();
  bool HasFailed() const { return m_Failed; }
  void ClearFailure() { m_Failed = false; }

  // Writes `length` bytes of text in the counted form of operator<<(char const*), for text that
  // is not zero-terminated or is to be cut.
  void WriteText(char const* text, int length);

 protected:
  // Move exactly `count` bytes at the current position, or nothing and false.
  virtual bool GetBytes(void* out, int count) = 0;
  virtual bool PutBytes(void const* in, int count) = 0;

  // Sets the failure flag; the first failure of a stream is logged.
  void Fail(char const* what);

 private:
  bool ReadCount(int unitSize, int& count);

  bool m_Failed = false;
  bool m_FailureLogged = false;
};

}  // namespace yarvo::services
