#include "codecs/DCTDecode.h"

#include "support/Log.h"

// jpeglib.h needs the standard types declared first.
#include <cstddef>
#include <cstdio>

#include <csetjmp>
#include <jpeglib.h>

namespace {
// One gigabyte of samples is far beyond any page image; larger sizes come from damaged headers.
constexpr unsigned long long kMaxSampleBytes = 1ULL << 30;

struct ErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's default reaction to an error ends the process; jump back to the decoder instead.
[[noreturn]] void leaveOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Warnings (for instance a premature end of data, filled in grey by libjpeg) are not errors.
void ignoreMessage(j_common_ptr) {}

// Only plain C data lives between setjmp and longjmp, so the jump skips no destructor.
bool decodeInto(const unsigned char *bytes, unsigned long size, QByteArray *output)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveOnError;
    errors.manager.output_message = ignoreMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, size);
    jpeg_read_header(&info, TRUE);
    jpeg_calc_output_dimensions(&info);
    const unsigned long long rowBytes = (unsigned long long)info.output_width * info.output_components;
    if (rowBytes == 0 || rowBytes * info.output_height > kMaxSampleBytes) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    output->resize(qsizetype(rowBytes * info.output_height));
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(output->data() + rowBytes * info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
}

std::optional<QByteArray> qbpdf::dctDecode(QByteArrayView input)
{
    QByteArray output;
    bool decoded = false;
    try {
        decoded = !input.isEmpty()
                  && decodeInto(reinterpret_cast<const unsigned char *>(input.data()), (unsigned long)input.size(), &output);
    } catch (const std::bad_alloc &) {
        decoded = false;
    }
    if (decoded)
        return output;
    qbpdf::logLine(QStringLiteral("DCTDecode: decoding error."));
    return std::nullopt;
}
