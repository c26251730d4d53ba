#include "ui/devmode/devmode_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/testing/temp_machine.h"
#include "ui/devmode/devmode_init.h"
#include "ui/devmode/fixed_text.h"

namespace {

using korla::ui::CopyToField;

class MergeTest : public korla::testing::MachineTest {
 protected:
  static DriverDevmode Record(SHORT copies = 1) {
    DriverDevmode record{};
    InitDriverDevmode(&record, u"KORLA QX-T7730N Series");
    record.Public.dmCopies = copies;
    return record;
  }
  // A 220-byte DEVMODE of another driver with every field bit set.
  static DEVMODEW Foreign() {
    DEVMODEW dm{};
    CopyToField(dm.dmDeviceName, u"Other Printer");
    dm.dmSpecVersion = 0x401;
    dm.dmDriverVersion = 0x100;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmFields = 0xFFFFFFFF;
    return dm;
  }
  void SetCountry(int code) {
    auto facts = korla::machine::GetFacts();
    facts.countryCode = code;
    machine_.SetFacts(facts);
  }
};

TEST_F(MergeTest, SpecVersionFromTheSize) {
  DEVMODEW dm{};
  dm.dmSpecVersion = 0x123;
  for (auto [size, version] : {std::pair<WORD, WORD>{192, 0x320}, {216, 0x400}, {224, 0x401}, {220, 0x123}, {64, 0x123}}) {
    dm.dmSize = size;
    EXPECT_EQ(GetDevmodeSpecVersion(&dm), version) << size;
  }
  EXPECT_EQ(GetDevmodeSpecVersion(nullptr), 0);
}

TEST_F(MergeTest, PublicFieldsTakenOverByTheirRules) {
  struct Case {
    const char* what;
    void (*source)(DEVMODEW&);
    void (*expected)(DEVMODEW&);
  } cases[] = {
      {"landscape", [](DEVMODEW& s) { s.dmOrientation = 2; }, [](DEVMODEW& t) { t.dmOrientation = 2; }},
      {"orientation 3 ignored", [](DEVMODEW& s) { s.dmOrientation = 3; }, [](DEVMODEW&) {}},
      {"copies", [](DEVMODEW& s) { s.dmCopies = 999; }, [](DEVMODEW& t) { t.dmCopies = 999; }},
      {"copies 1000 ignored", [](DEVMODEW& s) { s.dmCopies = 1000; }, [](DEVMODEW&) {}},
      {"quality", [](DEVMODEW& s) { s.dmPrintQuality = -3; }, [](DEVMODEW& t) { t.dmPrintQuality = -3; }},
      {"1200 dpi gives 600", [](DEVMODEW& s) { s.dmYResolution = 1200; }, [](DEVMODEW& t) { t.dmYResolution = 600; }},
      {"300 dpi ignored", [](DEVMODEW& s) { s.dmYResolution = 300; }, [](DEVMODEW&) {}},
      {"long edge", [](DEVMODEW& s) { s.dmDuplex = 2; }, [](DEVMODEW& t) { t.dmDuplex = 2; }},
      {"duplex 4 ignored", [](DEVMODEW& s) { s.dmDuplex = 4; }, [](DEVMODEW&) {}},
      {"manual duplex", [](DEVMODEW& s) { s.dmDuplex = 5; }, [](DEVMODEW& t) { t.dmDuplex = 5; }},
      {"media", [](DEVMODEW& s) { s.dmMediaType = 7; }, [](DEVMODEW& t) { t.dmMediaType = 7; }},
      {"source", [](DEVMODEW& s) { s.dmDefaultSource = 4; }, [](DEVMODEW& t) { t.dmDefaultSource = 4; }},
      {"scale", [](DEVMODEW& s) { s.dmScale = 50; }, [](DEVMODEW& t) { t.dmScale = 50; }},
      {"collate", [](DEVMODEW& s) { s.dmCollate = 1; }, [](DEVMODEW& t) { t.dmCollate = 1; }},
      {"collate 2 ignored", [](DEVMODEW& s) { s.dmCollate = 2; }, [](DEVMODEW&) {}},
      {"colour stays mono", [](DEVMODEW& s) { s.dmColor = 2; }, [](DEVMODEW&) {}},
      {"A4", [](DEVMODEW& s) { s.dmPaperSize = 9; },
       [](DEVMODEW& t) { t.dmPaperSize = 9, t.dmPaperWidth = 2100, t.dmPaperLength = 2970; }},
      {"Letter", [](DEVMODEW& s) { s.dmPaperSize = 1; },
       [](DEVMODEW& t) { t.dmPaperSize = 1, t.dmPaperWidth = 2159, t.dmPaperLength = 2794; }},
      {"custom size", [](DEVMODEW& s) { s.dmPaperSize = 300, s.dmPaperWidth = 1000, s.dmPaperLength = 2000; },
       [](DEVMODEW& t) { t.dmPaperSize = 300, t.dmPaperWidth = 1000, t.dmPaperLength = 2000; }},
      {"too wide falls back to Letter",
       [](DEVMODEW& s) { s.dmPaperSize = 300, s.dmPaperWidth = 2200, s.dmPaperLength = 2000; },
       [](DEVMODEW& t) { t.dmPaperSize = 1, t.dmPaperWidth = 2159, t.dmPaperLength = 2794; }},
  };
  SetCountry(1);
  for (const Case& c : cases) {
    DriverDevmode target = Record();
    DEVMODEW source = Foreign();
    const DEVMODEW before = target.Public;
    // Start from the target's values, so only the changed field differs.
    std::memcpy(&source.dmOrientation, &before.dmOrientation, offsetof(DEVMODEW, dmFormName) - offsetof(DEVMODEW, dmOrientation));
    source.dmMediaType = 0;
    c.source(source);
    DEVMODEW expected = before;
    c.expected(expected);
    const DEVMODEW sourceCopy = source;
    EXPECT_EQ(ValidateAndMergeDevmode(&target, &source), 1) << c.what;
    EXPECT_EQ(std::memcmp(&target.Public, &expected, sizeof expected), 0) << c.what;
    EXPECT_EQ(std::memcmp(&source, &sourceCopy, sizeof source), 0) << c.what;
  }
}

TEST_F(MergeTest, FieldsOnlyWhenBothRecordsHaveThem) {
  DriverDevmode target = Record();
  DEVMODEW source = Foreign();
  source.dmFields = DM_ORIENTATION;
  source.dmOrientation = 2;
  source.dmCopies = 4;
  target.Public.dmFields &= ~DM_COPIES;
  ASSERT_EQ(ValidateAndMergeDevmode(&target, &source), 1);
  EXPECT_EQ(target.Public.dmOrientation, 2);
  EXPECT_EQ(target.Public.dmCopies, 1);
  EXPECT_EQ(target.Public.dmFields, Record().Public.dmFields & ~DM_COPIES);
}

TEST_F(MergeTest, PaperFallbackByCountry) {
  DEVMODEW source = Foreign();
  source.dmPaperSize = 0;
  for (auto [country, paper] : {std::pair{1, 1}, {2, 1}, {52, 1}, {507, 1}, {49, 9}, {81, 9}, {86, 9}}) {
    SetCountry(country);
    DriverDevmode target = Record();
    target.Public.dmPaperSize = 5;
    ValidateAndMergeDevmode(&target, &source);
    EXPECT_EQ(target.Public.dmPaperSize, paper) << country;
  }
}

TEST_F(MergeTest, RefusedSourcesLeaveTheTargetAlone) {
  const DriverDevmode original = Record();
  auto refused = [&](DEVMODEW source) {
    source.dmCopies = 9;
    DriverDevmode target = original;
    EXPECT_EQ(ValidateAndMergeDevmode(&target, &source), 0);
    return std::memcmp(&target, &original, sizeof target) == 0;
  };
  DEVMODEW noName = Foreign();
  noName.dmDeviceName[0] = 0;
  EXPECT_TRUE(refused(noName));
  DEVMODEW older = Foreign();
  older.dmSize = 216;
  EXPECT_TRUE(refused(older));
  DEVMODEW smaller = Foreign();
  smaller.dmSize = 156;
  EXPECT_TRUE(refused(smaller));
  DEVMODEW noFields = Foreign();
  noFields.dmFields = 0;
  EXPECT_TRUE(refused(noFields));
  DEVMODEW noVersion = Foreign();
  noVersion.dmSpecVersion = 0;
  EXPECT_TRUE(refused(noVersion));

  DriverDevmode target = original;
  EXPECT_EQ(ValidateAndMergeDevmode(&target, nullptr), 1);
  EXPECT_EQ(std::memcmp(&target, &original, sizeof target), 0);
}

TEST_F(MergeTest, PrivateBlockOnlyFromThisDriver) {
  DriverDevmode source = Record(3);
  source.Private.TonerSavingMode = 1;
  source.Private.Duplex = 5;
  source.Public.dmDuplex = 5;
  source.Private.MultipleUp = 77;  // out of range: repaired after the copy

  DriverDevmode target = Record();
  ASSERT_EQ(ValidateAndMergeDevmode(&target, &source.Public), 1);
  EXPECT_EQ(target.Public.dmCopies, 3);
  EXPECT_EQ(target.Private.TonerSavingMode, 1);
  EXPECT_EQ(target.Private.Duplex, 5);
  EXPECT_EQ(target.Private.MultipleUp, Record().Private.MultipleUp);

  // Another signature: only the public part, but manual duplex still brings
  // the private Duplex along.
  std::memcpy(&source.Private.Signature, "XXXX", 4);
  target = Record();
  ASSERT_EQ(ValidateAndMergeDevmode(&target, &source.Public), 1);
  EXPECT_EQ(target.Public.dmCopies, 3);
  EXPECT_EQ(target.Private.TonerSavingMode, 0);
  EXPECT_EQ(target.Private.Duplex, 5);
  EXPECT_EQ(target.Private.Signature, kPrivateSignature);

  // Manual duplex from a DEVMODE without private block keeps the target's.
  DEVMODEW bare = source.Public;
  bare.dmDriverExtra = 0;
  target = Record();
  ValidateAndMergeDevmode(&target, &bare);
  EXPECT_EQ(target.Public.dmDuplex, 5);
  EXPECT_EQ(target.Private.Duplex, Record().Private.Duplex);
}

TEST_F(MergeTest, ConvertIntoSmallerAndLargerLayouts) {
  const DriverDevmode record = Record(2);
  std::vector<BYTE> old(304, 0xEE);
  auto* dm = reinterpret_cast<DEVMODEW*>(old.data());
  dm->dmSpecVersion = 0x320, dm->dmDriverVersion = 0x350, dm->dmSize = 192, dm->dmDriverExtra = 112;
  EXPECT_EQ(ConvertDevmode(dm, &record.Public), 192u);
  EXPECT_EQ(dm->dmCopies, 2);
  EXPECT_EQ(std::vector<BYTE>(old.begin() + 192, old.end()), std::vector<BYTE>(112, 0));

  // An older public part of this driver grows into the full record layout,
  // its missing tail left as the target had it.
  DriverDevmode target = Record();
  std::vector<BYTE> input(sizeof(DriverDevmode), 0);
  std::memcpy(input.data(), &record, 192);
  auto* in = reinterpret_cast<DEVMODEW*>(input.data());
  in->dmSize = 192;
  in->dmDriverExtra = kPrivateDevmodeSize;
  std::memcpy(input.data() + 192, &record.Private, kPrivateDevmodeSize);
  EXPECT_EQ(ConvertDevmode(&target.Public, in), 192u + kPrivateDevmodeSize);
  EXPECT_EQ(target.Public.dmSize, 220);
  EXPECT_EQ(target.Public.dmCopies, 2);
  EXPECT_EQ(std::memcmp(&target.Private, &record.Private, kPrivateDevmodeSize), 0);
}

TEST_F(MergeTest, OutputTakesTheSmallerLayout) {
  const DriverDevmode record = Record(4);
  // No input: the whole record.
  DriverDevmode output{};
  EXPECT_EQ(WriteOutputDevmode(&record, nullptr, &output.Public), 1);
  EXPECT_EQ(std::memcmp(&output, &record, sizeof record), 0);

  // A foreign input without private part: public bytes only.
  DEVMODEW input{};
  input.dmSpecVersion = 0x401, input.dmDriverVersion = 0x100, input.dmSize = 220;
  std::vector<BYTE> out(sizeof(DriverDevmode), 0xEE);
  auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
  EXPECT_EQ(WriteOutputDevmode(&record, &input, dm), 1);
  EXPECT_EQ(dm->dmSize, 220);
  EXPECT_EQ(dm->dmDriverExtra, 0);
  EXPECT_EQ(dm->dmDriverVersion, 0x100);
  EXPECT_EQ(dm->dmCopies, 4);
  EXPECT_EQ(out[220], 0xEE);

  EXPECT_EQ(WriteOutputDevmode(&record, &input, nullptr), 0);
}

}  // namespace
