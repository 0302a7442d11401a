/*
 * Fills a DiscTree from files and folders on disk. Both add calls first walk the CD folder from
 * the root, making what is missing, then add one file or descend through a source folder. Create
 * must have succeeded before: without a tree the walk yields null and both adds return false.
 * Elements staged before a failure stay in the tree.
 */
#include "platform/disc/burn_storage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/disc/burn_names.h"
#include "platform/disc/entry_size.h"

namespace disc {
namespace {

namespace fs = std::filesystem;

// A folder's entries in name order, or nullopt when it cannot be listed.
std::optional<std::vector<fs::directory_entry>> Listing(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  // A directory iterator has no defined order; sorting makes the staging order, and which entry
  // fails first, repeatable.
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

bool CBurnStorage::Create() {
  tree_ = std::make_unique<DiscTree>();
  if (!tree_->IsValid()) tree_.reset();
  return tree_ != nullptr;
}

// An empty text is the root itself. For "\A\B\" the trim leaves "A\B", so the loop opens "A", then
// "B" inside it; a null folder, as when a file holds the name, ends the walk.
DiscTree::Folder CBurnStorage::FolderAt(std::string_view cdFolder) {
  if (!tree_) return nullptr;
  DiscTree::Folder folder = tree_->Root();
  std::string_view path = TrimFolderPath(cdFolder);
  while (folder && !path.empty()) {
    const size_t cut = path.find('\\');
    // No backslash, or one in front: the whole rest is one component.
    const bool last = cut == std::string_view::npos || cut == 0;
    folder = tree_->OpenOrCreateFolder(folder, last ? path : path.substr(0, cut));
    path = last ? std::string_view{} : path.substr(cut + 1);
  }
  return folder;
}

bool CBurnStorage::AddFolder(std::string_view source, std::string_view cdFolder,
                             std::string_view name, int flags) {
  DiscTree::Folder parent = FolderAt(cdFolder);
  DiscTree::Folder folder = parent ? tree_->OpenOrCreateFolder(parent, name) : nullptr;
  return folder && StoreFolder(NativeEntryPath(source), folder, flags);
}

bool CBurnStorage::AddFile(std::string_view sourceFolder, std::string_view fileName,
                           std::string_view cdFolder, std::string_view name) {
  DiscTree::Folder parent = FolderAt(cdFolder);
  return parent && StreamFile(NativeEntryPath(sourceFolder) / std::string(fileName), name, parent);
}

bool CBurnStorage::StoreFolder(const fs::path& source, DiscTree::Folder folder, int flags) {
  const auto entries = Listing(source);
  if (!entries) return false;
  for (const fs::directory_entry& entry : *entries) {
    const std::string name = entry.path().filename().string();
    std::error_code ec;
    // An entry whose type cannot be read also lands here, and AddFile then turns down whatever is
    // not a readable regular file.
    if (!entry.is_directory(ec)) {
      if (!StreamFile(entry.path(), name, folder)) return false;
      continue;
    }
    if (CheckStorageName(name) < 0) return false;
    DiscTree::Folder child = tree_->CreateFolder(folder, name);
    if (!child) return false;
    if ((flags & 1) && !StoreFolder(entry.path(), child, flags)) return false;
  }
  return true;
}

bool CBurnStorage::StreamFile(const fs::path& source, std::string_view name,
                              DiscTree::Folder folder) {
  // The name is checked before the tree is touched, so a refused name leaves an existing element
  // in place.
  return CheckStorageName(name) >= 0 && tree_->AddFile(folder, name, source);
}

}  // namespace disc
