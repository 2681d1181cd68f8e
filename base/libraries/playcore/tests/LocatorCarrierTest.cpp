/*
 * Checks how named positions and cell rasters get into and out of .cmf collision files. For
 * reading, st_Cmf builds the bytes of a file, InitByCMF loads it, and the tests look at the
 * locators, the rasters and the log. For writing, CreateCMF starts from a scene export and a
 * bitmap and WriteData from a filled carrier, and the result is checked by loading it again.
 * Headings come back mirrored on that way, so a written turn of 90 degrees reads as 270.
 */
#include <cmath>

#include "PathFixture.h"
#include "drawcore/VectorProperty.h"
#include "kernel/CoreNode.h"
#include "services/FileSerializeStream.h"
#include "services/Log.h"

namespace pathtest {
namespace {

using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using Carrier = PathFolder;

cl_SmartPointer<cl_Position> At(cl_Vector3 p) {
  cl_SmartPointer<cl_Position> position = new cl_Position();
  position->SetPosition(p);
  return position;
}

// "Door" and "DOOR" are one entry, and the later position replaces the earlier. A null name or a
// null position adds nothing, which leaves a count of 1.
TEST(LocatorCarrier, NamesAreCaseBlindAndTheLaterWins) {
  cl_LocatorCarrier carrier;
  carrier.AddLocator("Door", At({1, 0, 0}));
  carrier.AddLocator("DOOR", At({2, 0, 0}));
  carrier.AddLocator(nullptr, At({3, 0, 0}));
  carrier.AddLocator("x", nullptr);
  cl_LocatorCarrier::iterator first;
  EXPECT_EQ(carrier.GetAllLocators(first), 1);
  ASSERT_NE(carrier.GetLocator("door"), nullptr);
  EXPECT_EQ(carrier.GetLocator("door")->GetPosition().x, 2.0f);
}

// Type 1 is a locator, type 2 fills the outdoor collision map and type 4 the material map. Other
// types are stepped over by their size, so the record after the unknown one still has to arrive.
TEST_F(Carrier, RecordsOfAllTypes) {
  st_Cmf file;
  file.Record(1, file.Locator("Entry", {1, 2, 3}));
  // Only the first 254 characters of a name are kept, so it is found under the short form and not
  // under all 300.
  file.Record(1, file.Locator(std::string(300, 'n'), {0, 0, 0}));
  file.Record(2, file.Raster(3, 2, {5, 0, 6}, {}, false));
  file.Record(9, {1, 2, 3, 4, 5});  // unknown: skipped by its size
  file.Record(4, file.Raster(40, 20, {0, 0, 0}, {}, true, 12.5f));
  WriteBytes(m_Root / "a.cmf", file.Bytes());
  cl_PathTerrainTypeMap map;
  ASSERT_TRUE(map.InitByCMF(nullptr, "a.cmf", -1.0f));
  cl_Position* entry = map.GetLocator("ENTRY");
  ASSERT_NE(entry, nullptr);
  // Names are stored in lower case, whatever the file holds.
  EXPECT_STREQ(entry->GetName(), "entry");
  EXPECT_EQ(entry->GetPosition(), cl_Vector3(1, 2, 3));
  EXPECT_NEAR(entry->GetRotation().y, 0.0f, 1e-4f);  // the identity looks along +z
  EXPECT_NE(map.GetLocator(std::string(254, 'n').c_str()), nullptr);
  EXPECT_EQ(map.GetLocator(std::string(300, 'n').c_str()), nullptr);
  EXPECT_EQ(map.GetOutdoorCollMap().m_Width, 3);
  EXPECT_EQ(map.GetOutdoorCollMap().m_fScale, 0.5f);  // no trailing scale
  EXPECT_EQ(map.GetOutdoorCollMap().m_Origin, cl_Vector3(5, 0, 6));
  // The material map is centred on its origin: 40 cells of 12.5 are 500 wide, half of which is
  // 250, and 20 cells are 250 deep, half of which is 125.
  EXPECT_EQ(map.GetMaterialMap()->m_Origin, cl_Vector3(-250, 0, -125));

  // The outdoor map keeps its scale of 0.5 even when the record ends in a scale of its own, here
  // 50.
  st_Cmf scaled;
  scaled.Record(2, scaled.Raster(3, 2, {0, 0, 0}, {}, true, 50.0f));
  WriteBytes(m_Root / "b.cmf", scaled.Bytes());
  cl_PathTerrainTypeMap other;
  ASSERT_TRUE(other.InitByCMF(nullptr, "b.cmf", -1.0f));
  EXPECT_EQ(other.GetOutdoorCollMap().m_fScale, 0.5f);
}

// One bad record refuses the whole file. The cases hold a sound locator "a" as well, which must
// not be left in the map, and each failure logs exactly one error naming the file.
TEST_F(Carrier, LyingFilesAreRefusedWhole) {
  struct st_Case {
    char const* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<st_Case> cases;
  {
    st_Cmf f;  // a payload larger than what is left
    f.Record(1, f.Locator("a", {}));
    // The record claims 1000 bytes of payload, far more than follow it.
    f.Record(1, f.Locator("b", {}), 1000);
    cases.push_back({"payload beyond the end", f.Bytes()});
  }
  {
    st_Cmf f;  // width x height beyond the payload (64-bit product)
    f.Record(1, f.Locator("a", {}));
    std::vector<unsigned char> raster = f.Raster(2, 2, {}, {}, false);
    // Width and height both become 0x7fffffff. Their product cut to 32 bits would be 1 and would
    // seem to fit the payload; the 64-bit product shows that it does not.
    raster[0] = 0xff, raster[1] = 0xff, raster[2] = 0xff, raster[3] = 0x7f;
    raster[4] = 0xff, raster[5] = 0xff, raster[6] = 0xff, raster[7] = 0x7f;
    f.Record(4, raster);
    cases.push_back({"cells beyond the payload", f.Bytes()});
  }
  {
    st_Cmf f;  // a name longer than its record
    std::vector<unsigned char> locator = f.Locator("a", {});
    // The name now claims 200 characters while the record holds one.
    locator[0] = 200;
    f.Record(1, f.Locator("a", {}));
    f.Record(1, locator);
    cases.push_back({"name beyond the record", f.Bytes()});
  }
  {
    st_Cmf f;
    f.Record(1, f.Locator("a", {}));
    // The header announces five records, but the file has one.
    cases.push_back({"more records than bytes", f.Bytes(5)});
    cases.push_back({"negative count", f.Bytes(-1 & 0x7fffffff)});
    std::vector<unsigned char> header = f.Bytes();
    header[0] = 16;
    cases.push_back({"header size", header});
  }
  for (auto const& c : cases) {
    WriteBytes(m_Root / "lie.cmf", c.bytes);
    // A new capture for each case, so that the count of 1 belongs to this file alone.
    cl_LogCapture log;
    cl_PathTerrainTypeMap map;
    EXPECT_FALSE(map.InitByCMF(nullptr, "lie.cmf", -1.0f)) << c.what;
    EXPECT_EQ(map.GetLocator("a"), nullptr) << c.what;
    EXPECT_EQ(log.Count(EN_LOG_LEVEL_ERROR), 1) << c.what;
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "lie.cmf")) << c.what;
  }
}

// A .cm2 stream with the same base name is read along with the .cmf, and its nodes replace
// locators of the same name. The door moves from (1, 0, 0) to (9, 0, 0), while the bed, which the
// stream does not name, stays where it was.
TEST_F(Carrier, CompanionLocatorsOverrideAndMayHoldNothingElse) {
  st_Cmf file;
  file.Record(1, file.Locator("Door", {1, 0, 0}));
  file.Record(1, file.Locator("Bed", {2, 0, 0}));
  WriteBytes(m_Root / "inn.cmf", file.Bytes());
  {
    cl_SmartPointer<yarvo::kernel::cl_CoreNode> root = new yarvo::kernel::cl_CoreNode("Locators");
    auto* door = new yarvo::kernel::cl_CoreNode("DOOR");
    yarvo::drawcore::cl_VectorProperty::SetValueVector(*door, "Pos", {9, 0, 0});
    yarvo::drawcore::cl_VectorProperty::SetValueVector(*door, "Rot", {0, 90, 0});
    root->AddChild(*door);
    // This node has no "Pos", so its locator is added at the origin.
    root->AddChild(*new yarvo::kernel::cl_CoreNode("Fire"));
    yarvo::services::cl_FileSerializeStream stream;
    stream.AddSerializeable(*root);
    ASSERT_TRUE(stream.Save("inn.cm2"));
  }
  cl_PathTerrainTypeMap map;
  ASSERT_TRUE(map.InitByCMF(nullptr, "inn.cmf", -1.0f));
  EXPECT_EQ(map.GetLocator("door")->GetPosition(), cl_Vector3(9, 0, 0));
  EXPECT_EQ(map.GetLocator("door")->GetRotation(), cl_Vector3(0, 90, 0));
  EXPECT_EQ(map.GetLocator("bed")->GetPosition(), cl_Vector3(2, 0, 0));
  EXPECT_EQ(map.GetLocator("fire")->GetPosition(), cl_Vector3(0, 0, 0));

  // A stream with any other class brings nothing in.
  {
    cl_SmartPointer<yarvo::kernel::cl_CoreNode> root = new yarvo::kernel::cl_CoreNode("Locators");
    // The child is a position and not a plain node. That is enough to refuse the stream, but the
    // .cmf itself still loads.
    root->AddChild(*new cl_Position("Sneaky"));
    yarvo::services::cl_FileSerializeStream stream;
    stream.AddSerializeable(*root);
    ASSERT_TRUE(stream.Save("inn.cm2"));
  }
  cl_LogCapture log;
  cl_PathTerrainTypeMap other;
  ASSERT_TRUE(other.InitByCMF(nullptr, "inn.cmf", -1.0f));
  EXPECT_EQ(other.GetLocator("sneaky"), nullptr);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "not allowed"));
}

