#pragma once
// CDiscMaster: the recorders a disc can be written in and the writing itself.
// The recorders are the optical drives libburn finds (shown as device path,
// vendor and product) and, last, the pseudo-recorder "ISO image file", which
// writes the disc as an image file (path and capacity from disc.ini, see
// image_recorder.h). A disc is ISO 9660 with Joliet names.
//
// Construction writes the line "CDiscMaster" to c:\BurnDlg.log. One thread
// uses an object at a time; recordings of a process are made one at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/disc/burn_progress.h"
#include "platform/disc/disc_tree.h"
#include "platform/disc/image_recorder.h"

namespace disc {

enum DiscFormat : int { kFormatJoliet = 1, kFormatRedbook = 2 };
inline constexpr int kBlockBytes = 2048;
inline constexpr int kMaxRecorders = 10;

class CDiscMaster {
 public:
  CDiscMaster();
  virtual ~CDiscMaster() = default;
  CDiscMaster(const CDiscMaster&) = delete;
  CDiscMaster& operator=(const CDiscMaster&) = delete;

  // TRUE when open (at once when it already is).
  int Open();
  void Close() { open_ = false; }
  bool IsOpen() const { return open_; }

  // Finds the recorders (at most 10) and gives their number; 0, the table
  // kept, when the master is not open.
  int EnumRecorders();
  int GetRecorderCount() const { return static_cast<int>(recorders_.size()); }
  // FALSE when the index is outside the table.
  int GetRecorderName(int index, std::string* text) const;
  // TRUE for the Joliet data format.
  int HasFormat(int kind) const { return kind == kFormatJoliet ? 1 : 0; }
  // The free 2048-byte blocks of the medium in the recorder; TRUE when the
  // recorder could be asked. Blocks are 0 whenever the answer is FALSE.
  int GetTotalBlocks(uint64_t* blocks, int index);

  void SetProgressSink(CBurnProgress* sink) { sink_ = sink; }
  // Chooses the recorder and the tree the next RecordDisc writes; FALSE when
  // the master is not open, the index is outside the table or the tree is
  // not usable.
  int AddData(int index, const DiscTree* tree);
  // Writes the chosen tree; TRUE when every byte was written. A failed image
  // leaves no image file behind.
  int RecordDisc();

  // The image recorder's settings for the next EnumRecorders (by default
  // those of disc.ini, read at each EnumRecorders).
  void SetImageRecorder(ImageRecorderSettings settings) { imageSettings_ = std::move(settings); }

 private:
  struct Recorder {
    std::string name;
    std::string address;  // libburn's drive address; "stdio:<path>" for the image
    bool image = false;
    uint64_t imageSectors = 0;
  };

  bool Record(const Recorder& recorder, const DiscTree& tree);

  CBurnProgress* sink_ = nullptr;
  bool open_ = false;
  std::vector<Recorder> recorders_;
  std::optional<ImageRecorderSettings> imageSettings_;
  std::optional<int> chosen_;
  const DiscTree* tree_ = nullptr;
};

}  // namespace disc
