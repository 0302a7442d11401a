#pragma once
// The pages of each split: the first camera of every page, one table for a
// 32-channel system and one for every other channel count.

#include <span>

namespace channel {

// The first cameras of the split's pages; empty when the split is not paged.
std::span<const int> PageRow(int split, int channelCount);

}  // namespace channel
