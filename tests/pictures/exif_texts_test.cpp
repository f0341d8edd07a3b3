// The display texts of the EXIF properties, rule by rule, with their
// failure texts.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "pictures/exif_names.h"
#include "pictures/image_file.h"
#include "runtime/locale.h"

namespace {

using lumivane::ImageFile;

// Each text property by name: its Let and its Get.
struct Property {
  // Let takes the raw EXIF text. Get returns the display text that the Let built from it.
  std::function<void(ImageFile&, const std::string&)> let;
  std::function<std::string(const ImageFile&)> get;
};

// Makes a map entry keyed by the stringized name, whose lambdas call the setter and getter of that
// name. A misspelt property in a row therefore makes kProperties.at throw.
#define PROPERTY(name)                                             \
  {                                                                \
#name, Property {                                              \
      [](ImageFile& f, const std::string& raw) { f.name(raw); },   \
          [](const ImageFile& f) { return std::string(f.name()); } \
    }                                                              \
  }

// BitDepth and FrameCount have enum names but no text rule, so they are not listed here.
const std::map<std::string, Property> kProperties = {
    PROPERTY(ColorRepresentation),  PROPERTY(ExposureProgram),  PROPERTY(LightSource),
    PROPERTY(MeteringMode),         PROPERTY(FlashMode),        PROPERTY(ISOSpeed),
    PROPERTY(ExposureTime),         PROPERTY(ShutterSpeed),     PROPERTY(FNumber),
    PROPERTY(LensAperture),         PROPERTY(FocalLength),      PROPERTY(SubjectDistance),
    PROPERTY(ExposureCompensation), PROPERTY(DatePictureTaken), PROPERTY(CameraModel),
    PROPERTY(CreationSoftware),     PROPERTY(EquipmentMake),
};
#undef PROPERTY

// property is a key into kProperties, raw is the text passed to Let, and want is what Get must
// return.
struct Row {
  const char* property;
  const char* raw;
  const char* want;
};

