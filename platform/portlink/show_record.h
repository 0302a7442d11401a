#pragma once
// One PTL_SendShow as it travels from the capture program to the recorder,
// and its conversion into the records the recorder's overlay handler takes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/portlink/text_link_record.h"

namespace portlink {

struct ShowRecord {
  int32_t tableIndex = 0;  // the device's index in the sender's device table
  int32_t deviceType = 0;
  uint32_t cameraMask = 0;  // bit i: camera i
  int32_t cameraCount = 0;  // the sender's camera records; limits the mask
  std::string text;
};

// The show records for the recorder: one kind-1 record per piece of text,
// each piece fitting the record's 512-byte text field with its terminating
// zero. A longer text is split after a line feed where there is one (the
// line feed itself ends the piece and is not kept, since the overlay puts one
// between items), else at the field's size.
std::vector<tagTEXT_LINK_RECORD> ToTextLinkRecords(const ShowRecord& show);

// The overlay's line count of a text: 0 when empty, else 1 plus the line
// feeds, less 1 when it ends with a line feed.
uint16_t CountLines(const std::string& text);

}  // namespace portlink
