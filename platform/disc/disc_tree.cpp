/*
 * Builds and lists the libisofs nodes a disc is written from. The object holds a reference to the
 * image, and the image owns the nodes, so a Folder is a borrowed pointer that ends with the tree
 * or when its folder is replaced. Adding goes by name: the node holding the name is looked up and
 * then reused or removed before a new one is made.
 */
#include "platform/disc/disc_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

// After <cstdint>: libisofs.h wants the integer types.
#include <libisofs/libisofs.h>

#include "platform/disc/disc_libraries.h"

namespace disc {
namespace {

IsoNode* Child(IsoDir* parent, const std::string& name) {
  IsoNode* node = nullptr;
  return iso_dir_get_node(parent, name.c_str(), &node) == 1 ? node : nullptr;
}

void RemoveChild(IsoDir* parent, const std::string& name) {
  if (IsoNode* node = Child(parent, name)) iso_node_remove(node);
}

// A regular file this process can open for reading now.
bool Readable(const std::filesystem::path& source) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. The type is then read from the
  // descriptor, so it is that of the file actually opened.
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

void ListFolder(IsoDir* folder, const std::string& prefix, std::vector<DiscTree::Element>& out) {
  IsoDirIter* iter = nullptr;
  if (iso_dir_get_children(folder, &iter) < 0) return;
  std::vector<IsoNode*> children;
  for (IsoNode* node = nullptr; iso_dir_iter_next(iter, &node) == 1;) children.push_back(node);
  iso_dir_iter_free(iter);
  std::sort(children.begin(), children.end(), [](IsoNode* a, IsoNode* b) {
    return std::string(iso_node_get_name(a)) < iso_node_get_name(b);
  });
  for (IsoNode* node : children) {
    DiscTree::Element element;
    element.path = prefix + iso_node_get_name(node);
    if (ISO_NODE_IS_DIR(node)) {
      element.folder = true;
      out.push_back(element);
      ListFolder(reinterpret_cast<IsoDir*>(node), element.path + "/", out);
      continue;
    }
    if (ISO_NODE_IS_FILE(node)) {
      IsoFile* file = reinterpret_cast<IsoFile*>(node);
      element.size = static_cast<uint64_t>(iso_file_get_size(file));
      // The returned path is allocated for the caller, hence the free; when there is none, the
      // element's source stays empty.
      if (char* source = iso_stream_get_source_path(iso_file_get_stream(file), 0)) {
        element.source = source;
        std::free(source);
      }
    }
    out.push_back(element);
  }
}

}  // namespace

DiscTree::DiscTree() {
  if (!InitDiscLibraries()) return;
  if (iso_image_new("CDROM", &image_) < 0) {
    // A null image is what IsValid and the other methods test for.
    image_ = nullptr;
    return;
  }
  // Sources are read through their links, as a file opened by name is.
  iso_tree_set_follow_symlinks(image_, 1);
}

DiscTree::~DiscTree() {
  if (image_) iso_image_unref(image_);
}

DiscTree::Folder DiscTree::Root() const { return image_ ? iso_image_get_root(image_) : nullptr; }

DiscTree::Folder DiscTree::OpenOrCreateFolder(Folder parent, std::string_view name) {
  if (!image_ || !parent) return nullptr;
  const std::string text(name);
  if (IsoNode* node = Child(parent, text))
    return ISO_NODE_IS_DIR(node) ? reinterpret_cast<IsoDir*>(node) : nullptr;
  IsoDir* folder = nullptr;
  return iso_tree_add_new_dir(parent, text.c_str(), &folder) < 0 ? nullptr : folder;
}

DiscTree::Folder DiscTree::CreateFolder(Folder parent, std::string_view name) {
  if (!image_ || !parent) return nullptr;
  const std::string text(name);
  // libisofs refuses a second node of the same name in a folder, so the old one must go first.
  RemoveChild(parent, text);
  IsoDir* folder = nullptr;
  return iso_tree_add_new_dir(parent, text.c_str(), &folder) < 0 ? nullptr : folder;
}

bool DiscTree::AddFile(Folder parent, std::string_view name, const std::filesystem::path& source) {
  // The source is tested before the removal below, so an unreadable one leaves the current holder
  // of the name in place.
  if (!image_ || !parent || !Readable(source)) return false;
  const std::string text(name);
  RemoveChild(parent, text);
  // The node keeps the path until the disc is written; made absolute, it does not depend on the
  // current folder at that time.
  const std::string path = std::filesystem::absolute(source).string();
  return iso_tree_add_new_node(image_, parent, text.c_str(), path.c_str(), nullptr) >= 0;
}

std::vector<DiscTree::Element> DiscTree::List() const {
  std::vector<Element> elements;
  if (image_) ListFolder(Root(), "", elements);
  return elements;
}

uint64_t DiscTree::FileBytes() const {
  uint64_t sum = 0;
  // Folders carry size 0, and a source staged under two names counts twice.
  for (const Element& e : List()) sum += e.size;
  return sum;
}

}  // namespace disc
