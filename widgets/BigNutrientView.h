// Centre of a big ring: a title, then the amount eaten and the amount left each with its
// description, and, when a description is given, the share of the goal ("25% of goal"). The
// block starts a fifth of the height below the ring's top and grows downwards; font sizes follow
// the ring's height. A plain value.
#pragma once

#include "platform/ui/View.h"

#include <string>
#include <vector>

struct BigNutrientView {
    std::string title;
    std::string consumedValueText;
    std::string leftValueText;
    long long percents = 0;
    std::string eatenDescriptionText;
    std::string leftDescriptionText;
    std::string percentDesciptionText;

    ui::View body() const;
    operator ui::View() const { return body(); }
};

namespace CentreLayout {

// The chord of a ring's inner circle, in a reader of size w x h, at the edge of the band from
// `top` to `bottom` (from the reader's top) that lies farther from the centre: the widest a box
// spanning that band may be inside the circle.
ui::CGFloat chordWidth(ui::CGFloat w, ui::CGFloat h, ui::CGFloat top, ui::CGFloat bottom);

// The widest a big centre's title may be in a reader of size w x h: the inner circle's chord
// at the top of its capitals.
ui::CGFloat titleWidth(ui::CGFloat w, ui::CGFloat h);

// The title and lines of a big centre, laid out from the top of a reader of size w x h; a title
// wider than titleWidth is drawn smaller.
ui::View bigBlock(ui::CGFloat w, ui::CGFloat h, const std::string& title, std::vector<ui::View> lines);

// A value in bold followed by its localizable description (" %@"), centred.
ui::View valueLine(const std::string& value, const std::string& description, double fontSize);

}  // namespace CentreLayout
