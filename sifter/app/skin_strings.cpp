/*
 * Answers a text number with the entry from section STRINGS of the ini file, or with the built-in
 * table when the file gives nothing. The one shared object lives inside Strings(); SkinStrings()
 * lends it out read-only and SetSkinStrings() replaces its content. Get keeps no copy of a text,
 * so each call asks the profile function again.
 */
#include "sifter/app/skin_strings.h"

#include <utility>

#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace sifter::app {
namespace {

struct Default {
  int number;
  const char* text;
};

// The numbers have gaps, so a row is found by its number and not by its index; the order of the
// rows is free.
constexpr Default kDefaults[] = {
    {kTextNo, "No."},
    {kTextDateTime, "Date/Time"},
    {kTextCamera, "Camera"},
    {kTextClearArea, "Clear Area"},
    {kTextSearch, "Search"},
    {kTextStop, "Stop"},
    {kTextPlay, "Play"},
    {kTextSkipFrame, "Skip Frame"},
    {kTextSave, "Save"},
    {kTextPrint, "Print"},
    {kTextBookMark, "BookMark"},
    {kTextClose, "Close"},
    {kTextMotion, "Motion"},
    {kTextTextTab, "TEXT"},
    {kTextFrom, "From :"},
    {kTextTo, "To :"},
    {kTextCameraLabel, "Camera:"},
    {kTextSensitivity, "Sensitivity :"},
    {kTextRate, "Rate :"},
    {kTextDevice, "Device :"},
    {kTextSearchComplete, "Search Complete"},
    {kTextSaveOk, "Save OK"},
    {kTextDbFail, "DB fail!, can't load image."},
    {kTextAskBookmark, "Do you want to add seleted item to bookmark list"},
    {kTextBookmarkAdded, "bookmark is added"},
    {kTextStart, "Start"},
    {kTextBrowse, "Browse"},
    {kTextSpeed, "Speed"},
    {kTextOutOfRange, "It is out of the range"},
    {kTextCondition1, "Condition1 :"},
    {kTextCondition2, "Condition2 :"},
    {kTextCondition3, "Condition3 :"},
    {kTextNoSelect, "[No Select]"},
    {kTextFullText, "Full Text Search"},
    {kTextNoQuery, "Fail to make query"},
    {kTextNoRight, "Authorization required"},
    {kTextRateInvalid, "The range of the rate is invalid!"},
    {kTextRecordsetFail, "Error, open recordset!"},
    {kTextImageDbFail, "Error, open image database!"},
    {kTextRangeOver, "Error, the range is over!"},
    {kTextTextDbFail, "Error, open text database!"},
};

// Built on first use, so the program folder is asked for then and not during static
// initialisation.
CSkinStrings& Strings() {
  static CSkinStrings strings;
  return strings;
}

}  // namespace

const char* DefaultText(int number) {
  for (const Default& d : kDefaults)
    if (d.number == number) return d.text;
  return "";
}

CSkinStrings::CSkinStrings() : file_(win::ProgramFolder() / "skin" / "MotionSift.ini") {}

std::string CSkinStrings::Get(int number, const std::string& defaultText) const {
  // The empty default makes a missing key and a key without a value look the same, and both then
  // take defaultText.
  const std::string text = win::GetPrivateProfileString("STRINGS", std::to_string(number), "", file_);
  return text.empty() ? defaultText : text;
}

const CSkinStrings& SkinStrings() { return Strings(); }
// Assigns into the one object, so a reference taken earlier from SkinStrings() sees the new file.
void SetSkinStrings(CSkinStrings strings) { Strings() = std::move(strings); }

}  // namespace sifter::app
