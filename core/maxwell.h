// The two-dimensional Maxwell-Boltzmann distribution of speeds, against which the speed
// histogram of a relaxed gas of unit-mass discs is compared.
#pragma once

/// Mean kinetic energy per molecule of SimState's molecules (unit mass) [energy]; 0 when
/// there are none. For discs in the plane it equals kT, the variance of each velocity
/// component.
double MeanKineticEnergy();

/// Density of the speed distribution f(v) = (v / e) exp(-v^2 / (2 e)) at speed v, where e is
/// the mean kinetic energy per molecule [1 / speed]; 0 when e is not positive.
double MaxwellSpeedDensity(double v, double meanEnergy);

/// Expected number of `molecules` with speed in (lower, upper]: the integral of f over the
/// class times the number of molecules; 0 when meanEnergy is not positive.
double MaxwellClassCount(int molecules, double meanEnergy, double lower, double upper);
