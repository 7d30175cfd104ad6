/*
 * Reads the size of PNG and JPEG data or decodes it to RGBA, choosing the library by the leading
 * bytes. PNG goes through png_begin and then an optional pixel read; JPEG uses jpeg_decode for
 * both jobs, with a null output meaning header only. Library state lives in PngImage and
 * JpegReader, whose destructors release it on every return path. Failures come back as false with
 * a message.
 */
#include "platform/core/picture.h"

#include <png.h>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>
#include <cstdio>
#include <cstring>

#include <csetjmp>
#include <limits>
#include <memory>

namespace zx {

namespace {

bool is_png(std::string_view b) {
  return b.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(b.data()), 0, 8) == 0;
}

bool is_jpeg(std::string_view b) {
  return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
         static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF;
}

// libpng's simplified reader: no callbacks, its errors come back in the image's message.
struct PngImage {
  png_image image{};
  // libpng checks the version field, so it must be set before the read begins.
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
};

bool png_begin(std::string_view bytes, PngImage& png, std::string& error) {
  if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size())) {
    error = std::string("a damaged PNG file (") + png.image.message + ")";
    return false;
  }
  return true;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back.
struct JpegError {
  // Must stay the first member: jpeg_fail casts libjpeg's pointer to mgr back to the whole
  // JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpeg_fail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}

struct JpegReader {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  JpegReader() {
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_quiet;  // warnings of a damaged file are not for the console
  }
  ~JpegReader() { jpeg_destroy_decompress(&cinfo); }
};

// The steps between setjmp and the end of decoding hold no C++ objects with destructors that
// a longjmp would skip: the output buffer lives outside.
bool jpeg_decode(std::string_view bytes, int max_side, PictureInfo* info, DecodedPicture* out,
                 std::string& error) {
  JpegReader r;
  // Must come before the first libjpeg call that can fail, or jpeg_fail would jump through an
  // unset buffer. r is declared above it, so its destructor also runs on the error return.
  if (setjmp(r.err.jump)) {
    error = std::string("a damaged JPEG file (") + r.err.message + ")";
    return false;
  }
  jpeg_create_decompress(&r.cinfo);
  jpeg_mem_src(&r.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&r.cinfo, TRUE);
  const int w = static_cast<int>(r.cinfo.image_width), h = static_cast<int>(r.cinfo.image_height);
  // Anything but greyscale is reported as 3 channels, even a file storing four components.
  if (info) *info = {w, h, r.cinfo.num_components == 1 ? 1 : 3};
  // Header-only calls leave before the size check, which is why read_picture_info can pass a
  // max_side of 0.
  if (!out) return true;
  if (w <= 0 || h <= 0 || w > max_side || h > max_side) {
    error = "larger than " + std::to_string(max_side) + " pixels a side";
    return false;
  }
  // jpeg_read_header sets a default output format, so this has to follow it and precede
  // jpeg_start_decompress.
  r.cinfo.out_color_space = JCS_EXT_RGBA;  // libjpeg-turbo writes RGBA itself
  jpeg_start_decompress(&r.cinfo);
  // The buffer size and row offsets below rely on 4 bytes a pixel.
  if (r.cinfo.output_components != 4) {
    error = "an unsupported JPEG colour format";
    return false;
  }
  // The cast makes the product size_t: 30000 x 30000 x 4 is 3.6 billion, past a 32-bit int.
  out->rgba.resize(static_cast<size_t>(w) * h * 4);
  while (r.cinfo.output_scanline < r.cinfo.output_height) {
    JSAMPROW row = out->rgba.data() + static_cast<size_t>(r.cinfo.output_scanline) * w * 4;
    // Each call advances output_scanline, which moves the row pointer and ends the loop.
    jpeg_read_scanlines(&r.cinfo, &row, 1);
  }
  jpeg_finish_decompress(&r.cinfo);
  out->width = w;
  out->height = h;
  return true;
}

}  // namespace

bool read_picture_info(std::string_view bytes, PictureInfo& info, std::string& error) {
  if (is_png(bytes)) {
    PngImage png;
    if (!png_begin(bytes, png, error)) return false;
    const png_uint_32 f = png.image.format;
    info = {static_cast<int>(png.image.width), static_cast<int>(png.image.height),
            ((f & PNG_FORMAT_FLAG_COLOR) ? 3 : 1) + ((f & PNG_FORMAT_FLAG_ALPHA) ? 1 : 0)};
    return true;
  }
  if (is_jpeg(bytes)) return jpeg_decode(bytes, 0, &info, nullptr, error);
  error = "not a PNG or JPEG file";
  return false;
}

bool decode_picture_bytes(std::string_view bytes, int max_side, DecodedPicture& out,
                          std::string& error) {
  // Cleared first, so a caller reusing a picture never sees old pixels after a failure.
  out = {};
  if (is_png(bytes)) {
    PngImage png;
    if (!png_begin(bytes, png, error)) return false;
    const int w = static_cast<int>(png.image.width), h = static_cast<int>(png.image.height);
    // The unsigned comparison sees the stored size before conversion, so a width beyond the int
    // range is refused.
    if (png.image.width > static_cast<png_uint_32>(max_side) ||
        png.image.height > static_cast<png_uint_32>(max_side) || w <= 0 || h <= 0) {
      error = "larger than " + std::to_string(max_side) + " pixels a side";
      return false;
    }
    // Set before PNG_IMAGE_SIZE, which computes the buffer size from the format; libpng then
    // converts the pixels to it.
    png.image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(png.image));
    if (!png_image_finish_read(&png.image, nullptr, out.rgba.data(), 0, nullptr)) {
      error = std::string("a damaged PNG file (") + png.image.message + ")";
      out = {};
      return false;
    }
    out.width = w;
    out.height = h;
    return true;
  }
  if (is_jpeg(bytes)) {
    if (jpeg_decode(bytes, max_side, nullptr, &out, error)) return true;
    // A failure midway leaves a full-sized, partly filled buffer, so it is dropped.
    out = {};
    return false;
  }
  error = "not a PNG or JPEG file";
  return false;
}

}  // namespace zx
