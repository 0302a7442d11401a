/*
 * Turns a raw picture into a JPEG file, and separately makes an empty, uniquely named file whose
 * path can then be given to the writer. Encoding finishes in memory before the target is opened,
 * so a picture that cannot be encoded leaves an existing file as it was.
 */
#include "platform/codecs/snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/codecs/jpeg.h"
#include "platform/win/paths.h"

namespace {

constexpr int kJpegQuality = 80;

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int WriteJpegFile(const uint8_t* picture, int length, int width, int height, int pixelFormat,
                  const std::filesystem::path& fileName) {
  const auto layout = pixelFormat == 0 ? codecs::PixelLayout::Bgr24BottomUp
                                       : codecs::PixelLayout::Uyvy;
  // The sign is tested before the cast: a length of -1 would become the largest size_t and pass
  // the comparison.
  if (!picture || length < 0 ||
      static_cast<size_t>(length) < codecs::PictureBytes(layout, width, height) ||
      codecs::PictureBytes(layout, width, height) == 0)
    return 1;
  std::vector<uint8_t> jpeg;
  if (!codecs::EncodeJpeg(layout, width, height, picture, kJpegQuality, jpeg)) return 1;
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                        0600);
  if (fd < 0) return 1;
  const bool written = WriteAll(fd, jpeg);
  // close comes first in the condition, so the descriptor is released even after a failed write.
  return (::close(fd) == 0 && written) ? 0 : 1;
}

std::filesystem::path CreateSnapshotFile(std::string_view stem) {
  const std::filesystem::path dir = win::SystemRoot() / "temp";
  ::mkdir(dir.c_str(), 0700);
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return {};
  std::string name = (dir / std::string(stem)).string() + "XXXXXX.jpg";
  // The 4 is the length of ".jpg"; the six X before it are replaced within name itself.
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}
