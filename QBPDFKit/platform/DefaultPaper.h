#pragma once

#include <QSizeF>

namespace qbpdf {

// The system's default paper in points, portrait: the paper named by $PAPERSIZE, else by the
// first word of /etc/papersize (the libpaper convention), else US Letter where the locale
// measures in US units and A4 elsewhere. Unknown names fall through to the next source.
// Thread-safe.
QSizeF defaultPaperSize();

} // namespace qbpdf
