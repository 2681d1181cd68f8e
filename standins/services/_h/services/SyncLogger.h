// The lockstep sync log: while the simulation runs, every peer records the same entries (random
// draws, frame IDs, money changes, commands) in the same order; peers exchange 32-byte
// checksums of entry ranges, and entries, to find where they drifted apart. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace yarvo::kernel {
class i_DataStream;
}

namespace yarvo::services {

class cl_SyncLogger {
 public:
  static constexpr int ms_CheckSumBytes = 32;

  // The process's logger.
  static cl_SyncLogger* GetInstance();

  // Equals the global switch; the script manager reads it directly.
  static bool ms_Active;
  static void SetGlobalActive(bool active) { ms_Active = active; }
  static bool IsGlobalActive() { return ms_Active; }

  // A ring of 2^capacityBits entries; the oldest drop out. The process's logger holds 2^20.
  explicit cl_SyncLogger(int capacityBits = 20);
  cl_SyncLogger(cl_SyncLogger const&) = delete;
  cl_SyncLogger& operator=(cl_SyncLogger const&) = delete;

  // The recording switch (on while physics frames are delivered and while saving).
  void SetActive(bool active) { m_Recording = active; }
  bool IsActive() const { return ms_Active && m_Recording; }

  // Appends an entry only while IsActive(), so draws outside physics frames never enter the
  // log. `file` is kept by its base name, so peers built in different folders agree.
  void AddLog(int type, int value, char const* file, int line) {
    if (ms_Active && m_Recording) Append(type, value, file, line);
  }

  // 0 when empty; IDs start at 1 and grow by 1 per entry.
  int GetLastID() const { return m_LastID; }
  // The oldest ID still held (1 when nothing dropped out; GetLastID() + 1 when empty).
  int GetFirstHeldID() const;

  // 32 bytes over the entries fromID + 1 .. last: int32 first ID, int32 last ID, int32 count,
  // uint32 0, uint64 FNV-1a-64 over each (type, value), uint64 FNV-1a-64 over each
  // (FNV-1a-32 of the file name, line). IDs that dropped out are left out of the range.
  void WriteCheckSum(kernel::i_DataStream& stream, int fromID) const;
  // Recomputes the block's range here; true when equal. A range not held here (dropped out, or
  // not yet reached): true with first = last = 0 and a warning, never a false alarm.
  bool CompareCheckSum(unsigned char const block[ms_CheckSumBytes], int& firstID,
                       int& lastID) const;

  // int32 n, then per entry int32 id, type, value, line and the file name string.
  void WriteLog(kernel::i_DataStream& stream, int firstID, int count) const;
  // The first ID whose entry differs from the one held here, 0 when all held ones match, -1
  // for a malformed block.
  int CompareLog(kernel::i_DataStream& stream) const;

  // False when the ID is not held. `file` stays valid as long as the logger.
  bool GetLog(int id, int& type, int& value, char const*& file, int& line) const;
  // Appends "id<TAB>type<TAB>value<TAB>file:line" lines to "logs/<fileName>" in the write root;
  // the name keeps only [A-Za-z0-9_.-] (it embeds player names).
  bool PrintLog(char const* fileName, int fromID, int count) const;

  // Empties the log; IDs restart at 1.
  void Reset();
  // Empties the log; the next entry gets ID lastID + 1 (a peer that joins numbers its entries
  // on from the host's, so that the same frame has the same IDs on both).
  void Restart(int lastID);

 private:
  struct st_Entry {
    int32_t m_Type;
    int32_t m_Value;
    int32_t m_Line;
    int32_t m_File;  // index into m_Files
  };
  struct st_File {
    std::string m_Name;
    uint32_t m_Hash;  // FNV-1a-32 of the name
  };
  struct st_Sums {
    uint64_t m_Values;
    uint64_t m_Places;
  };

  void Append(int type, int value, char const* file, int line);
  int InternFile(char const* file);
  bool IsHeld(int id) const { return id >= GetFirstHeldID() && id <= m_LastID && id > 0; }
  st_Entry const& EntryAt(int id) const {
    return m_Entries[static_cast<uint32_t>(id - 1) & m_Mask];
  }
  st_Sums Sum(int firstID, int lastID) const;
  // The IDs firstID .. firstID + count - 1 that are held here; first > last when none.
  void HeldRange(int firstID, int count, int& first, int& last) const;

  std::vector<st_Entry> m_Entries;  // allocated on the first entry
  uint32_t m_Mask;
  int m_LastID = 0;
  int m_FirstID = 1;  // the first ID entered since the last Reset or Restart
  bool m_Recording = false;
  std::vector<st_File> m_Files;
  std::unordered_map<std::string, int> m_FileIndex;  // lookup only, never iterated
};

}  // namespace yarvo::services
