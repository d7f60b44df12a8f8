// The exact engine's state in the middle of a run, to the last bit: what EventDiscs::Save
// gives and the EventDiscs constructor from it takes back, so that a run stopped and started
// again goes on exactly as if it had never stopped.
//
// Why the predictions themselves are kept and not made anew: each disc's pending event was
// predicted from where the disc and its neighbours stood when it was last touched, with the
// roundings of that moment. Predicting afresh from the present positions would give times a
// rounding off (and, at ties, other partners), and the run would go its own way after a few
// collisions per disc. So the state holds each disc exactly as the engine holds it: its
// position at the time it was last touched, its velocity, its counters, the kind, partner and
// time of its pending event and the collision it set aside for a cell exit, its cell and its
// place in the cell (which decides between candidates of exactly the same time), and the
// engine's clock, its origin and the counters that say when the next upkeep (renumbering,
// rebase) comes. The calendar is filed anew from the discs' pending events: it orders by
// time, then disc number, whatever its bucket width, so its layout decides only speed.
#pragma once

#include <cstdint>
#include <vector>

/// One disc as the engine holds it, by slot (its place in the engine's memory).
struct EngineDisc {
  int32_t Id = 0;            ///< the disc's number
  double X = 0, Y = 0;       ///< centre at time T, may lie a cell outside the room [length]
  double Vx = 0, Vy = 0;     ///< [length/time]
  double T = 0;              ///< when X, Y held, on the engine's clock (after its origin) [time]
  uint32_t Changes = 0;      ///< velocity changes so far
  int32_t Partner = -1;      ///< slot of the partner of its pending event; -1 / -2: a cell exit along x / y
  uint32_t PartnerChanges = 0;  ///< the partner's velocity changes when that was predicted
  int32_t Cx = 0, Cy = 0;    ///< its cell
  int32_t Place = 0;         ///< its place among the discs of its cell (0 first)
  double Event = 0;          ///< time of its pending event on the engine's clock; infinity: none [time]
  double KeptTime = 0;       ///< the collision set aside for its cell exit: when (infinity: none) [time]
  int32_t KeptPartner = -1;  ///< ... with which slot (-1: none)
  uint32_t KeptChanges = 0;  ///< ... that partner's velocity changes then
};

/// The whole engine.
struct EngineState {
  double Side = 0, Diameter = 1;  ///< [length]
  double Now = 0;           ///< time of the last event since Origin [time]
  double Origin = 0;        ///< what the clock has been moved back by [time]
  int64_t Collisions = 0, Events = 0;
  int64_t NextUpkeep = 0;   ///< the event count at which the next upkeep comes
  std::vector<EngineDisc> Discs;  ///< by slot
};
