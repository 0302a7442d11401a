/*
 * Turns a picture into a dump file for another program and builds the texts that go on that
 * program's command line. The dump is assembled in memory, header first and then the flipped
 * pixels, so all checks and the conversion are done before the disk is touched. A failure after
 * the file is created removes it again, so no partial dump stays behind under the path.
 */
#include "replay/frame_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "common/records/search_frame.h"

namespace replay {

namespace {

// write() may take fewer bytes than asked, so the loop resumes at the first unwritten byte until
// none remain.
bool WriteAll(int fd, const void* data, size_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (length > 0) {
    const ssize_t n = ::write(fd, p, length);
    if (n <= 0) return false;
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFrameDump(const std::filesystem::path& path, const win::SYSTEMTIME& time, int camera,
                    const QImage& picture) {
  if (camera < 0 || camera >= 32 || picture.isNull()) return false;
  const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
  // Rows are packed here, while QImage pads its lines to four bytes: a 350-pixel row is 1050 bytes
  // in the dump but 1052 in the image. Hence the copy goes row by row.
  const size_t row = static_cast<size_t>(bgr.width()) * 3;
  const size_t bytes = row * static_cast<size_t>(bgr.height());
  if (bytes > kMaxDumpPicture || bgr.width() > 0xFFFF) return false;

  dvr::records::tagSEARCH_FRAME_HEADER header{};
  header.time = time;
  header.camera = static_cast<uint32_t>(camera);
  header.codec = 'N';
  header.dataLength = static_cast<uint32_t>(bytes);
  header.width = static_cast<uint16_t>(bgr.width());
  header.height = static_cast<uint32_t>(bgr.height());
  header.keyFlag = 1;
  header.listFlag = 1;
  std::vector<uint8_t> data(bytes);
  for (int y = 0; y < bgr.height(); ++y) {
    // Row 0 of a 240-line picture lands in row 239.
    std::memcpy(data.data() + row * static_cast<size_t>(bgr.height() - 1 - y), bgr.constScanLine(y), row);
  }

  // A file left there (or planted) is replaced, never written through.
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, &header, sizeof header) && WriteAll(fd, data.data(), data.size());
  // Closed even after a failed write, and a failing close counts as a failed dump.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

std::string DumpTimeText(const win::SYSTEMTIME& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

std::string CameraMaskText(uint32_t mask) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", mask);
  return text;
}

std::vector<std::string> SifterLaunchArguments(const SifterLaunch& launch) {
  return {"/d" + launch.timeText, "/c" + launch.cameraText, "/a" + launch.maskText, "/p" + launch.database,
          std::string("/o") + (launch.exportRight ? "1" : "0")};
}

}  // namespace replay
