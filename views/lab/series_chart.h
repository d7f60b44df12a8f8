// One run's block series as a chart for a slide (with --series): Z of each block against the
// time measured, the run's Z with its error band, and the means of the measurement's two
// halves with their errors, so that a run that had not settled is seen drifting where the
// "Z drifts" flag says it does; kT of the blocks in the legend.
#pragma once

#include "core/lab/eos.h"
#include "views/chart.h"

/// The chart of `run`'s blocks (EosResult::Series): each block's Z at the middle of its time
/// (a marker each up to MarkedBlocks blocks, a line through them beyond), the band Z +- ZError
/// over the whole measurement, and the first and the second half's means at the middle of
/// their blocks, each +- its own error (ZHalvesError / sqrt 2: ZHalvesError is that of their
/// difference). The legend gives Z with its error, by how many errors of their difference the
/// halves are apart (and "drifts" where the run's flag says Z drifts), kT of the blocks (one
/// value when every block has it, as the exact model keeps the energy; else its range), N
/// and the number of blocks. The Z axis
/// holds every block and error bar and keeps them under the legend. A run without blocks gets
/// the axes and a note.
chart::Chart SeriesChart(const EosResult& run);

/// Up to this many blocks each gets a marker.
inline constexpr size_t MarkedBlocks = 60;
