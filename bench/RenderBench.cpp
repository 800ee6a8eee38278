// Drawing a widget-sized view of moderate complexity: four segmented rings with centre texts in a
// medium widget, laid out with pango and drawn to PNG at 3x. The views are built from the view
// layer's primitives, the way the ring views are.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "platform/render/Renderer.h"

using namespace ui;

namespace {

// Builds the arc as a Shape whose path is stroked into an outline and then filled, so the line
// width and cap are part of the path, not a stroke style. The arc is centred in the rect the Shape
// is given.
View arc(double start, double end, double radius, double lineWidth, LineCap cap, const Color& color) {
  return Shape([=](CGRect r) {
           Path p;
           p.addArc({r.size.width / 2, r.size.height / 2}, radius, Angle{start}, Angle{end}, false);
           return p.strokedPath(StrokeStyle{lineWidth, cap});
         })
      .fill(color);
}

// Each entry of `shares` is a fraction of a full turn, and the segments are laid end to end.
// `overload` is drawn over them in red.
View ring(const Color& color, std::vector<double> shares, double overload, const std::string& title,
          const std::string& value, const std::string& sub) {
  return ZStack({
      GeometryReader([=](const GeometryProxy& g) -> View {
        const double side = std::min(g.size.width, g.size.height);
        // Taking one line width off the side keeps the stroke inside the square: for a side of
        // 100, lw ≈ 5.29 and radius ≈ 47.35, so the outer edge lands at 50.
        const double lw = side / 18.9, radius = (side - lw) / 2;
        const double quarter = std::numbers::pi / 2;
        std::vector<View> layers;
        layers.push_back(Shape([=](CGRect r) {
                           Path p;
                           // The faint background track sweeps from 90° to 480°, which covers the
                           // whole circle.
                           p.addArc({r.size.width / 2, r.size.height / 2}, radius, Angle::degrees(90), Angle::degrees(480), false);
                           return p;
                         }).stroke(color.opacity(0.2), StrokeStyle{lw}));
        double at = 0;
        for (size_t i = 0; i < shares.size(); ++i) {
          // Angles start at the top, a quarter turn back from 0. Every segment after the first
          // starts one degree later, which leaves a gap. For shares {0.2, 0.15}, the second
          // segment runs from 0.2 turn plus 1° to 0.35 turn.
          const double a0 = at * 2 * std::numbers::pi - quarter + (at > 0 ? std::numbers::pi / 180 : 0);
          at += shares[i];
          const double a1 = at * 2 * std::numbers::pi - quarter;
          // Only the last segment gets a round cap; the inner joins stay butt-ended.
          layers.push_back(arc(a0, a1, radius, lw, i + 1 == shares.size() ? LineCap::round : LineCap::butt, color));
        }
        // The overload arc always starts at the top and is drawn above the segments.
        if (overload > 0) layers.push_back(arc(-quarter, overload * 2 * std::numbers::pi - quarter, radius, lw, LineCap::round, Color::red));
        return ZStack(layers);
      }),
      GeometryReader([=](const GeometryProxy& g) -> View {
        const double h = g.size.height;
        // The title and sub rows are each one ninth of the height, and a 5-point spacer sits at
        // each end.
        return VStack(HorizontalAlignment::center, 0,
                      {Spacer(5), Text(title).font(Font::custom("SFUIDisplay-Regular", 11)).foregroundColor(Color(0.5, 0.5, 0.5)).frame(std::nullopt, h / 9),
                       Text(value).font(Font::custom("SFProDisplay-Bold", 16)).foregroundColor(Color(0.1, 0.1, 0.1)),
                       Text(sub).font(Font::custom("SFUIDisplay-Regular", 11)).foregroundColor(Color(0.5, 0.5, 0.5)).frame(std::nullopt, h / 9),
                       Spacer(5)})
            .frame(g.size.width, h);
      }),
  });
}

View fourRings() {
  // Four rings with 2 to 5 segments each; only the second ring has an overload.
  return HStack(VerticalAlignment::center, 5,
                {ring(Color(0.95, 0.55, 0.2), {0.2, 0.15, 0.3, 0.1}, 0, "Calories", "1,240", "560"),
                 ring(Color(0.3, 0.6, 0.9), {0.3, 0.4, 0.2}, 0.35, "Net carbs", "12g", "18g"),
                 ring(Color(0.6, 0.4, 0.8), {0.25, 0.25}, 0, "Protein", "48g", "62g"),
                 ring(Color(0.9, 0.75, 0.2), {0.1, 0.2, 0.3, 0.15, 0.1}, 0, "Fat", "31g", "95g")})
      .padding(15)
      .containerBackground(View(Color(0.97, 0.98, 0.99)));
}

// Measures layout alone, for a medium widget.
void BM_LayoutFourRings(benchmark::State& state) {
  View view = fourRings();
  EnvironmentValues env;
  for (auto _ : state) benchmark::DoNotOptimize(render::layoutWidget(view, WidgetFamily::systemMedium, env));
}
BENCHMARK(BM_LayoutFourRings)->Unit(benchmark::kMillisecond);

void BM_DrawFourRingsPNG3x(benchmark::State& state) {
  View view = fourRings();
  EnvironmentValues env;
  // Each iteration lays out and then encodes at 3x. An empty PNG marks the run as failed.
  for (auto _ : state) {
    auto list = render::layoutWidget(view, WidgetFamily::systemMedium, env);
    auto png = render::encodePNG(list, 3);
    if (png.empty()) state.SkipWithError("no PNG");
    benchmark::DoNotOptimize(png);
  }
}
BENCHMARK(BM_DrawFourRingsPNG3x)->Unit(benchmark::kMillisecond);

// Layout is done once outside the loop, so only rasterizing at 3x is timed.
void BM_RasterFourRings3x(benchmark::State& state) {
  View view = fourRings();
  EnvironmentValues env;
  auto list = render::layoutWidget(view, WidgetFamily::systemMedium, env);
  for (auto _ : state) benchmark::DoNotOptimize(render::rasterize(list, 3));
}
BENCHMARK(BM_RasterFourRings3x)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
