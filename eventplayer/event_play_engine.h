#pragma once
// CEventPlayEngine: the clip window's reader of the recorder's database. It
// is the playback engine reduced to what one camera around one moment
// needs: the default database, the hour test, the seek, and single steps
// forward and backward, with decoders set up by the clip window's own
// picture-size table. After a seek the database walks the sought camera's
// frames, so the steps filter no camera themselves.
//
// Threads: one user at a time (see CClipPlayer, which makes every call from
// its one engine thread). The frame callback runs inside the call.

#include "common/playback/playback_engine.h"
#include "platform/recstore/records.h"

namespace eventplayer {

using recstore::SYSTEMTIME;
using recstore::tagSAVEPARAM;

// What the clip player drives; the engine below is the real one.
class IClipEngine {
 public:
  virtual ~IClipEngine() = default;
  // Whether the camera recorded in the time's hour.
  virtual bool HasRecordingAt(const SYSTEMTIME& time, int camera) = 0;
  // Forgets the primed decoders and shows the camera's frame at or before
  // the time; false when none was shown.
  virtual bool JumpTo(const SYSTEMTIME& time, int camera) = 0;
  // One step with skip value n: true when a frame was shown.
  virtual bool Step(bool forward, int n) = 0;
};

class CEventPlayEngine : public IClipEngine {
 public:
  // Post-filter settings from Replay.ini of the program folder.
  CEventPlayEngine();
  explicit CEventPlayEngine(const replay::PostFilterSettings& settings);

  // Opens the recorder's database; false when it does not open (every
  // later seek then finds nothing).
  bool Open();
  bool IsOpen() const { return engine_.IsOpen(); }
  void SetFrameCallback(void* user, replay::FrameCallback callback);

  bool HasRecordingAt(const SYSTEMTIME& time, int camera) override;
  bool JumpTo(const SYSTEMTIME& time, int camera) override;
  bool Step(bool forward, int n) override;

  bool IsForwardPrimed(int camera) const { return engine_.IsForwardPrimed(camera); }
  bool IsBackwardPrimed(int camera) const { return engine_.IsBackwardPrimed(camera); }
  replay::CDecoderBank& decoders() { return engine_.decoders(); }

 private:
  replay::CPlaybackEngine engine_;
};

}  // namespace eventplayer
