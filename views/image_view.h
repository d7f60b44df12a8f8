// The animation view.
#pragma once

/// Animates the molecules in the picture area with the density and step-time controls.
void ImageView();
