/*
 * Checks an RGBA image, strips it to packed RGB and has libjpeg compress it into memory. The work
 * is split in two because libjpeg errors are handled by longjmp: `encode` owns the vectors and
 * strings, while `compress` holds only plain C data that a jump may skip over. The compressed
 * buffer passes from the library through `compress` to `encode`, which copies and frees it.
 */
#include "platform/core/JpegEncoder.h"

#include "platform/core/PngImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace platform {

namespace {

// libjpeg's default error handler ends the process; this one jumps back to the encoder instead.
struct ErrorManager {
    // Must stay the first member: libjpeg only knows this part, and onError casts its address back
    // to the whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    // error_exit must not return to libjpeg, so the text is formatted first and control then goes
    // to the setjmp in `compress`.
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr) {}

// Kept free of C++ objects with destructors, because a library error leaves it by longjmp.
bool compress(const std::uint8_t* rgb, int width, int height, int quality, unsigned char** out,
              unsigned long* outSize, char* message) {
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    errors.message[0] = '\0';
    // setjmp returns 0 when first called and 1 after onError jumps. It has to be armed before the
    // first library call that can fail.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_compress(&info);
    // With a null buffer and size 0 coming in, the library allocates the output itself and
    // enlarges it as needed.
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set above; they also reset the quality, so
    // jpeg_set_quality follows.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are packed without padding: at width 100, row 2 starts at byte 600.
        // jpeg_write_scanlines advances next_scanline, which ends the loop.
        auto* row = const_cast<JSAMPROW>(rgb + std::size_t(info.next_scanline) * std::size_t(width) * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::vector<std::uint8_t> JpegEncoder::encode(const PngImage& image, int quality, std::string* error) {
    if (image.width <= 0 || image.height <= 0 || image.width > PngImage::kMaxSide ||
        image.height > PngImage::kMaxSide ||
        image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
        if (error)
            *error = "cannot encode an empty or inconsistent image as JPEG";
        return {};
    }
    const std::size_t count = std::size_t(image.width) * std::size_t(image.height);
    std::vector<std::uint8_t> rgb(count * 3);
    // Takes three of every four bytes: pixel 1 is read from bytes 4 to 6 and written to 3 to 5.
    for (std::size_t i = 0; i < count; ++i)
        std::copy_n(&image.pixels[i * 4], 3, &rgb[i * 3]);

    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok =
        compress(rgb.data(), image.width, image.height, std::clamp(quality, 1, 100), &buffer, &size, message);
    std::vector<std::uint8_t> bytes;
    if (ok && buffer)
        bytes.assign(buffer, buffer + size);
    // libjpeg allocates this buffer with malloc, so it is released with free, after the bytes were
    // copied out.
    std::free(buffer);
    if (!ok && error)
        *error = std::string("JPEG encoder: ") + message;
    return bytes;
}

} // namespace platform
