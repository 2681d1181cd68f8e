/*
 * Stores a two-dimensional field of yes/no cells as bits packed into 32-bit words and paints or
 * tests lines, rectangles and circles on it. Rows lie one after another, each starting on a new
 * word, so column x is bit x % 32 of word x / 32 in its row. Rectangles and circles are broken
 * into horizontal runs; ClipRun cuts a run to the grid and ForRunWords turns it into word masks.
 * Init or Load must have made the words first: without them fills do nothing and tests find
 * nothing.
 */
#include "playcore/BinaryGrid.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "kernel/SerializeStream.h"
#include "os/ByteOrder.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_BinaryGrid, kernel::cl_CoreNode, 1)

namespace {

constexpr int kBits = cl_BinaryGrid::c_BitsPerWord;

// Bits begin .. end - 1 of one word (0 <= begin < end <= 32).
uint32_t RunMask(int begin, int end) {
  // A shift by 32 is undefined for a 32-bit value, so a run up to the word's end takes all ones
  // instead. Bits 4 to 7, for example, are 0xFF & ~0xF = 0xF0.
  uint32_t const upTo = end >= kBits ? ~0u : (1u << end) - 1u;
  return upTo & ~((1u << begin) - 1u);
}

// Calls `word(index, mask)` for each word the columns [begin, end) of one row touch.
template <class Word>
bool ForRunWords(int begin, int end, Word&& word) {
  // Needs begin < end, which ClipRun guarantees. Columns 30 to 69 (begin 30, end 70) touch words 0
  // to 2: bits 30 and 31 of the first, the whole second, and bits 0 to 5 of the third. A callback
  // that returns true ends the walk at once, which the tests use to stop at the first hit.
  int const first = begin / kBits, last = (end - 1) / kBits;
  for (int index = first; index <= last; ++index) {
    int const from = index == first ? begin % kBits : 0;
    int const to = index == last ? (end - 1) % kBits + 1 : kBits;
    if (word(index, RunMask(from, to))) return true;
  }
  return false;
}

services::cl_LogSystem& BinaryGridLog() { return *services::cl_LogSystem::GetInstance(); }

}  // namespace

cl_BinaryGrid::cl_BinaryGrid() = default;
cl_BinaryGrid::~cl_BinaryGrid() = default;

bool cl_BinaryGrid::Init(t_Cell const& dim) {
  if (dim.x < 1 || dim.y < 1) return false;
  // Rounds up without the overflow that dim.x + 31 could cause: 32 columns need one word, 33 need
  // two.
  int const wordsPerRow = (dim.x - 1) / kBits + 1;
  size_t const count = static_cast<size_t>(wordsPerRow) * static_cast<size_t>(dim.y);
  // The number of words is handled as an int elsewhere, so a larger grid is refused before
  // anything is allocated.
  if (count > static_cast<size_t>(INT32_MAX)) {
    BinaryGridLog().LogError("@BinaryGrid #E a grid of %d x %d cells is too large", dim.x, dim.y);
    return false;
  }
  // The trailing parentheses zero the words, so a new grid starts with all cells clear. The
  // members change only after the allocation has succeeded; a failed Init leaves an earlier grid
  // as it was.
  std::unique_ptr<uint32_t[]> words(new (std::nothrow) uint32_t[count]());
  if (!words) return false;
  m_pWords = std::move(words);
  m_Width = dim.x;
  m_Height = dim.y;
  m_WordsPerRow = wordsPerRow;
  return true;
}

// The dimensions keep their old values, so whether there is a grid is told by m_pWords, not by
// GetDim.
void cl_BinaryGrid::Clear() { m_pWords.reset(); }

void cl_BinaryGrid::FillAllCells(int value) {
  if (!m_pWords) return;
  // Only the lowest bit of value counts: 1 and 3 set the cells, 0 and 2 clear them. Unused bits
  // behind the last column are set too, but clipped runs never reach them.
  std::fill_n(m_pWords.get(), GetNumDataElements(), (value & 1) ? ~0u : 0u);
}

bool cl_BinaryGrid::Copy(cl_BinaryGrid const& other) {
  // Equal dimensions also mean equal words per row, so the words correspond one to one. Otherwise
  // the target stays unchanged.
  if (!m_pWords || !other.m_pWords || other.GetDim() != GetDim()) return false;
  std::copy_n(other.m_pWords.get(), GetNumDataElements(), m_pWords.get());
  return true;
}

