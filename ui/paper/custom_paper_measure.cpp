/*
 * Converts a length between dots, millimetres and inches at a given resolution, then cuts the
 * result to a set number of decimals through Adjust. SameSize converts the other measure into this
 * one's unit and compares within half of one unit in the last digit that Adjust keeps.
 * SetDevmodeCustomSize uses these conversions to turn a paper record's exact dot sizes at 600 dots
 * per inch into the tenths of a millimetre that DEVMODE holds.
 */
#include "ui/paper/custom_paper_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace korla::ui {
namespace {

constexpr double kMillimetresPerInch = 25.4;

// 0.1 raised to `count` by repeated single-precision multiplication.
float TenthPower(int count) {
  float factor = 1.0f;
  for (int i = 0; i < count; ++i) factor *= 0.1f;
  return factor;
}

// Sizes come from the settings file too: a value no integer holds (or not a
// number) is taken as the nearest that one does.
template <class Integer>
Integer TruncatedInto(double value) {
  if (std::isnan(value)) return 0;
  const double low = std::numeric_limits<Integer>::min(), high = std::numeric_limits<Integer>::max();
  return static_cast<Integer>(std::trunc(std::clamp(value, low, high)));
}

}  // namespace

// One digit returns x unchanged. Otherwise x is cut, not rounded, to digits+1 decimals after a
// small nudge. Example: x = 2.54 and digits 2 give 2540.01, truncated to 2540, then times 0.001 in
// float precision.
double Measure::Adjust(double x, int digits) {
  if (digits == 1) return x;
  const auto cut = TruncatedInto<std::int32_t>((x + 0.00001) * std::pow(10.0, digits + 1));
  return static_cast<float>(static_cast<float>(cut) * TenthPower(digits + 1));
}

double Measure::AsDots() const {
  double dots = Value;
  if (Unit == MeasureUnit::Millimetres) dots = Value * Resolution / kMillimetresPerInch;
  if (Unit == MeasureUnit::Inches) dots = Value * Resolution;
  return Adjust(dots, Digits);
}

double Measure::AsMillimetres() const {
  double millimetres = Value;
  if (Unit == MeasureUnit::Dots) millimetres = Value * kMillimetresPerInch / Resolution;
  if (Unit == MeasureUnit::Inches) millimetres = Value * kMillimetresPerInch;
  return Adjust(millimetres, Digits);
}

double Measure::AsInches() const {
  double inches = Value;
  if (Unit == MeasureUnit::Dots) inches = Value / Resolution;
  // Multiplying by 10 and dividing by 254 is the same as dividing by 25.4.
  if (Unit == MeasureUnit::Millimetres) inches = Value * 10 / 254;
  return Adjust(inches, Digits);
}

bool Measure::SameSize(const Measure& other) const {
  double converted = other.AsDots();
  if (Unit == MeasureUnit::Millimetres) converted = other.AsMillimetres();
  if (Unit == MeasureUnit::Inches) converted = other.AsInches();
  // Example: Digits 2 gives a tolerance of 0.0005.
  const double tolerance = 0.5 * std::pow(0.1, Digits + 1);
  const double difference = Value - converted;
  return difference >= -tolerance && difference <= tolerance;
}

void SetDevmodeCustomSize(const CustomPaperRecord& paper, DEVMODEW& devmode) {
  const Measure width{600, MeasureUnit::Dots, paper.ExactWidth, 2};
  const Measure length{600, MeasureUnit::Dots, paper.ExactLength, 1};
  devmode.dmPaperSize = static_cast<SHORT>(paper.Code & 0xFFFF);
  // Adding 0.5 rounds to the nearest tenth of a millimetre. Example: 4961 dots gives 210.01 mm
  // after Adjust, and 2100.1 + 0.5 truncates to 2100. The length uses one digit, so it is not cut.
  devmode.dmPaperWidth = TruncatedInto<SHORT>(width.AsMillimetres() * 10 + 0.5);
  devmode.dmPaperLength = TruncatedInto<SHORT>(length.AsMillimetres() * 10 + 0.5);
}

}  // namespace korla::ui
