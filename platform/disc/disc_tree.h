#pragma once
// DiscTree: the tree of a disc staged in memory, ISO 9660 with Joliet names
// (libisofs nodes). Folders are made here; a file is a node that points at
// its source file, whose bytes are read only when the disc is written.
// One thread uses a tree at a time.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Iso_Image;
struct Iso_Dir;

namespace disc {

class DiscTree {
 public:
  using Folder = Iso_Dir*;

  DiscTree();
  ~DiscTree();
  DiscTree(const DiscTree&) = delete;
  DiscTree& operator=(const DiscTree&) = delete;

  // False when the tree could not be made.
  bool IsValid() const { return image_ != nullptr; }
  Folder Root() const;

  // The folder of that name in the parent, made when there is none; null
  // when a file holds the name or the folder cannot be made.
  Folder OpenOrCreateFolder(Folder parent, std::string_view name);
  // A new empty folder of that name, replacing what held the name.
  Folder CreateFolder(Folder parent, std::string_view name);
  // A file of that name pointing at `source`, replacing what held the name;
  // false when the source is not a regular file that can be opened for
  // reading now.
  bool AddFile(Folder parent, std::string_view name, const std::filesystem::path& source);

  // Every element, parents before children, in name order within a folder:
  // "A/B/x.dat" with its size and, for a file, its source.
  struct Element {
    std::string path;
    bool folder = false;
    uint64_t size = 0;
    std::filesystem::path source;
  };
  std::vector<Element> List() const;
  // The sum of the files' sizes.
  uint64_t FileBytes() const;

  Iso_Image* image() const { return image_; }

 private:
  Iso_Image* image_ = nullptr;
};

}  // namespace disc
