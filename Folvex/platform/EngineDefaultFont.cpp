#include "platform/EngineDefaultFont.h"

#include <QBPDFKit/platform/QBPDFPlatformFont.h>

#include <QFont>

void setEngineDefaultFont(const QFont &font)
{
    const QBPDFPlatformFont::Traits traits{font.bold(), font.italic()};
    // A family the machine does not have clears the engine's choice, so it falls back to its own.
    QBPDFSetDefaultFont(QBPDFPlatformFont::fontWithFamily(font.family(), traits, font.pointSizeF()));
}
