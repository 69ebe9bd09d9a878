#pragma once

#include "services/scripting/ScriptingError.h"

#include <QVariantMap>
#include <optional>

class RZPDFDocument;

// The settings that stamping a header or footer takes, as a script's "Properties" record asks
// for them: its keys and the "PageNumberingSettings" and "PageSetupMargins" records inside it,
// every value checked for its kind and range and the defaults filled in. "Font" is a record
// of "name" (Helvetica when no font has the name asked for) and "size"; "Color" a QColor made
// from three or four numbers from 0 to 1. Main thread (fonts need the GUI application).
class HeaderFooterScriptArguments
{
public:
    // None, with `error` set to the first fault, for an unknown key, a value of the wrong kind
    // or one out of range (pages beyond the document, a negative margin).
    static std::optional<QVariantMap> headerFooterSettingsFromScriptArguments(const RZPDFDocument &document,
                                                                              const QVariantMap &properties,
                                                                              bool header, ScriptingError *error);
};
