// Classes of the speed histogram, shared by the speed graph and the export tool.
#pragma once

#include <vector>

/// Number of molecules in each of `classes` speed classes: class j (0-based) holds the
/// molecules of SimState with 2j/B < v <= 2(j+1)/B, v = sqrt(Vx^2 + Vy^2), B = classes.
/// Speeds of 0 or above 2 are in no class.
std::vector<int> SpeedClassCounts(int classes);

/// Lower edge of class j of `classes` [speed].
double SpeedClassLower(int j, int classes);
/// Upper edge of class j of `classes` [speed].
double SpeedClassUpper(int j, int classes);
