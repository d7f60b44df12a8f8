// The animation view.
#pragma once

/// Animates the molecules in the picture area with the density and step-time controls.
void ImageView();

/// First half of one animation step inside the graph viewport: the disc radius, BeginStep,
/// and per molecule the counters, the erase, AdvanceMolecule and the new disc. The caller
/// then reads the input and calls FinishStep.
void ImageViewStep();
