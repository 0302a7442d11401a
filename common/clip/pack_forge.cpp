/*
 * Builds a self-extracting package in one pass over its inputs. PackForge checks the list of
 * files, has Write produce the whole package under a temporary name, then adds execute rights and
 * renames it over the target. Write copies the extractor, appends one deflate stream per file
 * while noting where each lies, and ends with the records and trailer that a reader parses
 * backwards. SetSourceName and AddFile must come before PackForge, and error_ carries the reason
 * out of either step.
 */
#include "common/clip/pack_forge.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <set>
#include <system_error>

#include "common/clip/package_format.h"

namespace clip::package {
namespace {

namespace fs = std::filesystem;

// Offsets are stored in 32 bits, so this is the largest size they can address.
constexpr uint64_t kMaxPackageSize = 0xFFFFFFFFull;
constexpr size_t kChunk = 64 * 1024;

// unique_ptr does not call its deleter for null, so a failed fopen needs no special case.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

struct Packed {
  uint64_t offset = 0, length = 0, size = 0;
};

}  // namespace

// The progress callback survives a reset.
void CPackForge::Reset() {
  source_.clear();
  files_.clear();
  error_.clear();
}

void CPackForge::AddFile(const fs::path& file, std::string storedName) {
  files_.push_back({file, storedName.empty() ? file.filename().string() : std::move(storedName)});
}

bool CPackForge::PackForge(const fs::path& target) {
  error_.clear();
  if (files_.empty() || files_.size() > kMaxEntries) {
    error_ = "a package holds 1 to " + std::to_string(kMaxEntries) + " files";
    return false;
  }
  std::set<std::string> names;
  for (const File& f : files_) {
    if (!IsPlainEntryName(f.name)) {
      error_ = "\"" + f.name + "\" is not a plain file name";
      return false;
    }
    if (!names.insert(f.name).second) {
      error_ = "\"" + f.name + "\" is added twice";
      return false;
    }
  }
  // The temporary file sits beside the target, so the rename stays within one directory and a
  // reader does not meet a half-written package under the final name.
  const fs::path temp = target.string() + ".part";
  if (!Write(temp)) {
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  }
  std::error_code ec;
  // Executable for everyone who may read it.
  const fs::perms p = fs::status(temp, ec).permissions();
  // Each read right brings the matching execute right, so 0640 becomes 0750 and 0644 becomes 0755.
  fs::perms exec = fs::perms::none;
  if ((p & fs::perms::owner_read) != fs::perms::none) exec |= fs::perms::owner_exec;
  if ((p & fs::perms::group_read) != fs::perms::none) exec |= fs::perms::group_exec;
  if ((p & fs::perms::others_read) != fs::perms::none) exec |= fs::perms::others_exec;
  fs::permissions(temp, exec, fs::perm_options::add, ec);
  if (!ec) fs::rename(temp, target, ec);
  if (ec) {
    // The message must be taken before the removal, which overwrites ec.
    error_ = target.string() + ": " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool CPackForge::Write(const fs::path& temp) {
  FilePtr out(std::fopen(temp.c_str(), "wb"));
  if (!out) {
    error_ = temp.string() + ": cannot be written";
    return false;
  }
  uint64_t total = 0;
  for (const File& f : files_) {
    std::error_code ec;
    total += fs::file_size(f.path, ec);
  }
  uint64_t done = 0;
  std::vector<char> in(kChunk), buffer(kChunk);

  // The extractor program, copied as it is.
  uint64_t position = 0;
  {
    FilePtr program(std::fopen(source_.c_str(), "rb"));
    if (!program) {
      error_ = source_.string() + ": cannot be read";
      return false;
    }
    size_t n;
    while ((n = std::fread(in.data(), 1, in.size(), program.get())) > 0) {
      if (std::fwrite(in.data(), 1, n, out.get()) != n) {
        error_ = temp.string() + ": write failed";
        return false;
      }
      position += n;
    }
  }

  std::vector<Packed> packed;
  for (const File& f : files_) {
    FilePtr file(std::fopen(f.path.c_str(), "rb"));
    if (!file) {
      error_ = f.path.string() + ": cannot be read";
      return false;
    }
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) {
      error_ = "zlib: " + std::string(z.msg ? z.msg : "cannot start");
      return false;
    }
    // position is the offset at which this stream begins, counted from the start of the package.
    Packed p{position, 0, 0};
    int flush = Z_NO_FLUSH;
    bool ok = true;
    do {
      const size_t n = std::fread(in.data(), 1, in.size(), file.get());
      if (std::ferror(file.get())) ok = false;
      // A short read marks the end of the input. A file of exactly 131072 bytes takes three passes
      // of 65536, 65536 and 0 bytes, the last one only to finish the stream; an empty file
      // likewise still gets a valid stream.
      flush = n < in.size() ? Z_FINISH : Z_NO_FLUSH;
      p.size += n;
      z.next_in = reinterpret_cast<Bytef*>(in.data());
      z.avail_in = static_cast<uInt>(n);
      // A completely filled buffer may mean that more output is waiting, so deflate runs again
      // until it leaves room; by then it has taken all of this chunk's input.
      do {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = static_cast<uInt>(buffer.size());
        deflate(&z, flush);
        const size_t produced = buffer.size() - z.avail_out;
        if (std::fwrite(buffer.data(), 1, produced, out.get()) != produced) ok = false;
        p.length += produced;
      } while (z.avail_out == 0 && ok);
      done += n;
      if (callback_) callback_(done, total);
    } while (flush != Z_FINISH && ok);
    deflateEnd(&z);
    if (!ok) {
      error_ = f.path.string() + ": read or write failed";
      return false;
    }
    position += p.length;
    packed.push_back(p);
  }

  std::string trailer;
  for (size_t i = 0; i < files_.size(); ++i) {
    PutU32(trailer, static_cast<uint32_t>(packed[i].offset));
    PutU32(trailer, static_cast<uint32_t>(packed[i].size));
    PutU32(trailer, static_cast<uint32_t>(packed[i].length));
    trailer += files_[i].name;
    // The length follows the name because the reader walks backwards and must know it to find the
    // record's start. A record for "a.avi" takes 12 + 5 + 4 = 21 bytes.
    PutU32(trailer, static_cast<uint32_t>(files_[i].name.size()));
  }
  PutU32(trailer, static_cast<uint32_t>(files_.size()));
  trailer += kVersion;
  trailer += kMarker;
  // Offsets and stream lengths were cut to 32 bits above; passing this test proves that none of
  // them lost anything. On failure PackForge deletes the file.
  if (position + trailer.size() > kMaxPackageSize) {
    error_ = "the package would pass 4 GiB";
    return false;
  }
  if (std::fwrite(trailer.data(), 1, trailer.size(), out.get()) != trailer.size() ||
      std::fflush(out.get()) != 0) {
    error_ = temp.string() + ": write failed";
    return false;
  }
  return true;
}

}  // namespace clip::package