// ExposureTime worked through: 1/8 = 0.125 s, and 0.125 × 60 = 7.5, which halves to the even 8,
// giving "(8/60)". 10/1250 = 0.008 s, and 0.48 sixtieths rounds to 0. FNumber 25/100 = 0.25 shows
// as 0.2, again halving to even. SubjectDistance compares texts: "5" sorts after "10", so 5/10
// gives metres (0.5 m), while "1" before "2" gives millimetres (500 mm), and so does "10" before
// "3" for 10/3.
const Row kRows[] = {
    // Codes are exact texts.
    {"ColorRepresentation", "1", "sRGB"},
    {"ColorRepresentation", "65535", "uncalibrated"},
    {"ColorRepresentation", "01", "uncalibrated"},
    {"ColorRepresentation", "", "uncalibrated"},
    {"ExposureProgram", "0", "not defined"},
    {"ExposureProgram", "1", "Manual"},
    {"ExposureProgram", "2", "Normal"},
    {"ExposureProgram", "3", "Aperture Prority"},
    {"ExposureProgram", "4", "Shutter Prority"},
    {"ExposureProgram", "5", "Creative (slow)"},
    {"ExposureProgram", "6", "Action (fast)"},
    {"ExposureProgram", "7", "Portrait"},
    {"ExposureProgram", "8", "Landscape"},
    {"ExposureProgram", "9", "(unknown)"},
    {"ExposureProgram", "02", "(unknown)"},
    {"ExposureProgram", " 1", "(unknown)"},
    {"LightSource", "0", "(unknown)"},
    {"LightSource", "1", "Daylight"},
    {"LightSource", "2", "Fluorescent"},
    {"LightSource", "3", "Tungsten"},
    {"LightSource", "4", "(reserved)"},
    {"LightSource", "10", "Flash"},
    {"LightSource", "17", "Standard Light A"},
    {"LightSource", "18", "Standard Light B"},
    {"LightSource", "19", "Standard Light C"},
    {"LightSource", "20", "D55"},
    {"LightSource", "21", "D65"},
    {"LightSource", "22", "D75"},
    {"LightSource", "255", "Other"},
    {"LightSource", "11", "(reserved)"},
    {"MeteringMode", "0", "Unknown"},
    {"MeteringMode", "1", "Average"},
    {"MeteringMode", "2", "Center Weighted Average"},
    {"MeteringMode", "3", "Spot"},
    {"MeteringMode", "4", "Multi-spot"},
    {"MeteringMode", "5", "Multi-segment/Pattern"},
    {"MeteringMode", "6", "Partial"},
    {"MeteringMode", "255", "Other"},
    {"MeteringMode", "7", "(reserved)"},
    {"FlashMode", "0", "No Flash"},
    {"FlashMode", "1", "Flash Fired"},
    {"FlashMode", "5", "Flash Fired - strobe return light not detected"},
    {"FlashMode", "7", "Flash Fired - strobe return light detected"},
    {"FlashMode", "25", "25 (unknown)"},
    {"ISOSpeed", "100", "ISO-100"},
    {"ISOSpeed", "", "ISO-"},
    // Seconds rounded to 3 decimals, then in sixtieths (halves to even).
    {"ExposureTime", "1/60", "0.017sec (1/60)"},
    {"ExposureTime", "1/2", "0.5sec (30/60)"},
    {"ExposureTime", "5", "1sec (60/60)"},
    {"ExposureTime", "1/8", "0.125sec (8/60)"},
    {"ExposureTime", "10/1250", "0.008sec (0/60)"},
    {"ExposureTime", "1/4000", "0sec (0/60)"},
    {"ExposureTime", "30/1", "30sec (1800/60)"},
    {"ExposureTime", "1/0", "0sec (0/60)"},
    {"ExposureTime", "0/0", "0sec (0/60)"},
    {"ExposureTime", "a/b", "0sec (0/60)"},
    {"ExposureTime", "1/2/4", "0.25sec (15/60)"},  // a before the first "/", b after the last
    {"ShutterSpeed", "20/3", "0.15sec (9/60)"},
    {"ShutterSpeed", "23917/4049", "0.169sec (10/60)"},
    {"ShutterSpeed", "0/1", "0sec (0/60)"},
    {"FNumber", "28/10", "F/2.8 (raw: 28/10)"},
    {"FNumber", "14/5", "F/2.8 (raw: 14/5)"},
    {"FNumber", "25/100", "F/0.2 (raw: 25/100)"},
    {"FNumber", "5/0", "F/5/0"},
    {"FNumber", "x", "F/x"},
    {"LensAperture", "5/1", "F/5"},
    {"LensAperture", "497/100", "F/5"},
    {"LensAperture", "24361/8200", "F/3"},
    {"LensAperture", "5/0", "F/0"},
    {"FocalLength", "63/10", "6 mm"},
    {"FocalLength", "65/10", "6 mm"},
    {"FocalLength", "75/10", "8 mm"},
    {"FocalLength", "5/0", "5/0 (raw)"},
    {"FocalLength", "abc", "abc (raw)"},
    // The unit is chosen by comparing the parts as texts.
    {"SubjectDistance", "5/10", "0.5 m"},
    {"SubjectDistance", "1/2", "500 mm"},
    {"SubjectDistance", "10/3", "3333 mm"},
    {"SubjectDistance", "0/1", "0 mm"},
    {"SubjectDistance", "1/1", "1000 mm"},
    {"SubjectDistance", "3/2", "1.5 m"},
    {"SubjectDistance", "25/10", "2.5 m"},
    {"SubjectDistance", "100/3", "100/3"},
    {"SubjectDistance", "1/0", "1/0"},
    {"SubjectDistance", "0/0", "0/0"},
    {"ExposureCompensation", "-2/3", "-1 step"},
    {"ExposureCompensation", "-1/3", "0 step"},
    {"ExposureCompensation", "3/2", "2 step"},
    {"ExposureCompensation", "-3/2", "-2 step"},
    {"ExposureCompensation", "1/2", "0 step"},
    {"ExposureCompensation", "0/3", "0 step"},
    {"ExposureCompensation", "0/0", "0 step"},
    {"ExposureCompensation", "1.5", "1.5 step"},
    {"ExposureCompensation", "1/0", "1/0 step"},
    {"ExposureCompensation", "40000/1", "40000/1 step"},
    {"ExposureCompensation", "1/2/3", "1/2/3 step"},
    {"ExposureCompensation", "", " step"},
    {"DatePictureTaken", "2004:05:17 14:03:22", "5/17/2004 02:03 PM"},
    {"DatePictureTaken", "2006:11:30 23:59:59", "11/30/2006 11:59 PM"},
    {"DatePictureTaken", "2005:01:02 00:30:00", "1/2/2005 12:30 AM"},
    {"DatePictureTaken", "2004:02:29 12:00:00", "2/29/2004 12:00 PM"},
    {"DatePictureTaken", "2000:02:29 06:05:04", "2/29/2000 06:05 AM"},  // a leap year by the 400-year rule
    // What is no date or time stays as it stands.
    {"DatePictureTaken", "0000:00:00 00:00:00", "0000/00/00 12:00 AM"},
    {"DatePictureTaken", "2003:02:29 25:00:00", "2003/02/29 25:00:00"},
    {"DatePictureTaken", "1900:02:29 24:00:00", "1900/02/29 24:00:00"},  // no leap year; a day has no hour 24
    {"DatePictureTaken", "2004:05:17 23:60:00", "5/17/2004 23:60:00"},
    {"DatePictureTaken", "    :  :     :  :  ", "    /  /     :  :  "},
    {"DatePictureTaken", "2004:05:17", "5/17/2004 "},
    {"CameraModel", " Fotrix Z10 ", " Fotrix Z10 "},
    {"CreationSoftware", "PixelForge 2.1", "PixelForge 2.1"},
    {"EquipmentMake", "", ""},
};

