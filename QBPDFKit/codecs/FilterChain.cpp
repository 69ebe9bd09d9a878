#include "codecs/FilterChain.h"

#include "support/Log.h"
#include "codecs/QBPDFASCII85.h"
#include "codecs/DCTDecode.h"
#include "codecs/Predictor.h"

#include <optional>

namespace {
enum class Filter { Flate, ASCII85, DCT, Unsupported };

Filter filterNamed(const QByteArray &name)
{
    if (name == "FlateDecode" || name == "Fl")
        return Filter::Flate;
    if (name == "ASCII85Decode" || name == "A85")
        return Filter::ASCII85;
    if (name == "DCTDecode" || name == "DCT")
        return Filter::DCT;
    return Filter::Unsupported;
}

std::optional<QByteArray> apply(const qbpdf::FilterStep &step, QByteArrayView input, qbpdf::InflationLimit limit)
{
    switch (filterNamed(step.name)) {
    case Filter::Flate: {
        std::optional<QByteArray> inflated = qbpdf::flateDecode(input, limit);
        if (inflated)
            qbpdf::Predictor::undo(*inflated, step.parameters);
        return inflated;
    }
    case Filter::ASCII85:
        return QBPDFStreamDecode85(input);
    case Filter::DCT:
        return qbpdf::dctDecode(input);
    case Filter::Unsupported:
        break;
    }
    qbpdf::logLine(QStringLiteral("Unsupported filter: %1").arg(QString::fromLatin1(step.name)));
    return std::nullopt;
}
}

const QByteArrayList &qbpdf::FilterChain::supportedFilters()
{
    static const QByteArrayList kSupportedFilters{"FlateDecode", "Fl", "ASCII85Decode", "A85", "DCTDecode", "DCT"};
    return kSupportedFilters;
}

bool qbpdf::FilterChain::canDecode(std::span<const qbpdf::FilterStep> steps)
{
    for (const qbpdf::FilterStep &step : steps) {
        if (filterNamed(step.name) == Filter::Unsupported)
            return false;
    }
    return true;
}

QByteArray qbpdf::FilterChain::decode(QByteArrayView raw, std::span<const qbpdf::FilterStep> steps, qbpdf::InflationLimit limit)
{
    if (steps.empty())
        return raw.toByteArray();
    QByteArray current;
    QByteArrayView input = raw;
    for (const qbpdf::FilterStep &step : steps) {
        // The limit bounds the chain's result; what an earlier filter passes on (JPEG data,
        // say) has only the general bound.
        const bool isLast = &step == &steps.back();
        std::optional<QByteArray> output = apply(step, input, isLast ? limit : qbpdf::InflationLimit{});
        if (!output)
            return {};
        current = std::move(*output);
        input = current;
    }
    return current;
}
