#pragma once

#include <QtGlobal>

// The engine's colour-space code: the PDF colour-space families numbered in the order below.
// 0 DeviceGray, 1 DeviceRGB and 2 DeviceCMYK are the device colour operators' spaces.
using QBPDFColorSpace = quint8;

// The codes by family.
namespace QBPDFColorSpaces {
enum : QBPDFColorSpace {
    DeviceGray = 0,
    DeviceRGB = 1,
    DeviceCMYK = 2,
    CalGray = 3,
    CalRGB = 4,
    Lab = 5,
    ICCBased = 6,
    Pattern = 7,
    Indexed = 8,
    Separation = 9,
    DeviceN = 10,
    Other = 11,
};
}
