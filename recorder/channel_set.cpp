/*
 * Builds and frees the channels. SetChannelCount comes first, since Create loops over the view
 * count it sets.
 */
#include "recorder/channel_set.h"

namespace recorder {

void CChannelSet::SetChannelCount(int channels) {
  channelCount_ = channels;
  // 8 channels give 9 views, 32 give 33 and 16 stay 16. The result must not exceed kMaxViews.
  viewCount_ = channels == 8 ? 9 : channels == 32 ? 33 : channels;
}

void CChannelSet::Create(QWidget* parent, const dvr::config::tagSYSTEM_CONFIG* system,
                         dvr::config::tagCAMERA_CONFIG* cameras,
                         const SharedChannelPorts& shared) {
  for (int i = 0; i < viewCount_; ++i) {
    const bool camera = i < channelCount_ && cameras != nullptr;
    channels_[i] = std::make_unique<CCameraChannel>(parent, i, system,
                                                    camera ? &cameras[i] : nullptr, shared);
    channels_[i]->view().setVisible(false);
  }
}

void CChannelSet::Destroy() {
  // Covers the whole array, not just viewCount_, so a changed count leaves no channel behind.
  for (auto& channel : channels_) channel.reset();
}

channel::CChannelView* CChannelSet::view(int index) const {
  CCameraChannel* c = at(index);
  return c != nullptr ? &c->view() : nullptr;
}

}  // namespace recorder