// The scene export and the bitmap are both there, yet loading the missing .cmf fails and does not
// build it from them; that is left to CreateCMF.
TEST_F(Carrier, LoadingNeverWrites) {
  WriteText(m_Root / "barn.ASE",
            "*NODE_NAME \"Center\"\n*TM_POS 0.0000 0.0000 0.0000\n"
            "*TM_ROTAXIS 0.0000 1.0000 0.0000\n*TM_ROTANGLE 0.0000\n");
  WriteBitmap("barn.bmp", 4, 4, std::vector<unsigned char>(16, 1));
  cl_LogCapture log;
  cl_PathTerrainTypeMap map;
  EXPECT_FALSE(map.InitByCMF(nullptr, "barn.cmf", -1.0f));
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "File not found : barn.cmf"));
  EXPECT_FALSE(fs::exists(m_Root / "barn.CMF"));
  EXPECT_FALSE(map.InitByCMF(nullptr, "", -1.0f));
  // The file exists, so it can be refused only for its extension.
  WriteBytes(m_Root / "wrong.CMF", st_Cmf().Bytes());
  EXPECT_FALSE(map.InitByCMF(nullptr, "wrong.CMF", -1.0f));  // the extension is compared with case
}

// Loading an outdoor raster leaves no .dat file beside it; SaveCollisionData is the call that
// writes one.
TEST_F(Carrier, AResidenceWritesNoCollisionDataWhenRead) {
  st_Cmf file;
  file.Record(2, file.Raster(3, 2, {0, 0, 0}, {}, false));
  WriteBytes(m_Root / "residence.cmf", file.Bytes());
  cl_PathTerrainTypeMap map;
  ASSERT_TRUE(map.InitByCMF(nullptr, "residence.cmf", -1.0f));
  EXPECT_FALSE(fs::exists(m_Root / "residence.dat"));
}

