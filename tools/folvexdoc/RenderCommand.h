#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <variant>

class QBPDFDocument;

// folvexdoc's `render FILE --page N [--dpi D] -o OUT.png`: the page's content as drawn on
// screen (upright, its crop box, no annotations), through the render layer.
namespace RenderCommand {

inline constexpr char usage[] = "render FILE --page N [--dpi D] -o OUT.png";

struct Options
{
    quint64 pageIndex = 0; // from --page N, counted from 1
    double dotsPerInch = 72;
    QString output;
};

// Takes "--page N", "--dpi D" and "-o OUT" out of the arguments; the usage error's text when one
// is missing or not a number in range.
std::variant<Options, QString> takeOptions(QStringList &arguments);
// Draws the page of the opened document, writes it as PNG and prints "size W H". Exit status 0,
// or 1 with one line on standard error when the page does not exist or cannot be drawn or written.
int run(const std::shared_ptr<QBPDFDocument> &document, const Options &options);

} // namespace RenderCommand
