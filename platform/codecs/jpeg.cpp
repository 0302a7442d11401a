/*
 * Compresses and decompresses one picture per call through libjpeg, a row at a time, with nothing
 * kept between calls. Both directions install an ErrorTrap before creating the libjpeg object, so
 * an error deep in the library stores its text, jumps back to the setjmp branch, and is cleaned up
 * and returned as false. Row order is handled by choosing which picture row each scanline maps to.
 */
#include "platform/codecs/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace codecs {
namespace {

constexpr int kMaxSide = 16384;

// libjpeg reports errors through error_exit; this one jumps back to the caller.
struct ErrorTrap {
  // Must stay the first member: TrapError casts libjpeg's pointer to the manager back to the whole
  // ErrorTrap.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void TrapError(j_common_ptr info) {
  auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
  (*info->err->format_message)(info, trap->message);
  // libjpeg requires that error_exit does not return; the 1 makes setjmp take its failure branch.
  std::longjmp(trap->jump, 1);
}

void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}

// One UYVY row to interleaved Y Cb Cr triples.
void UyvyRowToYcc(const uint8_t* uyvy, int width, uint8_t* ycc) {
  for (int x = 0; x < width; ++x) {
    // Two pixels share four bytes. For x = 5 the pair starts at byte 8, the brightness is byte 11
    // (odd pixel), and the colour comes from bytes 8 and 10, shared with pixel 4.
    const uint8_t* pair = uyvy + (x / 2) * 4;
    ycc[x * 3] = pair[x % 2 ? 3 : 1];
    ycc[x * 3 + 1] = pair[0];
    ycc[x * 3 + 2] = pair[2];
  }
}

}  // namespace

bool EncodeJpeg(PixelLayout layout, int width, int height, const uint8_t* picture, int quality,
                std::vector<uint8_t>& out, std::string* error) {
  if (!picture || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      layout == PixelLayout::Yuv420p) {
    SetError(error, "unsupported picture");
    return false;
  }
  jpeg_compress_struct info{};
  ErrorTrap trap{};
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = TrapError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Built before setjmp, so a jump back does not skip its construction or destructor.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  if (setjmp(trap.jump)) {
    SetError(error, trap.message);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return false;
  }
  // Creation comes after setjmp because it can already raise an error. The destroy in the failure
  // branch copes with that, as info starts zeroed.
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  const bool uyvy = layout == PixelLayout::Uyvy;
  // UYVY samples are already in JPEG's colour space, so libjpeg has no colour conversion to do for
  // them.
  info.in_color_space = uyvy ? JCS_YCbCr : JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // Has to follow jpeg_set_defaults, which sets the sampling factors itself. Brightness at 2 x 1
  // against colour at 1 x 1 gives 4:2:2, and 2 x 2 gives 4:2:0.
  info.comp_info[0].h_samp_factor = 2;
  info.comp_info[0].v_samp_factor = uyvy ? 1 : 2;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    JSAMPROW line;
    if (uyvy) {
      UyvyRowToYcc(picture + static_cast<size_t>(y) * width * 2, width, row.data());
      line = row.data();
    } else {
      // With a height of 480, scanline 0 of a bottom-up picture comes from stored row 479.
      const int source = layout == PixelLayout::Bgr24BottomUp ? height - 1 - y : y;
      line = const_cast<JSAMPROW>(picture + static_cast<size_t>(source) * width * 3);
    }
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  // The buffer and size are final only after jpeg_finish_compress has flushed the last bytes.
  // libjpeg allocated the buffer, but freeing it is left to the caller.
  out.assign(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return true;
}

bool DecodeJpeg(const uint8_t* data, size_t length, PixelLayout layout,
                std::vector<uint8_t>& picture, int& width, int& height, std::string* error) {
  if (!data || length < 4 ||
      (layout != PixelLayout::Bgr24TopDown && layout != PixelLayout::Bgr24BottomUp)) {
    SetError(error, "not a JPEG");
    return false;
  }
  jpeg_decompress_struct info{};
  ErrorTrap trap{};
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = TrapError;
  if (setjmp(trap.jump)) {
    SetError(error, trap.message);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
  jpeg_read_header(&info, TRUE);
  // Checked before the pixel buffer is allocated, so a header cannot demand an outsized one. No
  // jump happens here, so the object is destroyed by hand.
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxSide ||
      info.image_height > kMaxSide) {
    jpeg_destroy_decompress(&info);
    SetError(error, "picture size out of range");
    return false;
  }
  // Belongs between the two calls: jpeg_read_header sets a default output colour space, and
  // jpeg_start_decompress acts on the chosen one.
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  const int w = static_cast<int>(info.output_width);
  const int h = static_cast<int>(info.output_height);
  picture.assign(static_cast<size_t>(w) * h * 3, 0);
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    const int target = layout == PixelLayout::Bgr24BottomUp ? h - 1 - y : y;
    JSAMPROW line = picture.data() + static_cast<size_t>(target) * w * 3;
    jpeg_read_scanlines(&info, &line, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // Set only on success; after a failure the picture vector may already have been resized and
  // partly filled.
  width = w;
  height = h;
  return true;
}

}  // namespace codecs
