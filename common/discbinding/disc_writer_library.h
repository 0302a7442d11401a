#pragma once
// The disc writer's exported class CDiscWriterExtern bound by name:
// libDiscWriter.so beside the program (else in DVR_TEST_BIN, for tests) is
// loaded when an object is made and its member functions are found by their
// symbol names, as a program that loads the library at run time finds them.
// The object's storage is ours; the class keeps only its dialog pointer,
// which Uninit clears. Same threads and order as the class itself.

#include <string>

#include "common/records/disc_writer.h"

namespace dvr {

class DiscWriterLibrary {
 public:
  DiscWriterLibrary();
  ~DiscWriterLibrary();  // Uninit when the dialog is still there, then unloads
  DiscWriterLibrary(const DiscWriterLibrary&) = delete;
  DiscWriterLibrary& operator=(const DiscWriterLibrary&) = delete;

  // False when the library or one of its functions is missing; error() says why.
  bool loaded() const { return uninit_ != nullptr; }
  const std::string& error() const { return error_; }

  int IsWindowsXP();
  int Init(QWidget* parent);
  void SetBurnFileList(const tag_BURN_FILE* list, int count);
  int Show();
  void Uninit();

 private:
  void* handle_ = nullptr;
  std::string error_;
  alignas(CDiscWriterExtern) unsigned char object_[sizeof(CDiscWriterExtern)] = {};
  bool initialised_ = false;
  int (*isWindowsXP_)(void*) = nullptr;
  int (*init_)(void*, QWidget*) = nullptr;
  void (*setBurnFileList_)(void*, const tag_BURN_FILE*, int) = nullptr;
  int (*show_)(void*) = nullptr;
  void (*uninit_)(void*) = nullptr;
};

}  // namespace dvr
