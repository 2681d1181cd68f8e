// Constants of the serialise stream's byte layout, shared by its saving and loading code.
#pragma once

#include <cstdint>

namespace yarvo::kernel::format {

// Header word bits.
constexpr unsigned kHeaderMarker = 0x80000000u;        // clear: the legacy layout without header
constexpr unsigned kHeaderVersion = 0x40000000u;       // a version int follows
constexpr unsigned kHeaderCheckLinks = 0x20000000u;    // unknown link IDs are reported when read
constexpr unsigned kHeaderMetaData = 0x10000000u;      // a metadata block follows the version
constexpr unsigned kHeaderEndPosition = 0x08000000u;   // an end-position word follows the header
constexpr unsigned kHeaderCompressed = 0x00000010u;    // zlib after the metadata
constexpr unsigned kHeaderClassIndex = 0x00000008u;    // classes by registration index
constexpr unsigned kHeaderClassHandle = 0x00000100u;   // classes by class handle
constexpr unsigned kHeaderSizes = 0x00000002u;         // records carry their size
constexpr unsigned kHeaderMemberTables = 0x00000001u;  // member tables follow the class table

constexpr int kVersion = 1;
constexpr int kMemberTablesMarker = 0x12345678;
constexpr short kLegacyMoreMarker = 0x5F41;  // after a legacy record: another one follows
constexpr int kMaxRoots = 65535;
constexpr int16_t kMaxClasses = 32767;

constexpr int kZipChunk = 32768;
// How far a compressed part may inflate, so that a few bytes of damaged or hostile data cannot
// claim gigabytes: at most kMaxInflateRatio bytes per byte stored (our streams deflate 3 to 20
// times; zlib itself reaches 1032), but a small part may always reach kMinInflateLimit (an
// array of zeros deflates far better than the rest, and that little memory harms nothing), and
// no part more than kMaxInflated, several times the largest savegame (some tens of megabytes
// of objects before compression).
constexpr long long kMaxInflateRatio = 128;
constexpr long long kMinInflateLimit = 8ll << 20;
constexpr long long kMaxInflated = 256ll << 20;

// Debug lines written for one save or load; the rest are counted and the count is written at
// its end, so a hostile file cannot fill the log with one line per damaged entry.
constexpr int kMaxReportLines = 100;

// The smallest number of bytes each entry of a counted part takes, so that a count read from
// the stream can be checked against what is left before anything is read or allocated.
constexpr int kMinClassEntry = 6;    // index short + name length, registration index or handle
constexpr int kMinMemberTable = 16;  // name length, version, member count, version
constexpr int kMinMember = 8;        // name length, size
constexpr int kMinObjectHeader = 6;  // link ID, class index
constexpr int kMinObjectRecord = 4;  // link ID
constexpr int kMinRoot = 4;          // link ID

}  // namespace yarvo::kernel::format
