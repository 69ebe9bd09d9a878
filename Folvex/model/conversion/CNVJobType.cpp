/*
 * Reads a conversion kind out of its XML element and formats it for logs.
 */
#include "model/conversion/CNVJobType.h"

#include "model/conversion/CNVJobInfo.h"
#include "platform/XmlElementTree.h"

using namespace Qt::StringLiterals;

CNVJobType CNVJobType::CNVJobTypeFrom(const XmlElement &element)
{
    // A missing child gives an empty string, which leadingNumber then turns into 0 for JobTypeId.
    const auto text = [&element](const QString &name) {
        const XmlElement *child = element.firstChild(name);
        return child ? child->text : QString();
    };
    return {CNVJobInfo::leadingNumber(text(u"JobTypeId"_s)), text(u"SourceFormat"_s), text(u"TargetFormat"_s),
            text(u"Description"_s)};
}

QString CNVJobType::description() const
{
    // One arg call fills all places together, so a "%1" inside Description stays literal.
    return u"CNVJobType: %1 (%2) -> (%3) [%4]"_s.arg(QString::number(JobTypeId), SourceFormat, TargetFormat, Description);
}
