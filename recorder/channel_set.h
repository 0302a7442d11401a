#pragma once
// CChannelSet: the recorder's channels, one CCameraChannel a view: one for
// each camera of BD_CHANNEL, a ninth view without a camera for 8 channels
// and the spare view (32) for 32. Created and destroyed on the user-interface
// thread while no capture runs; looked up from any thread.

#include <array>
#include <memory>

#include <QWidget>

#include "common/config/camera_config.h"
#include "common/config/system_config.h"
#include "recorder/camera_channel.h"

namespace recorder {

class CChannelSet {
 public:
  static constexpr int kMaxViews = 33;

  // Sets the channel count (BD_CHANNEL) and with it the view count.
  void SetChannelCount(int channels);
  // The views as children of `parent`, hidden; `cameras` holds a record for
  // each channel (null: no view has a camera).
  void Create(QWidget* parent, const dvr::config::tagSYSTEM_CONFIG* system,
              dvr::config::tagCAMERA_CONFIG* cameras, const SharedChannelPorts& shared);
  void Destroy();

  // Null outside 0..32 and where no channel was created.
  CCameraChannel* at(int index) const {
    return index >= 0 && index < kMaxViews ? channels_[index].get() : nullptr;
  }
  channel::CChannelView* view(int index) const;
  int channelCount() const { return channelCount_; }
  int viewCount() const { return viewCount_; }

 private:
  std::array<std::unique_ptr<CCameraChannel>, kMaxViews> channels_;
  int channelCount_ = 0;
  int viewCount_ = 0;
};

}  // namespace recorder
