#include "platform/EngineDefaultFont.h"

#include <QBPDFKit/platform/PlatformFont.h>

#include <QFont>

void setEngineDefaultFont(const QFont &font)
{
    const qbpdf::PlatformFont::Traits traits{font.bold(), font.italic()};
    // A family the machine does not have clears the engine's choice, so it falls back to its own.
    QBPDFSetDefaultFont(qbpdf::PlatformFont::fontWithFamily(font.family(), traits, font.pointSizeF()));
}