bool cl_BinaryGrid::BooleanOp_OR(cl_BinaryGrid const& other) {
  if (!m_pWords || !other.m_pWords || other.GetDim() != GetDim()) return false;
  // Combines up to 32 cells at a time, which works because both grids share the same layout.
  for (int i = 0, n = GetNumDataElements(); i < n; ++i) m_pWords[i] |= other.m_pWords[i];
  return true;
}

bool cl_BinaryGrid::BooleanOp_AND(cl_BinaryGrid const& other) {
  if (!m_pWords || !other.m_pWords || other.GetDim() != GetDim()) return false;
  for (int i = 0, n = GetNumDataElements(); i < n; ++i) m_pWords[i] &= other.m_pWords[i];
  return true;
}

// Cuts the run to columns begin to end - 1, and sets the two outputs only when it returns true. In
// a grid 100 wide, x = -5 with length 8 gives begin 0 and end 3.
bool cl_BinaryGrid::ClipRun(int x, int y, int length, int& begin, int& end) const {
  if (!m_pWords || y < 0 || y >= m_Height || x >= m_Width || length < 1) return false;
  // The sum is taken in 64 bits because x + length may exceed an int.
  int64_t const stop = static_cast<int64_t>(x) + length;
  if (stop <= 0) return false;
  begin = std::max(x, 0);
  end = static_cast<int>(std::min<int64_t>(stop, m_Width));
  return true;
}

void cl_BinaryGrid::FillHorizontalLine(int x, int y, int length) {
  int begin = 0, end = 0;
  if (!ClipRun(x, y, length, begin, end)) return;
  uint32_t* row = m_pWords.get() + static_cast<size_t>(y) * m_WordsPerRow;
  ForRunWords(begin, end, [row](int index, uint32_t mask) {
    row[index] |= mask;
    // False keeps the walk going, since a fill has to reach the last word of the run.
    return false;
  });
}

bool cl_BinaryGrid::HasAtLeastOneIntersectionWithHorizontalLine(int x, int y, int length) const {
  int begin = 0, end = 0;
  if (!ClipRun(x, y, length, begin, end)) return false;
  uint32_t const* row = m_pWords.get() + static_cast<size_t>(y) * m_WordsPerRow;
  return ForRunWords(begin, end,
                     [row](int index, uint32_t mask) { return (row[index] & mask) != 0; });
}

void cl_BinaryGrid::FillRect(t_Cell const& corner, t_Cell const& size) {
  // Only the rows inside the grid are visited, however tall the rectangle.
  int64_t const stop = std::min<int64_t>(static_cast<int64_t>(corner.y) + size.y, m_Height);
  for (int64_t y = std::max(corner.y, 0); y < stop; ++y)
    FillHorizontalLine(corner.x, static_cast<int>(y), size.x);
}

bool cl_BinaryGrid::HasAtLeastOneIntersectionWithRect(t_Cell const& corner,
                                                      t_Cell const& size) const {
  // The sum is 64 bits wide so that a huge height cannot wrap. A height of zero or less leaves no
  // rows, and ClipRun turns away such a width.
  int64_t const stop = std::min<int64_t>(static_cast<int64_t>(corner.y) + size.y, m_Height);
  for (int64_t y = std::max(corner.y, 0); y < stop; ++y) {
    if (HasAtLeastOneIntersectionWithHorizontalLine(corner.x, static_cast<int>(y), size.x))
      return true;
  }
  return false;
}

// Rows cy - (r - 1) .. cy + (r - 1) inside the grid; each row's run is centred on cx and reaches
// n cells to each side, n = trunc(sqrt(R^2 - dy^2)) with R = r - 0.5, all in 32-bit floats.
template <class Visit>
bool cl_BinaryGrid::ForCircleRows(t_Cell const& centre, int radius, Visit&& visit) const {
  // A radius of 1 covers just the centre cell; 0 or less covers nothing.
  if (radius < 1 || !m_pWords) return false;
  int64_t const reach = static_cast<int64_t>(radius) - 1;
  int64_t const top = std::max<int64_t>(centre.y - reach, 0);
  int64_t const bottom = std::min<int64_t>(centre.y + reach, m_Height - 1);
  // For radius 3 this is 2.5, squared 6.25. The centre row and its neighbours get n = 2, five
  // cells each; the rows two away get sqrt(2.25) = 1.5, so n = 1 and three cells.
  float const outer = static_cast<float>(reach) + 0.5f;
  float const outerSquared = outer * outer;
  for (int64_t y = top; y <= bottom; ++y) {
    float const dy = static_cast<float>(y - centre.y);
    float const half = std::sqrt(std::max(outerSquared - dy * dy, 0.0f));
    int64_t const n = static_cast<int64_t>(half);
    int64_t const start = centre.x - n;
    int64_t const length = 2 * n + 1;
    // A run that starts left of any int column begins at the grid's edge instead.
    int64_t const clippedStart = std::max<int64_t>(start, -1);
    // What was cut off on the left is taken from the length, so the right end stays put: start -10
    // with length 15 becomes start -1 with length 6, both ending at column 4.
    int64_t const clippedLength = std::min<int64_t>(length - (clippedStart - start), INT32_MAX);
    if (clippedStart >= m_Width || clippedLength < 1) continue;
    if (visit(static_cast<int>(clippedStart), static_cast<int>(y), static_cast<int>(clippedLength)))
      return true;
  }
  return false;
}

