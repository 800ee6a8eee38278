/*
 * Each Free overload hands its object to the matching library release call, and Owned<T> invokes
 * it when the owner goes. Cairo objects are destroyed. Pango's GObject types are unreferenced, and
 * attribute lists are unreferenced too. Iterators, font descriptions, errors and fontconfig
 * configurations are freed by their own calls.
 */
#include "platform/render/Owners.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

namespace render {

void Free::operator()(cairo_t* cr) const { cairo_destroy(cr); }
void Free::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
void Free::operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
void Free::operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
// g_object_unref drops only this owner's reference, and the object is finalized when its last
// reference goes.
void Free::operator()(PangoContext* context) const { g_object_unref(context); }
void Free::operator()(PangoLayout* layout) const { g_object_unref(layout); }
void Free::operator()(PangoLayoutIter* iter) const { pango_layout_iter_free(iter); }
void Free::operator()(PangoFont* font) const { g_object_unref(font); }
void Free::operator()(PangoFontMap* map) const { g_object_unref(map); }
void Free::operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
void Free::operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
void Free::operator()(GError* error) const { g_error_free(error); }
void Free::operator()(FcConfig* config) const { FcConfigDestroy(config); }

}  // namespace render
