// Centre of a small ring: a bold value in the middle and a small caption near the bottom edge.
// Fills the ring's whole space; a plain value.
#pragma once

#include "platform/ui/View.h"

#include <string>

struct SmallNutrientView {
    std::string titleText;
    std::string subtitleText;

    ui::View body() const;
    operator ui::View() const { return body(); }
};
