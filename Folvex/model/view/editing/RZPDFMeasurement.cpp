#include "model/view/editing/RZPDFMeasurement.h"

#include "model/imprints/RZGraphicsUtil.h"

double RZPDFMeasurement::distance() const
{
    return RZGraphicsUtil::distance(m_start, m_end);
}