// More halving to even: FocalLength 65/10 = 6.5 gives 6 mm, but 75/10 gives 8 mm.
// ExposureCompensation 3/2 gives 2 and 1/2 gives 0. Inputs that cannot be read keep their raw text
// with " step" or " (raw)" after it.
TEST(ExifTexts, EveryRule) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.property) + " \"" + row.raw + "\"");
    // A fresh ImageFile for each row, so no earlier Let can leave a text behind.
    ImageFile f;
    const Property& p = kProperties.at(row.property);
    p.let(f, row.raw);
    EXPECT_EQ(p.get(f), row.want);
  }
}

TEST(ExifTexts, ColourSpaceSetsHasEXIFDataForGood) {
  ImageFile f;
  EXPECT_FALSE(f.HasEXIFData());
  // Code 2 shows as uncalibrated and does not set the flag. Code 1 sets it, and a later 2 does not
  // clear it.
  f.ColorRepresentation("2");
  EXPECT_FALSE(f.HasEXIFData());
  f.ColorRepresentation("1");
  EXPECT_TRUE(f.HasEXIFData());
  f.ColorRepresentation("2");
  EXPECT_EQ(f.ColorRepresentation(), "uncalibrated");
  EXPECT_TRUE(f.HasEXIFData());
}

// Beyond the 16-bit range only the rounding fails, and the earlier text stays.
TEST(ExifTexts, FocalLengthKeepsItsTextWhenOnlyTheRoundingFails) {
  ImageFile f;
  f.FocalLength("63/10");
  // 40000 is beyond the 16-bit range, so the rounding fails and the earlier "6 mm" stays.
  f.FocalLength("40000/1");
  EXPECT_EQ(f.FocalLength(), "6 mm");
  f.FocalLength("327675/10");  // 32767.5 rounds to the even 32768
  EXPECT_EQ(f.FocalLength(), "6 mm");
  // 32766.5 rounds to the even 32766, which fits, so the text is replaced.
  f.FocalLength("327665/10");
  EXPECT_EQ(f.FocalLength(), "32766 mm");
}

