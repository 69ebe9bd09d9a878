#include "platform/EngineDefaultFont.h"

#include <QFont>

// The engine keeps its default font behind QBPDFSetDefaultFont, which its public headers do not
// export yet; until they do, the engine keeps its own default (Helvetica 12 pt, the same as the
// preference's default) and this call leaves it unchanged.
void setEngineDefaultFont(const QFont &)
{
}
