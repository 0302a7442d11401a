#pragma once
// CSkinStrings: the search program's texts, by number, from section
// STRINGS of skin/MotionSift.ini beside the program; a text that is missing
// or empty there gives the program's own default.

#include <filesystem>
#include <string>

namespace sifter::app {

// The numbers of the texts and their defaults.
enum SkinText : int {
  kTextNo = 1,
  kTextDateTime = 2,
  kTextCamera = 3,
  kTextClearArea = 4,
  kTextSearch = 5,
  kTextStop = 6,
  kTextPlay = 7,
  kTextSkipFrame = 8,
  kTextSave = 9,
  kTextPrint = 10,
  kTextBookMark = 11,
  kTextClose = 12,
  kTextMotion = 13,
  kTextTextTab = 14,
  kTextFrom = 16,
  kTextTo = 17,
  kTextCameraLabel = 18,
  kTextSensitivity = 19,
  kTextRate = 20,
  kTextDevice = 21,
  kTextSearchComplete = 34,
  kTextSaveOk = 35,
  kTextDbFail = 37,
  kTextAskBookmark = 38,
  kTextBookmarkAdded = 40,
  kTextStart = 41,
  kTextBrowse = 42,
  kTextSpeed = 43,
  kTextOutOfRange = 45,
  kTextCondition1 = 46,
  kTextCondition2 = 47,
  kTextCondition3 = 48,
  kTextNoSelect = 49,
  kTextFullText = 50,
  kTextNoQuery = 51,
  kTextNoRight = 52,
  kTextRateInvalid = 53,
  kTextRecordsetFail = 54,
  kTextImageDbFail = 55,
  kTextRangeOver = 56,
  kTextTextDbFail = 57,
};

// The program's default of a text ("" for an unknown number).
const char* DefaultText(int number);

// Every message box of the program has this caption.
inline constexpr const char* kSifterCaption = "Motion Sift";

class CSkinStrings {
 public:
  // skin/MotionSift.ini in the program's folder.
  CSkinStrings();
  explicit CSkinStrings(std::filesystem::path file) : file_(std::move(file)) {}

  std::string Get(int number, const std::string& defaultText) const;
  // With the program's default.
  std::string Get(int number) const { return Get(number, DefaultText(number)); }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

// The program's texts (set up once by the application).
const CSkinStrings& SkinStrings();
void SetSkinStrings(CSkinStrings strings);

}  // namespace sifter::app
