#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace qbpdf {

// Where a logged line was met, as far as the reading path knows it.
struct LogLocation
{
    std::optional<quint32> objectNumber = std::nullopt;
    // Byte offset in the document's file bytes.
    std::optional<quint64> offset = std::nullopt;

    bool operator==(const LogLocation &) const = default;
};

// One log line recorded for a document.
struct Diagnostic
{
    QString text;
    LogLocation location;

    bool operator==(const Diagnostic &) const = default;
};

}
