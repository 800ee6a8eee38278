#include "platform/render/FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"

namespace render {

FontConfiguration& FontConfiguration::shared() {
  // Built once and kept for the life of the process, like the fonts it describes.
  static FontConfiguration* instance = [] {
    auto path = foundation::NSBundle::mainBundle()->pathForResource("fonts", "conf", "fonts");
    if (!path) foundation::NSLog("Font configuration fonts/fonts.conf is missing from the bundle; using the system's fonts");
    return new FontConfiguration(path ? path->string() : std::string());
  }();
  return *instance;
}

FontConfiguration::FontConfiguration(const std::string& confFile) {
  if (!confFile.empty()) {
    Owned<FcConfig> config(FcConfigCreate());
    if (FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8*>(confFile.c_str()), FcTrue) &&
        FcConfigBuildFonts(config.get())) {
      config_ = std::move(config);
    } else {
      foundation::NSLog("Font configuration %@ could not be loaded; using the system's fonts", confFile);
    }
  }
  fontMap_.reset(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
  if (config_ && PANGO_IS_FC_FONT_MAP(fontMap_.get()))
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_.get()), config_.get());
}

Owned<PangoContext> FontConfiguration::createContext() const {
  Owned<PangoContext> context(pango_font_map_create_context(fontMap_.get()));
  const Owned<cairo_font_options_t> options(cairo_font_options_create());
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_subpixel_order(options.get(), CAIRO_SUBPIXEL_ORDER_DEFAULT);
  pango_cairo_context_set_font_options(context.get(), options.get());
  pango_cairo_context_set_resolution(context.get(), 72);  // one point is one user unit
  pango_context_set_round_glyph_positions(context.get(), FALSE);
  return context;
}

std::optional<std::string> FontConfiguration::fileForFontName(const std::string& name) const {
  const Owned<PangoContext> context = createContext();
  const Owned<PangoFontDescription> desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), name.c_str());
  pango_font_description_set_absolute_size(desc.get(), 16 * PANGO_SCALE);
  const Owned<PangoFont> font(pango_font_map_load_font(fontMap_.get(), context.get(), desc.get()));
  std::optional<std::string> file;
  if (font && PANGO_IS_FC_FONT(font.get())) {
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font.get()));
    FcChar8* value = nullptr;
    if (pattern && FcPatternGetString(pattern, FC_FILE, 0, &value) == FcResultMatch) {
      file = reinterpret_cast<const char*>(value);
    }
  }
  return file;
}

}  // namespace render

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps the parts of its patterns as offsets from the pattern rather than as pointers,
// so the leak checker cannot see that pango's process-long font caches still reach them. Every
// program that draws text links this file, so the suppression travels with the fonts.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
