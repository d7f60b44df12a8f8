// The placement choice window around the core's placement.
#pragma once

/// Asks "Accidental" or "Edge line" and places a fresh experiment.
void PlaceMolecules();
