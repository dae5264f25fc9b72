#pragma once

#include "widgets/edit.h"

#include <cstdint>

// A mine-level control: an edit box with a pair of up and down arrow buttons at its right edge.
// minValue() == maxValue() means the control has no limits.
class TSpinEdit : public TEdit
{
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    std::int32_t minValue() const;
    void setMinValue(std::int32_t value);
    std::int32_t maxValue() const;
    void setMaxValue(std::int32_t value);

    // The text read as an integer text, or the minimum when it is not one; never clamps and
    // never changes the text.
    std::int32_t value() const;
    // Clamped into minimum ... maximum when they differ; the text becomes the value in decimal.
    void setValue(std::int32_t value);
};
