#include "replay/sound_output.h"

namespace replay {

namespace {

class CDroppingSink : public SoundSink {
 public:
  int OpenOutput(int, int, int) override { return 1; }
  void CloseOutput() override {}
  int PlayBuffer(const void*, size_t) override { return 1; }
};

}  // namespace

std::unique_ptr<SoundSink> MakeSoundSink() { return std::make_unique<CDroppingSink>(); }

std::unique_ptr<SoundConverter> MakeSoundConverter() { return nullptr; }

}  // namespace replay
