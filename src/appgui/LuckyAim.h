#pragma once

#include <vector>

// Snapping of dragged values to short decimal numbers: the tools and the sliders pass a
// window around the raw value and take the simplest number inside it. Needs only util, so
// this part of appgui is a library of its own below gui.
namespace appgui
{

using DigitList = std::vector<int>;

// The number with the fewest significant decimal digits between a and b (either order, ends
// included); 0 when the range spans it, an infinite end when the other is beyond every digit,
// NaN when either end is NaN.
double SimplestNumberInRange(double a, double b);
// 5 when [min, max] holds it, else the middle, rounded toward zero.
int SimplestIntInRange(int min, int max);
// Five digits of |x|: its integer part, then the first four decimals.
DigitList NumberToDigits(double x);
// Digit i counts 10^-i.
double DigitsToNumber(const DigitList& digits);
// Start-up calls it once the start scene is loaded; nothing needs it to do more than a
// detail line yet.
void OnStartSceneLoaded();

} // namespace appgui
