#pragma once
// The constants of the export stamp: every program that writes a stamp (the
// playback program's picture save and AVI export, the search program's picture
// save) and every checker (dvrstamp) must use exactly these values.
//
// The stamp is obfuscation, not authentication: all of its constants are
// fixed and public, so anyone can forge a stamp that checks out for an altered
// file. It tells when and from which camera a file was exported; it does not
// prove that the file is unchanged.

#include <array>
#include <cstddef>
#include <cstdint>

namespace clip::stamp {

inline constexpr size_t kTrailerSize = 450;
inline constexpr size_t kRecordSize = 444;
inline constexpr size_t kCheckBlockSize = 4;
inline constexpr char kMarker[2] = {'X', 'X'};

// Number scramble: value + key * multiplier of its digit class (0 stays 0).
inline constexpr uint32_t kMultiplierClass2 = 37;
inline constexpr uint32_t kMultiplierClass3 = 211;
inline constexpr uint32_t kMultiplierClass4 = 1259;
inline constexpr uint32_t kMultiplierClass5 = 7919;
inline constexpr uint32_t kMultiplierOther = 101;

// Text scramble: non-zero bytes XOR (kTextConstant - key). With keys 1..9 the
// XOR byte is 0x11..0x19, control characters that names never hold, so no
// printable byte of a name scrambles to 0 and cuts the text.
inline constexpr uint8_t kTextConstant = 0x1A;

// A drawn key of 0 becomes this digit.
inline constexpr uint32_t kSubstituteKey = 7;

// The two stride tables of the JPEG check block and the sum modulus.
inline constexpr std::array<uint16_t, 20> kStrides1 = {
    3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73};
inline constexpr std::array<uint16_t, 20> kStrides2 = {
    79, 83, 89, 97, 101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 167, 173, 179};
inline constexpr uint32_t kSumModulus = 251;

// Field sizes of the record.
inline constexpr size_t kCameraNameSize = 10;
inline constexpr size_t kSiteNameSize = 255;
inline constexpr size_t kOwnerFieldSize = 40;

}  // namespace clip::stamp
