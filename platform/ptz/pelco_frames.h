#pragma once
// The frames of the two Pelco serial protocols.
//
// Pelco-D (7 bytes): 0xFF, address (1-255), command 1, command 2, data 1
// (pan speed), data 2 (tilt speed), checksum = sum of bytes 1-5 modulo 256.
// Pelco-P (8 bytes): 0xA0, address (0-based), data 1-4, 0xAF, checksum =
// XOR of bytes 0-6.
// Both are built from one command word in Pelco-D terms (PelcoWord): the
// motion bits of command 2 are the same in both; focus sits elsewhere in
// Pelco-P; extended commands (command 2 odd) carry their value in the last
// data byte.

#include <cstdint>
#include <vector>

namespace ptz {

using Bytes = std::vector<uint8_t>;

struct PelcoWord {
  uint8_t command1 = 0;
  uint8_t command2 = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

// Pelco-D command bits.
inline constexpr uint8_t kPelcoFocusNear = 0x01;  // command 1
inline constexpr uint8_t kPelcoRight = 0x02;      // command 2 from here
inline constexpr uint8_t kPelcoLeft = 0x04;
inline constexpr uint8_t kPelcoUp = 0x08;
inline constexpr uint8_t kPelcoDown = 0x10;
inline constexpr uint8_t kPelcoZoomTele = 0x20;
inline constexpr uint8_t kPelcoZoomWide = 0x40;
inline constexpr uint8_t kPelcoFocusFar = 0x80;
// Extended commands (command 2, value in data 2).
inline constexpr uint8_t kPelcoSetPreset = 0x03;
inline constexpr uint8_t kPelcoClearPreset = 0x05;
inline constexpr uint8_t kPelcoGoToPreset = 0x07;
inline constexpr uint8_t kPelcoSetAux = 0x09;
inline constexpr uint8_t kPelcoClearAux = 0x0B;
// Presets that domes take as functions when called.
inline constexpr uint8_t kPelcoCameraMenuPreset = 95;
inline constexpr uint8_t kPelcoTourPreset = 98;
inline constexpr uint8_t kPelcoAutoScanPreset = 99;
// Pan and tilt speeds run 0 .. 0x3F.
inline constexpr uint8_t kPelcoSpeedMax = 0x3F;

Bytes PelcoD(int address, const PelcoWord& word);
Bytes PelcoP(int address, const PelcoWord& word);

// An extended command with its value.
inline PelcoWord PelcoExtended(uint8_t command, uint8_t value) { return {0, command, 0, value}; }

}  // namespace ptz
