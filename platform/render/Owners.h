// Owners of the drawing libraries' objects: `Owned<cairo_t>` and the like free or unreference
// their object when they go, whichever way the code that made it leaves. The overloads of `Free`
// name every type this layer owns; an object of another type does not compile into an owner.
#pragma once

#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;
typedef struct _cairo_font_options cairo_font_options_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutIter PangoLayoutIter;
typedef struct _PangoFont PangoFont;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoAttrList PangoAttrList;
typedef struct _GError GError;
typedef struct _FcConfig FcConfig;

namespace render {

struct Free {
  void operator()(cairo_t* cr) const;
  void operator()(cairo_surface_t* surface) const;
  void operator()(cairo_pattern_t* pattern) const;
  void operator()(cairo_font_options_t* options) const;
  void operator()(PangoContext* context) const;
  void operator()(PangoLayout* layout) const;
  void operator()(PangoLayoutIter* iter) const;
  void operator()(PangoFont* font) const;
  void operator()(PangoFontMap* map) const;
  void operator()(PangoFontDescription* description) const;
  void operator()(PangoAttrList* list) const;
  void operator()(GError* error) const;
  void operator()(FcConfig* config) const;
};

template <class T>
using Owned = std::unique_ptr<T, Free>;

}  // namespace render
