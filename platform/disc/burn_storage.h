#pragma once
// CBurnStorage: the staging of a burn, the ticked entries placed in the disc
// tree below the CD folder. The CD-folder components are folders opened or
// made on the way (later entries share them); a folder entry becomes a folder
// of its name holding its whole subtree (empty folders too; a subfolder
// replaces an element of its name), a file entry a file of its name (a later
// one of the same name replaces it). Names met while staging must pass
// CheckStorageName. No bytes are copied: the tree points at the sources,
// which must be readable when they are added.

#include <memory>
#include <string_view>

#include "platform/disc/disc_tree.h"

namespace disc {

class CBurnStorage {
 public:
  virtual ~CBurnStorage() = default;

  // A new, empty tree; false when it cannot be made.
  bool Create();
  void Close() { tree_.reset(); }
  DiscTree* GetRoot() const { return tree_.get(); }

  // The source folder (Windows-style or native) as the folder `name` below
  // the CD folder; flags bit 0: with its subfolders' contents (else they
  // stay empty).
  bool AddFolder(std::string_view source, std::string_view cdFolder, std::string_view name,
                 int flags);
  // The file `fileName` of the source folder as the file `name` below the CD folder.
  bool AddFile(std::string_view sourceFolder, std::string_view fileName, std::string_view cdFolder,
               std::string_view name);

 private:
  // The CD folder's folder, walked from the root one component at a time.
  DiscTree::Folder FolderAt(std::string_view cdFolder);
  bool StoreFolder(const std::filesystem::path& source, DiscTree::Folder folder, int flags);
  bool StreamFile(const std::filesystem::path& source, std::string_view name,
                  DiscTree::Folder folder);

  std::unique_ptr<DiscTree> tree_;
};

}  // namespace disc
