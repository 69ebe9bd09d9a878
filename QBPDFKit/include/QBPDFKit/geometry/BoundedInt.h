#pragma once

#include <QtGlobal>

#include <algorithm>

// An integer kept within [minValue, maxValue] on every write (the magnifier's zoom step).
class BoundedInt
{
public:
    BoundedInt(qint64 initial, qint64 minimum, qint64 maximum) : m_maxValue(maximum), m_minValue(minimum)
    {
        setWrappedValue(initial);
    }

    qint64 wrappedValue() const { return m_value; }
    void setWrappedValue(qint64 value) { m_value = std::min(m_maxValue, std::max(m_minValue, value)); }
    qint64 minValue() const { return m_minValue; }
    qint64 maxValue() const { return m_maxValue; }

private:
    qint64 m_value = 0;
    qint64 m_maxValue;
    qint64 m_minValue;
};
