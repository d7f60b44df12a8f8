#!/bin/sh
# The lab exercise of the manual (section 10, "The classroom step beside the exact one"),
# run as the text says: both models at 100 discs and three packing fractions. The lab's
# files land in lab/ of the folder it is run in; the table goes to standard output.
# Usage: lab.sh [PROGRAM]   (PROGRAM: the lab program, default build/release/hardspheres-lab)
set -eu
lab=${1:-build/release/hardspheres-lab}
"$lab" eos --model both --n 100 --eta 0.1,0.3,0.5 --collisions 100000 --out lab
