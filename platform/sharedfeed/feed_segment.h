#pragma once
// The shared feed segment of one system folder: a POSIX shared-memory object
// named after the folder, so that two system folders on one machine never
// share a feed. The writer holds a lock on the object for as long as it has
// it open; readers test that lock to tell a live feed from one left behind by
// a writer that died. A writer that closes cleanly removes the name; one that
// died leaves the object for the next writer, which takes it over.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/sharedfeed/feed_layout.h"

namespace sharedfeed {

class FeedSegment {
 public:
  // Creates or takes over the segment of the system folder; null when
  // another live writer has it or the object cannot be made.
  static std::shared_ptr<FeedSegment> OpenForWriter(const std::filesystem::path& root);
  // Maps the segment of a live writer; null when there is none.
  static std::shared_ptr<FeedSegment> OpenForReader(const std::filesystem::path& root);
  // The shared-memory name of a system folder's feed.
  static std::string NameFor(const std::filesystem::path& root);

  ~FeedSegment();
  FeedSegment(const FeedSegment&) = delete;
  FeedSegment& operator=(const FeedSegment&) = delete;

  FeedLayout& layout() { return *layout_; }
  // True while a writer holds the segment and has set it up (a system call).
  bool WriterAlive() const;
  // True while the segment is set up; without a system call, so a writer
  // that died is not seen here (WriterAlive sees it).
  bool Ready() const;

 private:
  FeedSegment(int fd, FeedLayout* layout, std::string name, bool writer)
      : fd_(fd), layout_(layout), name_(std::move(name)), writer_(writer) {}

  int fd_;
  FeedLayout* layout_;
  std::string name_;
  bool writer_;
};

}  // namespace sharedfeed