TEST(ExifTexts, NumbersUseTheUsersDecimalSeparator) {
  runtime::Locale comma;
  comma.decimalSeparator = ",";
  // The locale is set for the process.
  runtime::SetLocale(comma);
  ImageFile f;
  f.FNumber("28/10");
  f.ExposureTime("1/60");
  f.SubjectDistance("5/10");
  // Restored before the Gets: the texts were built at Let time with the comma, and they keep it.
  runtime::SetLocale(runtime::Locale{});
  EXPECT_EQ(f.FNumber(), "F/2,8 (raw: 28/10)");
  EXPECT_EQ(f.ExposureTime(), "0,017sec (1/60)");
  EXPECT_EQ(f.SubjectDistance(), "0,5 m");
}

TEST(ExifTexts, PropertyNamesByNumber) {
  // Each value's name is its enumerator's own spelling, which is the name of
  // the ImageFile property the pane reads.
#define NAMED(p) \
  { lumivane::lvwEXIFProperty::p, #p }
  const std::pair<lumivane::lvwEXIFProperty, std::string> named[] = {
      NAMED(DatePictureTaken),
      NAMED(BitDepth),
      NAMED(FrameCount),
      NAMED(EquipmentMake),
      NAMED(CameraModel),
      NAMED(CreationSoftware),
      NAMED(ColorRepresentation),
      NAMED(ShutterSpeed),
      NAMED(LensAperture),
      NAMED(SubjectDistance),
      NAMED(FlashMode),
      NAMED(FocalLength),
      NAMED(FNumber),
      NAMED(ExposureTime),
      NAMED(ISOSpeed),
      NAMED(MeteringMode),
      NAMED(LightSource),
      NAMED(ExposureProgram),
      NAMED(ExposureCompensation),
  };
#undef NAMED
  for (const auto& [value, name] : named) {
    SCOPED_TRACE(name);
    // Cast to long because the lookup takes the enum as a plain number.
    EXPECT_EQ(lumivane::modPictureAttachments::GetEXIFPropertyNameByEnum(static_cast<long>(value)), name);
  }
  // -1 and 0 and 20 are not among the named values, and each must give an empty name rather than
  // fail.
  for (long outside : {-1L, 0L, 20L})
    EXPECT_EQ(lumivane::modPictureAttachments::GetEXIFPropertyNameByEnum(outside), "");
}

// Each row's name states the rule it checks: line breaks, tabs and line separators become one
// blank, other controls and the bidi marks are dropped, and all other characters stay.
TEST(ExifTexts, OneLineText) {
  const struct {
    const char* name;
    std::string_view raw, want;
  } rows[] = {
      {"plain", "Fotrix Z10", "Fotrix Z10"},
      {"line breaks and tabs become one blank", "Fotrix\r\n\tZ10\n", "Fotrix Z10"},
      {"other controls go", "Fo\x1B[31mtrix\x7F", "Fo[31mtrix"},
      {"bidi override and pop go", "\xE2\x80\xAEgpj.exe\xE2\x80\xAC", "gpj.exe"},
      {"isolates and marks go",
       "a\xE2\x81\xA6"
       "b\xE2\x81\xA9\xE2\x80\x8F"
       "c\xD8\x9C",
       "abc"},
      {"line separator is a break",
       "a\xE2\x80\xA8"
       "b",
       "a b"},
      {"other characters stay", "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\x99", "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\x99"},
      {"a cut sequence stays", "end\xE2\x80", "end\xE2\x80"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The last row shows that an incomplete multibyte sequence at the end is kept byte for byte.
    EXPECT_EQ(lumivane::OneLineText(row.raw), row.want);
  }
}

}  // namespace
