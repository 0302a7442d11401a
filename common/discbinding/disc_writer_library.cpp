/*
 * Loads the disc writer at run time and forwards calls to member functions found by their mangled
 * names. The constructor binds uninit_ last, and that pointer doubles as the sign that everything
 * was found; without it the forwarding methods do nothing or return 0. Init must come before
 * Uninit has any effect.
 */
#include "common/discbinding/disc_writer_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "platform/win/paths.h"

namespace dvr {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLibrary = "libDiscWriter.so";

// The DVR_TEST_BIN path is returned without a check that the file exists. When neither place
// applies, the path beside the program comes back, so the load error names it.
fs::path LibraryFile() {
  std::error_code ec;
  const fs::path beside = win::ProgramFolder() / kLibrary;
  if (fs::exists(beside, ec)) return beside;
  if (const char* bin = std::getenv("DVR_TEST_BIN"); bin && *bin) return fs::path(bin) / kLibrary;
  return beside;
}

template <typename Function>
bool Bind(void* handle, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(::dlsym(handle, name));
  if (!function && error.empty()) error = std::string(kLibrary) + " lacks " + name;
  return function != nullptr;
}

}  // namespace

DiscWriterLibrary::DiscWriterLibrary() {
  const fs::path file = LibraryFile();
  // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the load and not a
  // later call.
  handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    error_ = why ? why : "cannot load " + file.string();
    return;
  }
  // The class's member functions take the object as their first argument.
  const bool all = Bind(handle_, "_ZN17CDiscWriterExtern11IsWindowsXPEv", isWindowsXP_, error_) &&
                   Bind(handle_, "_ZN17CDiscWriterExtern4InitEP7QWidget", init_, error_) &&
                   Bind(handle_, "_ZN17CDiscWriterExtern15SetBurnFileListEPK13tag_BURN_FILEi",
                        setBurnFileList_, error_) &&
                   Bind(handle_, "_ZN17CDiscWriterExtern4ShowEv", show_, error_) &&
                   Bind(handle_, "_ZN17CDiscWriterExtern6UninitEv", uninit_, error_);
  if (!all) uninit_ = nullptr;
}

DiscWriterLibrary::~DiscWriterLibrary() {
  // Must run before dlclose, because the code behind uninit_ is unmapped with the library.
  Uninit();
  if (handle_) ::dlclose(handle_);
}

int DiscWriterLibrary::IsWindowsXP() { return loaded() ? isWindowsXP_(object_) : 0; }

int DiscWriterLibrary::Init(QWidget* parent) {
  if (!loaded()) return 0;
  // Set whatever init_ returns, so Uninit also cleans up after an Init that failed.
  initialised_ = true;
  return init_(object_, parent);
}

void DiscWriterLibrary::SetBurnFileList(const tag_BURN_FILE* list, int count) {
  if (loaded()) setBurnFileList_(object_, list, count);
}

int DiscWriterLibrary::Show() { return loaded() ? show_(object_) : 0; }

void DiscWriterLibrary::Uninit() {
  if (loaded() && initialised_) uninit_(object_);
  initialised_ = false;
}

}  // namespace dvr
