#pragma once

#include "assessment/referencelines.h"

#include <QString>

// A measurement's place in the reference population: the z-score from the
// day's Box-Cox parameters (L, M, S) and the percentile it stands for.
namespace Growth {

// z = ((y/M)^L − 1) / (L·S), or ln(y/M) / S when L is 0. Beyond ±3 the
// restricted form measures the distance in units of the outermost SD step
// (3 + (y − SD3) / (SD3 − SD2), and likewise below), as the WHO standards do
// for weight and BMI, whose distributions are skewed there. NaN when y or the
// parameters cannot give a z-score (a value ≤ 0, M or S ≤ 0).
double zScore(double y, const Lms &lms, bool restricted);

// The value of the z-th line: M·(1 + L·S·z)^(1/L), or M·e^(S·z) when L is 0.
double lmsValue(const Lms &lms, double z);

// 100·Φ(z).
double percentile(double z);

// Two decimals with the sign always written ("+1.70", "−0.58", a true minus
// sign), "0.00" when it rounds to zero; empty for NaN.
QString zText(double z);
// One decimal; "<0.1" and ">99.9" where it would round to 0.0 or 100.0;
// empty for NaN.
QString percentileText(double z);

// Plain decimal texts for files: "-0.58", "22.03" (two decimals, so that
// 99.95 and 0.05 stay apart from the ends); empty for NaN.
QString zPlain(double z);
QString percentilePlain(double z);

} // namespace Growth
