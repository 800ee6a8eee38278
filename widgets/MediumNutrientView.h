// Centre of a medium ring: a caption, a bold value and a second caption, centred vertically
// with the value in the middle. Fills the ring's whole space; a plain value.
#pragma once

#include "platform/ui/View.h"

#include <string>

struct MediumNutrientView {
    std::string titleText;
    std::string valueText;
    std::string subValueText;

    ui::View body() const;
    operator ui::View() const { return body(); }
};
