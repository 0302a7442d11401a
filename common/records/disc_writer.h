#pragma once
// The disc writer's interface, exported by build/bin/libDiscWriter.so: the
// playback and backup programs hand it a prepared list of files and folders
// and show its modal burn dialog. Calling order: construct, IsWindowsXP,
// Init with the caller's main window, SetBurnFileList (only with a prepared
// list), Show, Uninit, destroy. Everything on the caller's UI thread, with a
// QApplication running.

#include <cstddef>
#include <cstdint>

class QWidget;
class CBurnDlg;

#define DISCWRITER_API __attribute__((visibility("default")))

// One prepared entry: a file or a folder, Windows-style or native path.
#pragma pack(push, 1)
struct tag_BURN_FILE {
  uint8_t reserved;  // not read; callers write 0
  char path[519];    // NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(tag_BURN_FILE) == 520, "tag_BURN_FILE is 520 bytes");
static_assert(offsetof(tag_BURN_FILE, path) == 1, "the path follows one byte");

class DISCWRITER_API CDiscWriterExtern {
 public:
  CDiscWriterExtern() = default;
  // Copies share the dialog; the destructor leaves it alone (end with Uninit).
  CDiscWriterExtern(const CDiscWriterExtern& other) = default;
  CDiscWriterExtern& operator=(const CDiscWriterExtern& other) = default;
  virtual ~CDiscWriterExtern();

  // Makes the dialog (its window opens with Show); TRUE when it was made.
  int Init(QWidget* parent);
  // Copies the records; replaces an earlier list. Nothing without a dialog.
  void SetBurnFileList(const tag_BURN_FILE* list, int count);
  // Runs the dialog modally until it closes; 0 in every case.
  int Show();
  // Deletes the dialog (after a burn it may still run has ended).
  void Uninit();
  // TRUE: the built-in burner is there.
  int IsWindowsXP();

 private:
  CBurnDlg* m_pBurnDlg = nullptr;
};
