// Throughput of the engine: a key through HandleKey with a trivial fit, and
// FormatValue across magnitudes. A key should cost well under a microsecond and a
// format under 2 us at its worst.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/CalcEngine.h"

namespace {

Text FitsAlways(const Text& text) { return text; }
void Silent() {}

// A few thousand keys of everyday use: entries with points and exponents,
// chains, repeated equals, percent, roots, memory and the odd correction.
std::string RealisticKeys() {
  const char* rounds[] = {
      "12.5+7.25=", "3*4+5=", "==",   "200+5%",        "9q",       "4i",      "1234.56-78.9=",
      "5m",         "2+r=",   "7p",   "1.5e3/2.5e-2=", "123b4*2=", "s",       "0.001*1000=",
      "99.9s+0.1=", "c",      "6/7=", "2+3++",         "l",        "8.e12*3="};
  std::string keys;
  while (keys.size() < 4000)
    for (const char* r : rounds) keys += r;
  return keys;
}

void BM_HandleKey(benchmark::State& state) {
  const std::string keys = RealisticKeys();
  CalcEngine engine(FitsAlways, Silent);
  engine.decimalSeparator = u'.';
  for (auto _ : state) {
    for (char k : keys) {
      if (engine.IsInError() && k != 'c') k = 'c';
      benchmark::DoNotOptimize(engine.HandleKey(k));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(BM_HandleKey);

void BM_FormatValue(benchmark::State& state) {
  std::vector<double> values;
  for (int e = -320; e <= 307; e += 7) {
    values.push_back(1.2345678901234 * std::pow(10.0, e));
    values.push_back(-7.654321 * std::pow(10.0, e));
  }
  for (double v : {0.0, 1.0, -1.0, 12.5, 1.0 / 3.0, -2.0 / 3.0, 123456789.5, 999999999.99})
    values.push_back(v);
  CalcEngine engine;
  for (auto _ : state)
    for (double v : values) benchmark::DoNotOptimize(engine.FormatValue(v));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_FormatValue);

// The worst cases: every fixed-point step taken before the exponent form, and the
// largest magnitude that formats at all.
void BM_FormatValueWorst(benchmark::State& state) {
  CalcEngine engine;
  const double worst = state.range(0) == 0 ? -9999999999.9 : -1.7976931348623158e307;
  for (auto _ : state) benchmark::DoNotOptimize(engine.FormatValue(worst));
}
BENCHMARK(BM_FormatValueWorst)->Arg(0)->Arg(1);

void BM_PrepareDisplayText(benchmark::State& state) {
  CalcEngine engine;
  engine.decimalSeparator = u',';
  engine.displayText = u"-1.23456789e+009";
  for (auto _ : state) benchmark::DoNotOptimize(engine.PrepareDisplayText());
}
BENCHMARK(BM_PrepareDisplayText);

}  // namespace

BENCHMARK_MAIN();
