// The animation view.
#pragma once

#include <limits>

#include "core/sim_state.h"

/// Animates the molecules in the picture area with the density and step-time controls.
void ImageView();

/// Where the discs of one animation were last drawn [viewport pixels], kept by the view
/// from step to step so that each disc's old place need not be worked out again. Valid
/// while only the animation's own steps move the molecules, which holds within one view.
struct DiscPositions {
  double Scale = std::numeric_limits<double>::quiet_NaN();  ///< RoomSize they were drawn at
  Array1<int, MaxMolecules> X;                              ///< x of each disc
  Array1<int, MaxMolecules> Y;                              ///< y of each disc
};

/// First half of one animation step inside the graph viewport: the disc radius, BeginStep,
/// and per molecule the counters, the erase, AdvanceMolecule and the new disc. The caller
/// then reads the input and calls FinishStep. drawn starts empty for a new animation.
void ImageViewStep(DiscPositions& drawn);