TEST_F(Carrier, SceneExportsBecomeCollisionMaps) {
  // The text mixes what the reader has to cope with: position keys before the first node name,
  // nested and indented lines, both kinds of line ending and a number with a plus sign.
  WriteText(m_Root / "mill.ASE",
            "*TM_POS 5.0000 5.0000 5.0000\n*TM_ROTAXIS 0.0000 1.0000 0.0000\n*TM_ROTANGLE 1.0000\n"
            "*GEOMOBJECT {\n\t*NODE_NAME \"Center\"\n\t*TM_POS 100.0000 0.0000 -20.5000\n"
            "\t*TM_ROTAXIS 0.0000 1.0000 0.0000\n\t*TM_ROTANGLE 0.0000\n}\n"
            "\t*NODE_NAME \"Door\"\r\n\t*TM_POS -1.5000 2.0000 +3.2500\r\n"
            "\t*TM_ROTAXIS 0.0000 1.0000 0.0000\r\n\t*TM_ROTANGLE 90.0000\r\n");
  std::vector<unsigned char> types(40 * 20, 1);
  // Rows are 40 cells wide, so index 39 ends the first row. Finding the 12 at 39 again shows that
  // the rows were neither flipped nor shifted.
  types[39] = 12;  // the last cell of the first row
  WriteBitmap("mill.bmp", 40, 20, types);
  // Takes mill.ASE and mill.bmp by their shared base name and writes mill.CMF, which the load
  // below finds as "mill.cmf".
  ASSERT_TRUE(cl_LocatorCarrier::CreateCMF("mill.cmf"));
  ASSERT_TRUE(fs::exists(m_Root / "mill.CMF"));

  cl_PathTerrainTypeMap map;
  ASSERT_TRUE(map.InitByCMF(nullptr, "mill.cmf", -1.0f));
  cl_LocatorCarrier::iterator first;
  EXPECT_EQ(map.GetAllLocators(first), 2);  // nothing from the keys before the first node name
  EXPECT_EQ(map.GetLocator("center")->GetPosition(), cl_Vector3(100, 0, -20.5f));
  EXPECT_EQ(map.GetLocator("door")->GetPosition(), cl_Vector3(-1.5f, 2, 3.25f));
  // The door's quarter turn about y comes back as a collision map's locator reads it: the
  // heading of (0, 0, 1) turned so, mirrored.
  yarvo::services::cl_Quaternion quarter;
  quarter.SetAngleAxis(90.0f, cl_Vector3(0, 1, 0));
  yarvo::services::cl_Matrix3x4 turn;
  quarter.GetRotation(turn);
  float const exported = turn.TransformNoTranslate(cl_Vector3(0, 0, 1)).GetEulerAngleY();
  // Turns of 90 and 270 both leave 90 here, so the check holds whichever way the angle counts.
  EXPECT_NEAR(std::fmod(exported, 180.0f), 90.0f, 0.01f) << "a quarter turn";
  // Mirroring is 360 minus the heading; the remainder turns a full 360 back into 0.
  EXPECT_NEAR(map.GetLocator("door")->GetRotation().y, std::fmod(360.0f - exported, 360.0f), 0.01f);
  // The raster comes back 40 wide and 20 high, its origin at the centre locator.
  st_DataMap const& outdoor = map.GetOutdoorCollMap();
  EXPECT_EQ(outdoor.m_Width, 40);
  EXPECT_EQ(outdoor.m_Height, 20);
  EXPECT_EQ(outdoor.m_Data[39], 12);
  EXPECT_EQ(outdoor.m_fScale, 0.5f);
  EXPECT_EQ(outdoor.m_Origin, cl_Vector3(100, 0, -20.5f));

  // A locator name keeps 254 characters on the way out too, with a line.
  cl_LocatorCarrier source;
  source.AddLocator(std::string(300, 'x').c_str(), At({}));
  yarvo::kernel::cl_String name("mill.cmf");
  cl_LogCapture log;
  // The name is passed by reference and comes back with the bitmap's extension. The call also
  // replaces the mill.CMF made above.
  ASSERT_TRUE(cl_LocatorCarrier::WriteData(source, name));
  EXPECT_EQ(name, "mill.bmp");
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_WARNING, "cut to 254"));
  cl_PathTerrainTypeMap written;
  ASSERT_TRUE(written.InitByCMF(nullptr, "mill.cmf", -1.0f));
  EXPECT_NE(written.GetLocator(std::string(254, 'x').c_str()), nullptr);
  // Without an export or a bitmap under that name there is nothing to build from.
  EXPECT_FALSE(cl_LocatorCarrier::CreateCMF("nothing.cmf"));
}

