// The observables of a sweep beside its equation of state, as charts for slides against the
// packing fraction (the axis of eos.png): the bond order (order.png) and the collisions and
// diffusion (transport.png). Each quantity gets a series per model that measured it, in the
// quantity's colour, the model told by its marker (and, with several models, in the legend);
// only points that sampled configurations (EosResult::Psi6Samples > 0: the exact model's)
// measured them.
#pragma once

#include <vector>

#include "core/lab/sweep.h"
#include "views/chart.h"

/// The bond order of the points of `plan`: |Psi6| and |Psi4| (EosResult::Psi6, Psi4) on the
/// left axis from 0, the psi6 susceptibility N (<|Psi6|^2> - <|Psi6|>^2) on the right axis
/// from 0, each point with its error bar (Psi6Error, Psi4Error, Psi6SusceptibilityError)
/// where it has one; the legend top left (over the
/// fluid, where the order is small) and the data kept under it; N and the replicas in the
/// notes. A sweep without a point that measured them gets the axes and a note saying so.
chart::Chart OrderChart(const std::vector<EosPoint>& points, const SweepPlan& plan);

/// The collisions and diffusion of the points of `plan`: the mean free time over Enskog's
/// (EosResult::MeanFreeTime / EnskogFreeTime, which is the ratio of the mean free paths too)
/// on the left axis about Enskog's line at 1, and the diffusion coefficient (Diffusion) on
/// the right axis from 0, each point with its error bar where it has one (MeanFreeTimeError
/// over Enskog's time; DiffusionError, which a point of one replica has not); the legend top
/// right (over the dense points, whose diffusion is slow) and the data kept under it; N and
/// the replicas in the notes. A sweep without a point that measured them gets the axes, the
/// line and a note saying so.
chart::Chart TransportChart(const std::vector<EosPoint>& points, const SweepPlan& plan);
