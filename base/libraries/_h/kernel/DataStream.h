// The stream of typed values and raw bytes that everything saved is written through: savegames,
// layouts, styles, clones, network commands. The byte implementations (memory and file streams)
// live in the services library; the kernel only relies on each operator moving exactly one value
// and on absolute Tell/Seek positions.
#pragma once

#include "kernel/RootRef.h"

namespace yarvo::kernel {

class cl_String;
class cl_UnicodeString;

enum en_StreamMode {
  EN_STREAM_READ = 1,
  EN_STREAM_WRITE = 2,
};

class i_DataStream : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  i_DataStream() = default;
  i_DataStream(i_DataStream const& other) = default;
  i_DataStream& operator=(i_DataStream const& other) = default;
  ~i_DataStream() override = default;

  virtual i_DataStream& operator<<(cl_UnicodeString const& value) = 0;
  virtual i_DataStream& operator<<(cl_String const& value) = 0;
  virtual i_DataStream& operator<<(char const* value) = 0;
  virtual i_DataStream& operator<<(bool value) = 0;
  virtual i_DataStream& operator<<(double value) = 0;
  virtual i_DataStream& operator<<(float value) = 0;
  virtual i_DataStream& operator<<(int value) = 0;
  virtual i_DataStream& operator<<(short value) = 0;
  virtual i_DataStream& operator<<(unsigned char value) = 0;
  virtual i_DataStream& operator<<(signed char value) = 0;

  virtual i_DataStream& operator>>(cl_UnicodeString& value) = 0;
  virtual i_DataStream& operator>>(cl_String& value) = 0;
  virtual i_DataStream& operator>>(char* value) = 0;
  virtual i_DataStream& operator>>(bool& value) = 0;
  virtual i_DataStream& operator>>(double& value) = 0;
  virtual i_DataStream& operator>>(float& value) = 0;
  virtual i_DataStream& operator>>(int& value) = 0;
  virtual i_DataStream& operator>>(short& value) = 0;
  virtual i_DataStream& operator>>(unsigned char& value) = 0;
  virtual i_DataStream& operator>>(signed char& value) = 0;

  // Raw bytes; both return the number of bytes moved.
  virtual int ReadBuffer(unsigned char* buffer, int count) = 0;
  virtual int WriteBuffer(unsigned char* buffer, int count) = 0;

  virtual int GetSize() = 0;
  // The stream's bytes (memory streams); null where the stream has no such block.
  virtual unsigned char* GetData() = 0;
  // Absolute byte positions from the start of the stream.
  virtual int Tell() = 0;
  virtual bool Seek(int position) = 0;
  virtual en_StreamMode GetMode() = 0;
  virtual void SetMode(en_StreamMode mode) = 0;
};

}  // namespace yarvo::kernel
