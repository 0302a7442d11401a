#pragma once
// The record that the text link hands to the recorder for every text a
// point-of-sale or access-control device sent: 716 bytes followed by
// dataLength bytes of raw data. Little-endian, packed.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct tagTEXT_LINK_RECORD {
  uint32_t device;           // the device type: selects the overlay and the event actions
  uint16_t kind;             // 1 show text, 2 open playback, 3 no action, 4 clear text
  uint16_t cameraFlags[32];  // 1: the record acts on this camera
  uint16_t presets[32];      // non-zero: go to preset value-1 (kind 1)
  uint16_t relays[4];        // non-zero: switch the relay on (kind 1)
  int32_t tableIndex;        // the sender's device table index; not read by the recorder
  uint8_t reserved1[20];
  uint8_t showFull;
  uint8_t reserved2;
  uint16_t lines;   // text lines, handed to the overlay
  int16_t time[6];  // kind 2: year, month, day, hour, minute, second
  uint8_t reserved3[6];
  uint32_t dataLength;  // bytes of data after the record
  int16_t eventCode;    // kind 1: above 0 raises the device's event of that code
  uint8_t reserved4[10];
  char text[512];  // zero-terminated
};

#pragma pack(pop)

static_assert(sizeof(tagTEXT_LINK_RECORD) == 716);
static_assert(offsetof(tagTEXT_LINK_RECORD, cameraFlags) == 6);
static_assert(offsetof(tagTEXT_LINK_RECORD, presets) == 70);
static_assert(offsetof(tagTEXT_LINK_RECORD, relays) == 134);
static_assert(offsetof(tagTEXT_LINK_RECORD, tableIndex) == 142);
static_assert(offsetof(tagTEXT_LINK_RECORD, showFull) == 166);
static_assert(offsetof(tagTEXT_LINK_RECORD, lines) == 168);
static_assert(offsetof(tagTEXT_LINK_RECORD, time) == 170);
static_assert(offsetof(tagTEXT_LINK_RECORD, dataLength) == 188);
static_assert(offsetof(tagTEXT_LINK_RECORD, eventCode) == 192);
static_assert(offsetof(tagTEXT_LINK_RECORD, text) == 204);
