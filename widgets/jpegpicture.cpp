#include "widgets/jpegpicture.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h uses FILE and size_t without declaring them
#include <limits>
#include <type_traits>

#include <jpeglib.h>

// libjpeg reports a fatal error by calling error_exit, which must not return; a C++ exception
// must not pass through libjpeg's C frames either. So each phase of the decoding arms a
// setjmp and error_exit longjmps back to it. The functions holding a setjmp keep no object with
// a destructor, and the QImage lives in the caller, outside every jump, so a jump skips nothing
// that needs cleaning up: jpeg_destroy_decompress then frees all that libjpeg allocated.

namespace {

struct JpegErrorManager
{
    jpeg_error_mgr pub; // first member: libjpeg knows only this part
    std::jmp_buf jump;
};

[[noreturn]] void failDecoding(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager *>(info->err)->jump, 1);
}

// Level -1 is a warning: libjpeg would carry on with made-up data after a premature end or
// corrupt entropy data and hand back half a picture. Trace messages (0 and up) are dropped.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        failDecoding(info);
}

struct JpegDecoder
{
    jpeg_decompress_struct info;
    JpegErrorManager error;
};

// Reads the header and chooses the output colour space; false if the data is no picture of a
// size and kind we decode.
bool readHeader(JpegDecoder &d, const unsigned char *data, unsigned long size)
{
    d.info.err = jpeg_std_error(&d.error.pub);
    d.error.pub.error_exit = failDecoding;
    d.error.pub.emit_message = onMessage;
    if (setjmp(d.error.jump))
        return false;
    jpeg_create_decompress(&d.info);
    // Older releases take a non-const buffer; libjpeg only ever reads it.
    jpeg_mem_src(&d.info, const_cast<unsigned char *>(data), size);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (d.info.image_width == 0 || d.info.image_height == 0 ||
        d.info.image_width > unsigned(MaxJpegSide) || d.info.image_height > unsigned(MaxJpegSide))
        return false;
    switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        d.info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        d.info.out_color_space = JCS_RGB;
        break;
    default: // CMYK and YCCK need Adobe's inverted ink handling: not a picture of ours
        return false;
    }
    jpeg_calc_output_dimensions(&d.info);
    return true;
}

// Decodes every row into `bits`, which holds `height` rows of `bytesPerLine` bytes, each with
// room for `width` pixels of `components` bytes; false on any error or warning.
bool readPixels(JpegDecoder &d, unsigned char *bits, qsizetype bytesPerLine, int width, int height,
                int components)
{
    if (setjmp(d.error.jump))
        return false;
    jpeg_start_decompress(&d.info);
    if (d.info.output_width != unsigned(width) || d.info.output_height != unsigned(height) ||
        d.info.output_components != components)
        return false;
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = bits + qsizetype(d.info.output_scanline) * bytesPerLine;
        // A memory source never suspends, so anything but one row is an error.
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
            return false;
    }
    // Reads on to the end-of-image marker, so data cut short after the last row still fails.
    jpeg_finish_decompress(&d.info);
    return true;
}

} // namespace

QImage decodeJpeg(const QByteArray &data)
{
    using Size = std::make_unsigned_t<qsizetype>;
    if (data.isEmpty() || Size(data.size()) > std::numeric_limits<unsigned long>::max())
        return {};
    // Zeroed, so that jpeg_destroy_decompress is harmless even if creating the decoder failed.
    JpegDecoder d{};
    QImage image;
    if (readHeader(d, reinterpret_cast<const unsigned char *>(data.constData()),
                   static_cast<unsigned long>(data.size()))) {
        const bool grey = d.info.out_color_space == JCS_GRAYSCALE;
        image = QImage(int(d.info.output_width), int(d.info.output_height),
                       grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        if (!image.isNull() && !readPixels(d, image.bits(), image.bytesPerLine(), image.width(),
                                           image.height(), grey ? 1 : 3))
            image = QImage();
    }
    jpeg_destroy_decompress(&d.info);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}
