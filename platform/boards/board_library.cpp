/*
 * Turns a Windows library name into the .so name, chooses the path to load it from, and wraps the
 * dlopen handle. A failed load leaves no handle and puts the loader's reason in error_.
 */
#include "platform/boards/board_library.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>

#include "platform/win/paths.h"

namespace boards {

std::string NativeLibraryName(std::string_view windowsName) {
  std::string base(windowsName);
  // A bare ".dll" has no base name to keep, so it becomes ".dll.so".
  if (base.size() > 4) {
    std::string tail = base.substr(base.size() - 4);
    // tolower is undefined for negative values, which a plain char may hold.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ".dll") base.resize(base.size() - 4);
  }
  return base + ".so";
}

std::filesystem::path LibraryPath(std::string_view windowsName,
                                  const std::filesystem::path& folder) {
  const std::string file = NativeLibraryName(windowsName);
  if (!folder.empty()) return folder / file;
  // With an error code exists does not throw; a path that cannot be examined counts as absent.
  std::error_code ec;
  const std::filesystem::path beside = win::ProgramFolder() / file;
  if (std::filesystem::exists(beside, ec)) return beside;
  if (const char* bin = std::getenv("DVR_TEST_BIN"); bin && *bin) {
    const std::filesystem::path test = std::filesystem::path(bin) / file;
    if (std::filesystem::exists(test, ec)) return test;
  }
  return beside;
}

SharedLibrary::~SharedLibrary() { Close(); }

bool SharedLibrary::Open(const std::filesystem::path& file) {
  // Pointers taken from the earlier library must not be used after this.
  Close();
  handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    // Reading dlerror also clears it, so it is called once and its result kept.
    const char* why = ::dlerror();
    error_ = why ? why : ("cannot load " + file.string());
    return false;
  }
  error_.clear();
  return true;
}

void SharedLibrary::Close() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

void* SharedLibrary::Symbol(const char* name) const {
  return handle_ ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace boards
