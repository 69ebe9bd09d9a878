#pragma once

#include <QString>

struct XmlElement;

// One kind of conversion the service offers, from a JobType element. A value; any thread.
struct CNVJobType
{
    quint32 JobTypeId = 0;
    QString SourceFormat;
    QString TargetFormat;
    QString Description;

    static CNVJobType CNVJobTypeFrom(const XmlElement &element);
    QString description() const;
};
