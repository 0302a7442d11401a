#pragma once
// Libraries bound by name at run time. The system names them as Windows
// libraries ("M4TervikDll.dll"); here the same base name ends in ".so" and
// the file lies in the program folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace boards {

// "M4TervikDll.dll" -> "M4TervikDll.so"; a name without ".dll" (any case)
// only gets ".so" appended.
std::string NativeLibraryName(std::string_view windowsName);

// Where a library is loaded from: folder when given; else the program folder
// when the file is there; else $DVR_TEST_BIN (set for the tests, which run
// from another folder) when the file is there; else the program folder.
std::filesystem::path LibraryPath(std::string_view windowsName,
                                  const std::filesystem::path& folder = {});

// A loaded shared library, freed on destruction.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the file, resolving all its symbols now; false with the loader's
  // reason in error() when it cannot.
  bool Open(const std::filesystem::path& file);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  void* Symbol(const char* name) const;
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// Resolves entry `name` of an open library into a typed function pointer.
template <typename F>
bool Resolve(const SharedLibrary& library, const char* name, F& entry) {
  entry = reinterpret_cast<F>(library.Symbol(name));
  return entry != nullptr;
}

}  // namespace boards
