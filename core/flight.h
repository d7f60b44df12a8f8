// The free flight of a molecule and the periodic wrap that follows it: the second half of
// every step, after the collision search has fixed the flight time.
#pragma once

/// Free flight of molecule i (1-based) for time t [time], then the periodic wrap.
void AdvanceMolecule(int i, double t);

/// Wraps molecule i around the joined edges; x and y are the coordinates just stored.
void WrapPosition(double x, double y, int i);
