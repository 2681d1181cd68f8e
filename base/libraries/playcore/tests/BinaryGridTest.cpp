/*
 * Checks cl_BinaryGrid, a grid of yes/no cells stored as bits in 32-bit words, with every row
 * starting on a new word. Most tests draw a shape and compare the rows as text, x for a set cell
 * and o for a clear one, then ask the matching intersection test about the same shape, because
 * filling and testing must agree on the cells. Others cover clipping at the edges, operations
 * between grids, and the saved form, including records whose numbers contradict each other.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "GridFixture.h"
#include "SimFixture.h"
#include "services/FileSystem.h"

namespace gridtest {

YARVO_IMPLEMENT_CLASS(cl_CraftedGridRecord, cl_BinaryGrid, 1)

namespace {

// Uses EXPECT because the function returns a value. The grid comes back with its cells clear,
// which the row pictures in the tests rely on.
cl_SmartPointer<cl_BinaryGrid> MakeGrid(int width, int height) {
  cl_SmartPointer<cl_BinaryGrid> grid = new cl_BinaryGrid();
  EXPECT_TRUE(grid->Init({width, height}));
  return grid;
}

// A cell lives in word y * wordsPerRow + x / 32, at bit x % 32. A width of 33 needs two words per
// row, so (1, 2) falls in word 2 * 2 + 0 = 4.
TEST(BinaryGridTest, CellsArePackedThirtyTwoToAWordRowByRow) {
  auto grid = MakeGrid(33, 3);
  EXPECT_EQ(grid->GetWordsPerRow(), 2);
  EXPECT_EQ(grid->GetNumDataElements(), 6);
  grid->Set({32, 0}, true);
  grid->Set({1, 2}, true);
  EXPECT_EQ(grid->GetData()[1], 1u);  // (32, 0): bit 0 of word 1
  EXPECT_EQ(grid->GetData()[4], 2u);  // (1, 2): bit 1 of word 4
  EXPECT_TRUE(grid->Get({32, 0}));
  grid->Set({32, 0}, false);
  EXPECT_FALSE(grid->Get({32, 0}));
  EXPECT_TRUE(grid->IsValid({32, 2}));
  // Column 33 still has a bit in the row's second word, but validity goes by the width and not by
  // the storage.
  EXPECT_FALSE(grid->IsValid({33, 0}));
  EXPECT_FALSE(grid->IsValid({0, -1}));
}

// A refused Init must leave the earlier size and cells untouched, so a caller can go on using the
// grid.
TEST(BinaryGridTest, InitNeedsAtLeastOneCellEachWayAndKeepsTheGridOtherwise) {
  auto grid = MakeGrid(4, 4);
  grid->Set({1, 1}, true);
  for (Cell const dim : {Cell{0, 4}, Cell{4, 0}, Cell{-1, -1}})
    EXPECT_FALSE(grid->Init(dim)) << dim.x << " " << dim.y;
  EXPECT_EQ(grid->GetDim(), (Cell{4, 4}));
  EXPECT_TRUE(grid->Get({1, 1}));
}

// A run covers x up to x + length - 1. Starting at -3 with length 5 it spans -3 to 1, which leaves
// columns 0 and 1 after clipping.
TEST(BinaryGridTest, RowRunsAreClippedToTheGrid) {
  struct st_Case {
    int x, y, length;
    char const* row;  // row 1 afterwards
  } const cases[] = {
      {-3, 1, 5, "xxoooooooo"},   // starts left of the grid
      {-10, 1, 5, "oooooooooo"},  // ends before column 0
      {8, 1, 5, "ooooooooxx"},    // runs past the right edge
      {10, 1, 1, "oooooooooo"},   // starts at the width
      {2, 1, 0, "oooooooooo"},    // no length
      {2, 5, 3, "oooooooooo"},    // below the grid
      {2, -1, 3, "oooooooooo"},   // above the grid
      {3, 1, 4, "oooxxxxooo"},
  };
  for (st_Case const& c : cases) {
    auto grid = MakeGrid(10, 3);
    grid->FillHorizontalLine(c.x, c.y, c.length);
    EXPECT_EQ(Picture(*grid)[1], c.row) << c.x << " " << c.y << " " << c.length;
    // The test must answer true exactly when the fill with the same arguments set a cell, so the
    // expected value is taken from the picture.
    EXPECT_EQ(grid->HasAtLeastOneIntersectionWithHorizontalLine(c.x, c.y, c.length),
              std::string(c.row).find('x') != std::string::npos);
  }
}

TEST(BinaryGridTest, ARunTestLooksOnlyAtItsOwnCellsAcrossWords) {
  auto grid = MakeGrid(70, 1);
  // Cells 32 to 63 share word 1, so cell 45 lies in the same word as the run's end at 44 and has
  // to be masked out.
  grid->Set({45, 0}, true);  // in the run's last word, beyond its end
  EXPECT_FALSE(grid->HasAtLeastOneIntersectionWithHorizontalLine(20, 0, 25));  // 20 .. 44
  EXPECT_TRUE(grid->HasAtLeastOneIntersectionWithHorizontalLine(20, 0, 26));
  grid->Set({45, 0}, false);
  grid->Set({19, 0}, true);  // in its first word, before its start
  EXPECT_FALSE(grid->HasAtLeastOneIntersectionWithHorizontalLine(20, 0, 25));
  // Cells 30 to 69 touch words 0, 1 and 2: the end of the first, the whole second and the start of
  // the third.
  grid->FillHorizontalLine(30, 0, 40);  // three words at once
  EXPECT_EQ(Picture(*grid)[0],
            std::string(19, 'o') + "x" + std::string(10, 'o') + std::string(40, 'x'));
}

// The radius is not reached itself: radius 1 is the centre cell alone, and radius 3 covers two
// rows either side with runs of 3, 5, 5, 5 and 3 cells. Zero and negative radii cover nothing.
TEST(BinaryGridTest, RasterCirclesCoverTheirRowRunsAndNothingElse) {
  struct st_Case {
    Cell centre;
    int radius;
    std::vector<std::string> rows;
  } const cases[] = {
      {{5, 5},
       1,
       {"oooooooooo", "oooooooooo", "oooooooooo", "oooooooooo", "oooooooooo", "oooooxoooo",
        "oooooooooo", "oooooooooo", "oooooooooo", "oooooooooo"}},
      {{5, 5},
       3,
       {"oooooooooo", "oooooooooo", "oooooooooo", "ooooxxxooo", "oooxxxxxoo", "oooxxxxxoo",
        "oooxxxxxoo", "ooooxxxooo", "oooooooooo", "oooooooooo"}},
      {{0, 0}, 3, {"xxxoooooooo", "xxxoooooooo", "xxooooooooo"}},  // clipped at the corner
      {{5, 5}, 0, std::vector<std::string>(10, "oooooooooo")},
      {{5, 5}, -4, std::vector<std::string>(10, "oooooooooo")},
  };
  for (st_Case const& c : cases) {
    int const width = static_cast<int>(c.rows[0].size());
    int const height = static_cast<int>(c.rows.size());
    auto grid = MakeGrid(width, height);
    grid->FillCircle(c.centre, c.radius);
    EXPECT_EQ(Picture(*grid), c.rows) << c.radius;
    // The test sees exactly the filled cells: each one alone answers true, its neighbours false.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // A separate grid for each cell means that a true answer can come from that cell alone.
        auto probe = MakeGrid(width, height);
        probe->Set({x, y}, true);
        EXPECT_EQ(probe->HasAtLeastOneIntersectionWithCircle(c.centre, c.radius),
                  c.rows[y][x] == 'x')
            << x << " " << y << " radius " << c.radius;
      }
    }
  }
}

// Extreme coordinates must neither overflow nor be walked cell by cell. The second rectangle alone
// would have over two billion rows if the loop were not clipped to the grid first.
TEST(BinaryGridTest, HugeShapesVisitOnlyTheGrid) {
  auto grid = MakeGrid(40, 3);
  grid->FillCircle({20, 1}, INT32_MAX);
  grid->FillRect({-5, INT32_MIN}, {INT32_MAX, INT32_MAX});
  grid->FillRect({-5, -5}, {INT32_MAX, INT32_MAX});
  EXPECT_EQ(Picture(*grid), std::vector<std::string>(3, std::string(40, 'x')));
  auto empty = MakeGrid(40, 3);
  EXPECT_FALSE(empty->HasAtLeastOneIntersectionWithRect({-5, -5}, {INT32_MAX, INT32_MAX}));
  // Here the centre's y minus the radius is about -4.29 billion, which does not fit in a 32-bit
  // int.
  EXPECT_FALSE(empty->HasAtLeastOneIntersectionWithCircle({INT32_MAX, INT32_MIN}, INT32_MAX));
}

TEST(BinaryGridTest, RectanglesAndWholeGridOperations) {
  auto grid = MakeGrid(6, 4);
  // The second argument is a size, not a corner: x from -1 with width 3 reaches column 1, and two
  // rows start at row 1.
  grid->FillRect({-1, 1}, {3, 2});
  EXPECT_EQ(Picture(*grid), (std::vector<std::string>{"oooooo", "xxoooo", "xxoooo", "oooooo"}));
  EXPECT_TRUE(grid->HasAtLeastOneIntersectionWithRect({1, 2}, {5, 5}));
  EXPECT_FALSE(grid->HasAtLeastOneIntersectionWithRect({2, 0}, {4, 4}));

  auto other = MakeGrid(6, 4);
  other->FillRect({1, 2}, {2, 2});
  auto both = MakeGrid(6, 4);
  ASSERT_TRUE(both->Copy(*grid));
  ASSERT_TRUE(both->BooleanOp_AND(*other));
  EXPECT_EQ(Picture(*both), (std::vector<std::string>{"oooooo", "oooooo", "oxoooo", "oooooo"}));
  // The AND left a part of the first grid, so OR with that grid must give back exactly its
  // picture.
  ASSERT_TRUE(both->BooleanOp_OR(*grid));
  EXPECT_EQ(Picture(*both), Picture(*grid));
  // A grid of another size would be read or written past its end: refused, nothing changed.
  auto wider = MakeGrid(40, 4);
  EXPECT_FALSE(both->Copy(*wider));
  EXPECT_FALSE(wider->BooleanOp_OR(*both));
  EXPECT_FALSE(both->BooleanOp_AND(*wider));
  EXPECT_EQ(Picture(*both), Picture(*grid));

  grid->FillAllCells(3);
  EXPECT_EQ(grid->GetData()[0], 0xFFFFFFFFu);  // the bits beyond the width too
  // 2 clears the cells although it is not zero, so the argument is not read as a truth value. It
  // differs from the 3 above in its lowest bit alone.
  grid->FillAllCells(2);
  EXPECT_EQ(Picture(*grid), std::vector<std::string>(4, "oooooo"));
}

// The size of 33 by 2 puts cells in both words of a row, so a mistake in the row stride or the
// word order would show in the picture.
TEST(BinaryGridTest, RecordsRoundTripLittleEndian) {
  auto grid = MakeGrid(33, 2);
  grid->Set({0, 0}, true);
  grid->Set({32, 1}, true);
  grid->Set({5, 1}, true);
  auto loaded = simtest::RoundTrip<cl_BinaryGrid>(*grid);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetDim(), (Cell{33, 2}));
  EXPECT_EQ(Picture(*loaded), Picture(*grid));

  // The words follow the four numbers as raw little-endian bytes.
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream out;
  out.SetStream(&memory);
  ASSERT_TRUE(grid->Save(out));
  std::vector<unsigned char> const bytes(memory.GetData(), memory.GetData() + memory.GetSize());
  std::vector<unsigned char> const tail = {
      33, 0, 0, 0,  // width
      2,  0, 0, 0,  // height
      2,  0, 0, 0,  // words per row
      4,  0, 0, 0,  // word count
      1,  0, 0, 0,  // row 0: cell 0
      0,  0, 0, 0,  //        cell 32 clear
      32, 0, 0, 0,  // row 1: cell 5
      1,  0, 0, 0,  //        cell 32
  };
  // The check comes before the subtraction below, which would step in front of the vector's start
  // if fewer than 32 bytes had been written.
  ASSERT_GE(bytes.size(), tail.size());
  // Only the end is compared, so whatever the stream writes ahead of the four numbers does not
  // matter here.
  EXPECT_EQ(std::vector<unsigned char>(bytes.end() - static_cast<long>(tail.size()), bytes.end()),
            tail);

  // A grid that was never given a size has no words to write, and Save reports that.
  cl_BinaryGrid none;
  EXPECT_FALSE(none.Save(out));
}

// The four numbers are width, height, words per row and word count, followed by as many words as
// the case says. A reader must check them against each other and against the data present before
// it allocates or copies.
TEST(BinaryGridTest, RecordsThatDoNotDescribeTheirWordsAreRefused) {
  struct st_Case {
    int numbers[4];
    int words;
    bool loads;
  } const cases[] = {
      {{33, 2, 2, 4}, 4, true},
      {{33, 2, 2, 0}, 0, false},         // no words
      {{0, 2, 1, 2}, 2, false},          // no width
      {{33, 2, 1, 2}, 2, false},         // too few words per row for the width
      {{33, 2, 2, 8}, 8, false},         // more words than the rows need
      {{1, 65536, 1, 65536}, 3, false},  // words the record does not hold
      {{INT32_MAX, 2, 67108864, 134217728}, 1, false},
      {{INT32_MAX, INT32_MAX, 67108864, -2147483648}, 1, false},  // a count that overflowed
  };
  for (st_Case const& c : cases) {
    cl_SmartPointer<cl_CraftedGridRecord> record = new cl_CraftedGridRecord();
    std::copy(std::begin(c.numbers), std::end(c.numbers), record->m_Numbers);
    record->m_Words = c.words;
    yarvo::kernel::cl_SerializeStream out;
    out.AddSerializeable(*record);
    yarvo::services::cl_MemStream memory;
    ASSERT_TRUE(out.Save(memory));
    yarvo::services::cl_MemStream source(memory.GetData(), memory.GetSize());
    yarvo::kernel::cl_SerializeStream in;
    bool const loaded = in.Load(source);
    // A refused record may leave the stream without any object, so the count is checked before
    // object 0 is asked for.
    auto* grid = in.GetSerializeableCnt()
                     ? yarvo::DynamicCast<cl_BinaryGrid>(in.GetSerializeable(0))
                     : nullptr;
    // A load counts only if the stream succeeded, the object is a grid and it has its words;
    // failing at any of these is a refusal.
    bool const whole = loaded && grid && grid->GetData();
    EXPECT_EQ(whole, c.loads) << c.numbers[0] << " " << c.numbers[1] << " " << c.numbers[2] << " "
                              << c.numbers[3];
  }
}

// Each row ends with a newline, the last one too. A name that climbs out of the directory with
// ".." is refused.
TEST(BinaryGridTest, DumpWritesOneLinePerRow) {
  std::filesystem::path const root =
      std::filesystem::temp_directory_path() / ("orvelii-dumpbg-" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  yarvo::services::cl_FileSystem::DestroyInstance();
  ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(root.c_str(), root.c_str(),
                                                                  root.c_str()));
  auto grid = MakeGrid(3, 2);
  grid->Set({1, 0}, true);
  grid->Set({2, 1}, true);
  EXPECT_TRUE(dumpBG("fog.txt", *grid));
  std::stringstream text;
  text << std::ifstream(root / "fog.txt").rdbuf();
  EXPECT_EQ(text.str(), "oxo\noox\n");
  EXPECT_FALSE(dumpBG("../outside.txt", *grid));
  // The singleton is dropped before its directory is deleted, so later tests do not inherit a file
  // system that points at a missing place.
  yarvo::services::cl_FileSystem::DestroyInstance();
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace gridtest
