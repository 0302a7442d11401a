/*
 * Encrypts and decrypts short texts with AES-256-GCM under a key kept in a file on this machine.
 * ProtectText obtains the key, making it if needed, and packs nonce, cipher text and tag into one
 * base64 string behind a prefix. UnprotectText takes the same layout apart, but only with a key
 * that already exists. Failures come back as an empty string or nullopt, never as partial text.
 */
#include "common/config/protected_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/base64.h"
#include "platform/win/paths.h"
#include "platform/win/private_files.h"

namespace dvr::config {
namespace fs = std::filesystem;
namespace {

// These sizes fix the layout of stored values; with other sizes, values already written can no
// longer be read.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
using Key = std::array<unsigned char, kKeySize>;

fs::path KeyFile() { return win::SystemRoot() / "secrets" / "machine.key"; }

// A key file that another user could have written is refused.
bool ReadKey(const fs::path& file, Key& key) {
  if (!win::TrustFile(file)) return false;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = ::read(fd, key.data(), key.size());
  ::close(fd);
  // A file shorter than 32 bytes does not count as a key.
  return n == static_cast<ssize_t>(key.size());
}

// The machine key, made on first use. Two programs making it at once agree:
// each writes a candidate and links it in place; the loser reads the winner's.
bool MachineKey(bool create, Key& key) {
  fs::path file = KeyFile();
  if (ReadKey(file, key)) return true;
  // Decryption stops here, because a newly made key could not open a value written under another
  // one.
  if (!create) return false;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  ::chmod(file.parent_path().c_str(), S_IRWXU);
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return false;
  // The candidate lies in the key's own folder because a hard link cannot cross file systems.
  std::string tmpl = (file.parent_path() / ".machine.key.XXXXXX").string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  // The bytes are flushed before the link gives them their final name. fsync stands first in the
  // expression, so it runs even after a failed write.
  written = ::fsync(fd) == 0 && written;
  ::close(fd);
  // link fails when the name exists, where a rename would replace a key already in use. Its result
  // is not needed, as the read below decides.
  if (written) ::link(tmpl.c_str(), file.c_str());
  ::unlink(tmpl.c_str());
  // The buffer still holds this program's own candidate, so the key must be read back from the
  // file, which may be another program's.
  return ReadKey(file, key);
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::optional<std::string> bytes = dvr::Base64Decode(text);
  if (!bytes) return std::nullopt;
  return std::vector<unsigned char>(bytes->begin(), bytes->end());
}

}  // namespace

bool IsProtectedForm(std::string_view stored) { return stored.starts_with(kProtectedPrefix); }

std::string ProtectText(std::string_view clearText) {
  if (clearText.empty()) return {};
  Key key;
  if (!MachineKey(true, key)) return {};
  // A text of 5 characters takes 12 + 5 + 16 = 33 bytes, with the cipher text at 12 and the tag at
  // 17.
  std::vector<unsigned char> out(kNonceSize + clearText.size() + kTagSize);
  // GCM must not use a nonce twice under one key, so each call draws a new one; the same text
  // therefore gives a different value each time.
  if (RAND_bytes(out.data(), kNonceSize) != 1) return {};
  CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0;
  // GCM does not pad, so the cipher text is as long as the clear text. The tag can be fetched only
  // after the final step.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), out.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out.data() + kNonceSize, &len,
                        reinterpret_cast<const unsigned char*>(clearText.data()),
                        static_cast<int>(clearText.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceSize + len, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          out.data() + kNonceSize + clearText.size()) != 1)
    return {};
  return std::string(kProtectedPrefix) +
         dvr::Base64Encode(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}

std::optional<std::string> UnprotectText(std::string_view stored) {
  if (!IsProtectedForm(stored)) return std::nullopt;
  auto bytes = FromBase64(stored.substr(kProtectedPrefix.size()));
  // Below 28 bytes the subtraction for textSize would wrap around.
  if (!bytes || bytes->size() < kNonceSize + kTagSize) return std::nullopt;
  Key key;
  if (!MachineKey(false, key)) return std::nullopt;
  size_t textSize = bytes->size() - kNonceSize - kTagSize;
  std::string clear(textSize, '\0');
  CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  unsigned char* cipher = bytes->data() + kNonceSize;
  int len = 0;
  // The tag has to be set before the final step, which verifies it. The clear text already stands
  // in the buffer by then, but it is returned only if that check passes, so a changed value or
  // another key gives nullopt.
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes->data()) != 1 ||
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()), &len, cipher,
                        static_cast<int>(textSize)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, cipher + textSize) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()) + len, &len) != 1)
    return std::nullopt;
  return clear;
}

}  // namespace dvr::config
