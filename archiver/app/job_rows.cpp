/*
 * Maps a status code to a skin text number, and turns saved-frame times into status rows. The row
 * maker remembers the time of the previous call, so frames must be passed in the order they were
 * saved.
 */
#include "archiver/app/job_rows.h"

#include <cstdio>

#include "archiver/backup_settings.h"

namespace archiver {

int StatusCodeText(int code) {
  struct Entry {
    int code, text;
  };
  static constexpr Entry kTexts[] = {{1, 5},   {2, 6},   {3, 7},   {11, 8},  {12, 9},  {13, 10}, {21, 11},
                                     {22, 12}, {23, 13}, {31, 14}, {32, 15}, {33, 16}, {34, 17}, {35, 18},
                                     {41, 19}};
  for (const Entry& e : kTexts)
    if (e.code == code) return e.text;
  return 0;
}

JobRow CProgressRows::Next(const win::SYSTEMTIME& saved, int camera) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %03d", saved.wYear, saved.wMonth, saved.wDay,
                saved.wHour, saved.wMinute, saved.wSecond, saved.wMilliseconds);
  // The first call has no previous time and so makes a new row. If 10:05:01 makes a row, 10:05:40
  // from camera 1 changes it and fills in "Kam=02".
  const bool sameMinute = previous_ && !CBackupSettings::IsOtherMinute(*previous_, saved);
  previous_ = saved;
  if (!sameMinute) return {0, text, {}};
  char cameraText[16];
  std::snprintf(cameraText, sizeof cameraText, "Kam=%02d", camera + 1);
  return {1, text, cameraText};
}

}  // namespace archiver
