// The four custom fonts the widgets are drawn with, by the names the views ask for.
#pragma once

#include "platform/ui/Font.h"

namespace WidgetFonts {

inline ui::Font regular(double size) { return ui::Font::custom("SFUIDisplay-Regular", size); }
inline ui::Font semibold(double size) { return ui::Font::custom("SFUIDisplay-Semibold", size); }
inline ui::Font heavy(double size) { return ui::Font::custom("SFUIDisplay-Heavy", size); }
inline ui::Font bold(double size) { return ui::Font::custom("SFProDisplay-Bold", size); }

}  // namespace WidgetFonts
