#!/bin/sh
# The lab's snapshot, g(r) picture and block series in the manual (section 10, "Snapshots
# and the pair distribution"): 576 discs compressed to eta 0.71, where the hexatic order sets
# in. The lab's files land in snapshot/ of the folder it is run in; the table goes to
# standard output.
# Usage: lab-snapshot.sh [PROGRAM]   (PROGRAM: the lab program, default build/release/hardspheres-lab)
set -eu
lab=${1:-build/release/hardspheres-lab}
"$lab" eos --n 576 --eta 0.71 --start compressed --equilibrate 1000 --collisions 200000 --series --out snapshot
