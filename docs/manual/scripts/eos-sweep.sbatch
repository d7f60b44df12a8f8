#!/bin/sh
# A sweep of the lab as a Slurm job array (manual, section 10, "A sweep on a cluster"): each
# of the four array tasks runs one shard of the sweep into sweep/shard-K, and the task that
# finds every shard done merges them into sweep/ (eos.csv, the pictures, replicas.csv), the same
# files as one run of the whole sweep would write, timing columns aside. Submit it from the
# source folder after a release build:
#   sbatch --wait docs/manual/scripts/eos-sweep.sbatch
# HS_LAB names another lab program; HS_SWEEP_OUT another folder than sweep.
#SBATCH --job-name=eos-sweep
#SBATCH --array=1-4
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=/dev/null
set -eu
cd "${SLURM_SUBMIT_DIR:-.}"
lab=${HS_LAB:-build/release/hardspheres-lab}
out=${HS_SWEEP_OUT:-sweep}
shards=${SLURM_ARRAY_TASK_COUNT:-4}
shard=${SLURM_ARRAY_TASK_ID:-1}
# The sweep: four packing fractions, two replicas each; one thread a task (Slurm gave one).
sweep="eos --n 256 --eta 0.3,0.5,0.6,0.7 --replicas 2 --collisions 100000 --jobs 1"
mkdir -p "$out"
"$lab" $sweep --shard "$shard/$shards" --out "$out/shard-$shard" > "$out/shard-$shard.log" 2>&1
# Each shard's replicas.csv appears whole (the lab writes a file under another name and
# renames it), so the last task to finish sees them all; two finishing at once both merge,
# alike.
k=1
while [ "$k" -le "$shards" ]; do
  [ -f "$out/shard-$k/replicas.csv" ] || exit 0
  k=$((k + 1))
done
dirs=""
k=1
while [ "$k" -le "$shards" ]; do
  dirs="$dirs $out/shard-$k"
  k=$((k + 1))
done
"$lab" merge $dirs --out "$out" > "$out/merge-$shard.log" 2>&1