void cl_BinaryGrid::FillCircle(t_Cell const& centre, int radius) {
  ForCircleRows(centre, radius, [this](int x, int y, int length) {
    FillHorizontalLine(x, y, length);
    return false;
  });
}

bool cl_BinaryGrid::HasAtLeastOneIntersectionWithCircle(t_Cell const& centre, int radius) const {
  return ForCircleRows(centre, radius, [this](int x, int y, int length) {
    return HasAtLeastOneIntersectionWithHorizontalLine(x, y, length);
  });
}

// ---- savegame ----

bool cl_BinaryGrid::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  // A grid without words still writes its header, with a count of 0, and then reports failure.
  int32_t const count = m_pWords ? GetNumDataElements() : 0;
  stream << m_Width << m_Height << m_WordsPerRow << count;
  if (!m_pWords) return false;
  std::unique_ptr<unsigned char[]> bytes(
      new (std::nothrow) unsigned char[static_cast<size_t>(count) * 4]);
  if (!bytes) return false;
  // Words are stored byte by byte in little-endian order, so the record does not depend on the
  // machine's own byte order.
  for (int32_t i = 0; i < count; ++i)
    platform::os::PutLE32(bytes.get() + static_cast<size_t>(i) * 4, m_pWords[i]);
  return stream.WriteBuffer(bytes.get(), count * 4) == count * 4;
}

bool cl_BinaryGrid::Load(kernel::cl_SerializeStream& stream) {
  // The old words go first, so a load that fails at any point leaves no grid rather than the
  // previous one.
  m_pWords.reset();
  if (!cl_CoreNode::Load(stream)) return false;
  int32_t width = 0, height = 0, wordsPerRow = 0, count = 0;
  stream >> width >> height >> wordsPerRow >> count;
  // Every number is checked against the others and the bytes left before anything is made:
  // a crafted record must not size the words.
  if (width < 1 || height < 1 || wordsPerRow != (width - 1) / kBits + 1 ||
      static_cast<int64_t>(count) != static_cast<int64_t>(height) * wordsPerRow ||
      static_cast<int64_t>(count) * 4 > stream.BytesLeft()) {
    BinaryGridLog().LogError(
        "@BinaryGrid #E a grid record of %d x %d cells, %d words per row and %d words does not fit",
        width, height, wordsPerRow, count);
    return false;
  }
  std::unique_ptr<unsigned char[]> bytes(
      new (std::nothrow) unsigned char[static_cast<size_t>(count) * 4]);
  std::unique_ptr<uint32_t[]> words(new (std::nothrow) uint32_t[static_cast<size_t>(count)]);
  // A short read fails here, before the dimensions are taken over.
  if (!bytes || !words || stream.ReadBuffer(bytes.get(), count * 4) != count * 4) return false;
  for (int32_t i = 0; i < count; ++i)
    words[i] = platform::os::GetLE32(bytes.get() + static_cast<size_t>(i) * 4);
  m_pWords = std::move(words);
  m_Width = width;
  m_Height = height;
  m_WordsPerRow = wordsPerRow;
  return true;
}

bool dumpBG(char const* path, cl_BinaryGrid const& grid) {
  if (!path || !*path) return false;
  // The dimensions outlive Clear, so the data pointer decides whether there are cells to write.
  cl_BinaryGrid::t_Cell const dim = grid.GetData() ? grid.GetDim() : cl_BinaryGrid::t_Cell{};
  std::string text;
  // One character per cell and a line break per row: a 3 x 2 grid takes (3 + 1) * 2 = 8
  // characters.
  text.reserve(static_cast<size_t>(dim.x + 1) * static_cast<size_t>(std::max(dim.y, 0)));
  for (int y = 0; y < dim.y; ++y) {
    for (int x = 0; x < dim.x; ++x) text.push_back(grid.Get({x, y}) ? 'x' : 'o');
    text.push_back('\n');
  }
  return services::cl_FileSystem::GetInstance()->WriteFile(path, text.data(), text.size());
}

}  // namespace yarvo::playcore
