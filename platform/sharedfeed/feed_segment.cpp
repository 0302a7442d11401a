/*
 * Opens, sets up and closes the shared-memory object behind a feed. A writer takes the file lock,
 * brings the object to the layout's size, maps it and runs TakeOver before its caller gets the
 * segment; a reader maps the object and then probes that lock. Liveness rests on two signs
 * together: the lock, which goes when the writer's descriptor is closed, and the ready flag, which
 * is 0 during setup and after a clean close.
 */
#include "platform/sharedfeed/feed_segment.h"

#include "platform/sharedfeed/frame_notice.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace sharedfeed {
namespace {

constexpr size_t kSize = sizeof(FeedLayout);

// Writer and readers find each other through this hash of the folder path, so programs sharing a
// feed need the same constants.
uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Length 0 reaches to the end of the file whatever its size, so an object that is still empty can
// be locked.
struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

FeedLayout* Map(int fd) {
  void* address = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return address == MAP_FAILED ? nullptr : static_cast<FeedLayout*>(address);
}

bool HeaderValid(const FeedHeader& header) {
  return header.magic == kFeedMagic && header.version == kFeedVersion && header.size == kSize;
}

template <typename Slot>
void Clear(Slot& slot) {
  SlotWriterState state = SlotAdopt(slot);
  SlotClear(slot, state);
}

// Sets up a segment that the writer has just locked. The text items still
// waiting from a previous writer are kept when the layout is the same; the
// pictures and frames are cleared, since they are no longer live.
void TakeOver(FeedLayout& layout) {
  Atomic(layout.header.ready).store(0, std::memory_order_release);
  if (!HeaderValid(layout.header)) {
    std::memset(&layout.header, 0, sizeof(layout.header));
    // Zeroing head and tail is enough: with both at 0, no entry is read before it has been
    // written.
    std::memset(&layout.texts, 0, offsetof(TextQueue, entries));
  }
  for (auto& sequence : layout.encodeSequence) Atomic(sequence).store(0);
  Clear(layout.ioState);
  Clear(layout.speakOutState);
  Clear(layout.dbPosition);
  for (auto& camera : layout.cameras) {
    Clear(camera.latestFrame);
    Clear(camera.keyFrame);
    Clear(camera.picture);
    Clear(camera.motion);
  }
  layout.header.magic = kFeedMagic;
  layout.header.version = kFeedVersion;
  layout.header.size = kSize;
  // Stored last and with release, so a reader that loads 1 also sees the finished header.
  Atomic(layout.header.ready).store(1, std::memory_order_release);
  PostNotice(layout.frameNotice);
}

}  // namespace

std::string FeedSegment::NameFor(const std::filesystem::path& root) {
  std::error_code ec;
  // Resolving links and dots gives two spellings of one folder the same name; when that fails, the
  // path is hashed as given.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(root, ec);
  char name[64];
  std::snprintf(name, sizeof name, "/vardodvr-feed-%016llx",
                static_cast<unsigned long long>(Fnv1a((ec ? root : canonical).string())));
  return name;
}

std::shared_ptr<FeedSegment> FeedSegment::OpenForWriter(const std::filesystem::path& root) {
  std::string name = NameFor(root);
  int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct flock lock = WholeFile(F_WRLCK);
  struct stat info {};
  // The lock comes before any resizing, or a second writer could truncate a live feed.
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0 || ::fstat(fd, &info) != 0) {
    ::close(fd);
    return nullptr;
  }
  if (static_cast<size_t>(info.st_size) != kSize) {
    // A new object, or one of another layout: start from zeros.
    if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, kSize) != 0) {
      ::close(fd);
      return nullptr;
    }
  }
  FeedLayout* layout = Map(fd);
  if (!layout) {
    ::close(fd);
    return nullptr;
  }
  TakeOver(*layout);
  return std::shared_ptr<FeedSegment>(new FeedSegment(fd, layout, name, true));
}

std::shared_ptr<FeedSegment> FeedSegment::OpenForReader(const std::filesystem::path& root) {
  std::string name = NameFor(root);
  // Readers need write access too: they move the text queue's tail, ask for pictures and post the
  // frame notice.
  int fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  struct stat info {};
  FeedLayout* layout = nullptr;
  // Touching a mapping beyond the end of a shorter object would raise SIGBUS.
  if (::fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) == kSize) layout = Map(fd);
  if (!layout) {
    ::close(fd);
    return nullptr;
  }
  std::shared_ptr<FeedSegment> segment(new FeedSegment(fd, layout, name, false));
  if (!segment->WriterAlive()) return nullptr;
  return segment;
}

bool FeedSegment::WriterAlive() const {
  // F_OFD_GETLK does not report a lock held through the same open file, so the writer would not
  // find its own.
  if (writer_) return true;
  struct flock probe = WholeFile(F_RDLCK);
  if (::fcntl(fd_, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return false;
  return Ready();
}

bool FeedSegment::Ready() const {
  return Atomic(layout_->header.ready).load(std::memory_order_acquire) == 1 &&
         HeaderValid(layout_->header);
}

FeedSegment::~FeedSegment() {
  if (writer_) {
    // Ready goes to 0 before the notice is posted, so a woken reader finds the feed closed.
    Atomic(layout_->header.ready).store(0, std::memory_order_release);
    PostNotice(layout_->frameNotice);  // sleeping readers see the feed gone at once
    ::shm_unlink(name_.c_str());
  }
  ::munmap(layout_, kSize);
  ::close(fd_);  // releases the writer's lock
}

}  // namespace sharedfeed
