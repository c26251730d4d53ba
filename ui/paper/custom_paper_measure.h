// Sizes of custom papers in dots of 1/600 inch, millimetres and inches, with
// the single-precision rounding the stored records were made with.
#pragma once

#include "platform/gdi/devmode.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

enum class MeasureUnit : int { Dots = 0, Millimetres = 1, Inches = 2 };

struct Measure {
  int Resolution = 600;
  MeasureUnit Unit = MeasureUnit::Dots;
  double Value = 0;
  int Digits = 1;

  // With digits 1, x itself; otherwise x cut to digits + 1 decimals in
  // single precision.
  static double Adjust(double x, int digits);
  double AsDots() const;
  double AsMillimetres() const;
  double AsInches() const;
  // Equal within half a unit of the next decimal after this measure's digits.
  bool SameSize(const Measure& other) const;
};

// Puts the paper's code and its size in tenths of a millimetre into the
// public fields.
void SetDevmodeCustomSize(const CustomPaperRecord& paper, DEVMODEW& devmode);

}  // namespace korla::ui
