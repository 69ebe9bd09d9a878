#include "ImprintCommandSupport.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

namespace ImprintArgs {

namespace {

double number(const QString &text, const QString &name)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw DocUsageError{QStringLiteral("%1 needs numbers").arg(name)};
    return value;
}

} // namespace

std::optional<QPointF> takePair(QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0)
        return std::nullopt;
    if (at + 2 >= arguments.size())
        throw DocUsageError{QStringLiteral("%1 needs two numbers").arg(name)};
    const QPointF pair(number(arguments.at(at + 1), name), number(arguments.at(at + 2), name));
    arguments.remove(at, 3);
    return pair;
}

std::optional<double> takeNumber(QStringList &arguments, const QString &name)
{
    const QString text = DocArgs::takeOption(arguments, name);
    if (text.isEmpty())
        return std::nullopt;
    return number(text, name);
}

std::shared_ptr<RZPDFPage> page(const RZPDFDocument &document, qsizetype number)
{
    const auto pages = document.pages();
    if (number < 1 || number > pages.size())
        throw DocFailure{QStringLiteral("The document has no page %1.").arg(number)};
    return pages.at(number - 1);
}

std::shared_ptr<RZPDFImprint> imprint(RZPDFPage &page, qsizetype index)
{
    const auto list = page.imprints();
    if (index < 1 || index > list->size())
        throw DocFailure{QStringLiteral("The page has no object %1.").arg(index)};
    return list->at(index - 1);
}

} // namespace ImprintArgs
