#pragma once

// Marks what the engine's shared library exports; everything else is built hidden.
#define QBPDFKIT_EXPORT __attribute__((visibility("default")))
