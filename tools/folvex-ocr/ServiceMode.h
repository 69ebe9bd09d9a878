#pragma once

// The OCR service: one request per run in RZPDFTavrelWrapper's framing (a JSON header naming the
// request, then the image as TIFF), answered with one JSON frame: the layout zones, or the
// rotation and skew, of the image. Returns the exit status.
namespace ServiceMode {
int run();
}
