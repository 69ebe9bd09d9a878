/*
 * Turns a stream's raw bytes into decoded ones by feeding each step's output to the next, and
 * stops with no result at the first step that gives nothing. One table maps full and abbreviated
 * filter names to an enum, and the dispatch, the list of names and the up-front check draw on it,
 * so a new filter needs both a table row and a case in the switch. The only state kept between
 * calls is that constant table and a name list built once.
 */
#include "codecs/FilterChain.h"

#include "support/Log.h"
#include "codecs/QBPDFASCII85.h"
#include "codecs/DCTDecode.h"
#include "codecs/Predictor.h"
#include "codecs/ASCIIHexDecode.h"
#include "codecs/LZWDecode.h"
#include "codecs/RunLengthDecode.h"

#include <optional>

namespace {
enum class Filter { Flate, LZW, ASCII85, ASCIIHex, RunLength, DCT, Crypt, Unsupported };

struct NamedFilter
{
    QByteArrayView name;
    QByteArrayView abbreviation; // the inline-image form
    Filter filter;
};

// Crypt has no row: filterNamed() answers it apart, so canDecode() accepts it while
// supportedFilters() does not list it.
constexpr NamedFilter kDecodedFilters[] = {
    {"FlateDecode", "Fl", Filter::Flate},        {"LZWDecode", "LZW", Filter::LZW},
    {"ASCII85Decode", "A85", Filter::ASCII85},   {"ASCIIHexDecode", "AHx", Filter::ASCIIHex},
    {"RunLengthDecode", "RL", Filter::RunLength}, {"DCTDecode", "DCT", Filter::DCT},
};

Filter filterNamed(const QByteArray &name)
{
    if (name == "Crypt")
        return Filter::Crypt;
    for (const NamedFilter &known : kDecodedFilters) {
        if (name == known.name || name == known.abbreviation)
            return known.filter;
    }
    return Filter::Unsupported;
}

std::optional<QByteArray> apply(const qbpdf::FilterStep &step, QByteArrayView input, qbpdf::InflationLimit limit)
{
    // Every case but Unsupported returns, so the log line below the switch is reached for that one
    // alone. The predictor ran before compression, so it is undone in place after expansion.
    switch (filterNamed(step.name)) {
    case Filter::Flate: {
        std::optional<QByteArray> inflated = qbpdf::flateDecode(input, limit);
        if (inflated)
            qbpdf::Predictor::undo(*inflated, step.parameters);
        return inflated;
    }
    case Filter::LZW: {
        std::optional<QByteArray> expanded = qbpdf::lzwDecode(input, step.parameters.earlyChange != 0, limit);
        if (expanded)
            qbpdf::Predictor::undo(*expanded, step.parameters);
        return expanded;
    }
    case Filter::ASCII85:
        return QBPDFStreamDecode85(input);
    case Filter::ASCIIHex:
        return qbpdf::asciiHexDecode(input);
    case Filter::RunLength:
        return qbpdf::runLengthDecode(input, limit);
    case Filter::DCT:
        return qbpdf::dctDecode(input);
    case Filter::Crypt:
        // The stream's decryption, which runs before the chain, applied its crypt filter.
        return input.toByteArray();
    case Filter::Unsupported:
        break;
    }
    qbpdf::logLine(QStringLiteral("Unsupported filter: %1").arg(QString::fromLatin1(step.name)));
    return std::nullopt;
}
}

const QByteArrayList &qbpdf::FilterChain::supportedFilters()
{
    // Built on first use, under the language's guarantee for local statics, so concurrent first
    // calls are fine and the returned reference stays valid.
    static const QByteArrayList kSupportedFilters = [] {
        QByteArrayList names;
        for (const NamedFilter &known : kDecodedFilters)
            names << known.name.toByteArray() << known.abbreviation.toByteArray();
        return names;
    }();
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

std::optional<QByteArray> qbpdf::FilterChain::decode(QByteArrayView raw, std::span<const qbpdf::FilterStep> steps, qbpdf::InflationLimit limit)
{
    if (steps.empty())
        return raw.toByteArray();
    QByteArray current;
    QByteArrayView input = raw;
    for (const qbpdf::FilterStep &step : steps) {
        // The limit bounds the chain's result; what an earlier filter passes on (JPEG data,
        // say) has only the general bound.
        const bool isLast = &step == &steps.back();
        // For ASCII85 followed by Flate with a limit of 1000 bytes, ASCII85 runs under the default
        // limit and Flate under the 1000.
        std::optional<QByteArray> output = apply(step, input, isLast ? limit : qbpdf::InflationLimit{});
        if (!output)
            return std::nullopt;
        // Until here `input` may view the buffer `current` holds, which this move can release. The
        // output therefore needs its own variable, and the view must be set again before the next
        // step.
        current = std::move(*output);
        input = current;
    }
    return current;
}
