/*
 * Classifies a variant by its stored type id alone, with no conversion tried; an invalid variant
 * falls to the default and is refused.
 */
#include "platform/VariantNumbers.h"

bool VariantNumbers::isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}