// Each locator's turn is written so that it reads back with the heading mirrored, as every
// collision map's locators read, and the pitch as it was.
TEST_F(Carrier, AWrittenLocatorKeepsItsTurn) {
  // The heading read is 360 minus the one written, so 135 gives 225 and 10 gives 350, while 0
  // stays 0. The pitch keeps its value and its sign, as in the last row.
  struct st_Case {
    cl_Vector3 written;
    float pitch, heading;
  } const cases[] = {
      {{0, 0, 0}, 0, 0},    {{0, 90, 0}, 0, 270},   {{0, 135, 0}, 0, 225},
      {{0, 270, 0}, 0, 90}, {{20, 90, 0}, 20, 270}, {{-30, 10, 0}, -30, 350},
  };
  std::vector<unsigned char> const types(4 * 4, 1);
  WriteBitmap("turn.bmp", 4, 4, types);
  for (st_Case const& c : cases) {
    cl_LocatorCarrier source;
    source.AddLocator("Center", At({}));
    cl_SmartPointer<cl_Position> door = At({1, 2, 3});
    door->SetRotation(c.written);
    source.AddLocator("Door", door);
    // Made anew in each round because WriteData changes the name it is given.
    yarvo::kernel::cl_String name("turn.cmf");
    ASSERT_TRUE(cl_LocatorCarrier::WriteData(source, name));
    cl_PathTerrainTypeMap map;
    ASSERT_TRUE(map.InitByCMF(nullptr, "turn.cmf", -1.0f));
    ASSERT_NE(map.GetLocator("door"), nullptr);
    cl_Vector3 const read = map.GetLocator("door")->GetRotation();
    EXPECT_NEAR(read.x, c.pitch, 0.01f) << c.written.x << " " << c.written.y;
    // 360 and 0 are one heading.
    EXPECT_NEAR(std::fmod(read.y + 360.0f - c.heading + 180.0f, 360.0f), 180.0f, 0.01f)
        << c.written.y;
  }
}

// The .cmf name is turned into yard.dat. The file is 20 bytes of header followed by one byte for
// each of the 6 cells, 26 in all, so byte 20 is the first cell.
TEST_F(Carrier, CollisionDataFiles) {
  unsigned char const cells[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(cl_LocatorCarrier::SaveCollisionData(cells, "yard.cmf", 6, {1, 2, 3}, {3, 2, 0}));
  std::ifstream in(m_Root / "yard.dat", std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 26u);
  float first = 0.0f;
  // Copies the four bytes into a float, as the byte buffer may not be read as one directly.
  std::memcpy(&first, bytes.data(), 4);
  EXPECT_EQ(first, 3.0f);
  EXPECT_EQ(bytes[20], 1);
}

}  // namespace
}  // namespace pathtest
