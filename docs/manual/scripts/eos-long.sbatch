#!/bin/sh
# A sweep of the lab that outlasts a Slurm job's time limit (manual, section 10, "Long runs on
# a cluster"), as one job that goes on in as many jobs as it takes. The lab writes each run's
# checkpoint into the output folder every HS_CHECKPOINT_EVERY collisions; five minutes before
# the time limit Slurm sends the lab SIGTERM (--signal), each run under way writes its
# checkpoint where it stands and the lab ends with status 3; the job then puts itself back
# in the queue (scontrol requeue; Slurm starts it again after two minutes). Started again,
# requeued or submitted anew with the same settings, it finds the checkpoints and goes on
# with --resume: at the end the output folder holds the files of one run straight through,
# the timing columns aside. Submit it from the source folder after a release build:
#   sbatch docs/manual/scripts/eos-long.sbatch
# and follow it in long/eos-long.log. HS_LAB names another lab program; HS_SWEEP_OUT another
# folder than long; HS_SWEEP another sweep (the lab's arguments but --out, --jobs and the
# checkpoint options); HS_CHECKPOINT_EVERY another spacing of the checkpoints. With
# HS_REQUEUE=0 a stopped job ends with status 3 instead (submit it again to go on); after
# HS_MOST_RESTARTS requeues (default 20) it ends so too, so that a job that can make no
# headway does not come back for ever.
#SBATCH --job-name=eos-long
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=6
#SBATCH --time=01:00:00
#SBATCH --signal=TERM@300
#SBATCH --requeue
#SBATCH --output=/dev/null
set -u
cd "${SLURM_SUBMIT_DIR:-.}" || exit 1
lab=${HS_LAB:-build/release/hardspheres-lab}
out=${HS_SWEEP_OUT:-long}
# Six runs of 65536 discs near the transition, 20000 collisions per disc of equilibration and
# 28000 measured: about 70 minutes each on a core, on the job's six cores two jobs of an hour.
sweep=${HS_SWEEP:-"eos --n 65536 --eta 0.70,0.71,0.72 --start triangular --replicas 2 --equilibrate 20000 --collisions 917504000 --series"}
# A checkpoint of 65536 discs is 16 MB and a quarter of a second: one every 100000000
# collisions (a few minutes) keeps what a killed job loses small.
every=${HS_CHECKPOINT_EVERY:-100000000}
cpus=${SLURM_CPUS_PER_TASK:-1}
start=$((${SLURM_RESTART_COUNT:-0} + 1))
mkdir -p "$out" || exit 1
log="$out/eos-long.log"
# Started again: the runs that left a checkpoint go on from it, the others start afresh.
resume=""
for f in "$out"/configuration-*.txt; do
  if [ -f "$f" ]; then
    resume="--resume"
    break
  fi
done
# The sweep's words, split.
# shellcheck disable=SC2086
set -- $sweep --jobs "$cpus" --checkpoint-every "$every" $resume --out "$out"
echo "eos-long: job ${SLURM_JOB_ID:-(none)}, start $start: $lab $*" >> "$log"
# The lab runs as a job step of its own, so that --signal and scancel --signal (which signal
# the steps, not this script) reach it. The script itself outlives a SIGTERM sent to it
# (scancel --full): the lab's answer decides what follows.
trap 'echo "eos-long: SIGTERM to the job script" >> "$log"' TERM
if [ -n "${SLURM_JOB_ID:-}" ]; then
  # srun takes no cpus-per-task from the job by itself (Slurm 22.05).
  srun --ntasks=1 --cpus-per-task="$cpus" "$lab" "$@" >> "$log" 2>&1
else
  "$lab" "$@" >> "$log" 2>&1
fi
status=$?
case $status in
  0)
    echo "eos-long: done" >> "$log"
    exit 0
    ;;
  3) ;;
  *)
    echo "eos-long: the lab ended with status $status" >> "$log"
    exit "$status"
    ;;
esac
# Stopped: each run under way wrote its checkpoint where it stood.
if [ "${HS_REQUEUE:-1}" != 0 ] && [ -n "${SLURM_JOB_ID:-}" ] && [ "$start" -le "${HS_MOST_RESTARTS:-20}" ]; then
  echo "eos-long: stopped; requeued to go on" >> "$log"
  # Requeueing ends this job; its next start reads the checkpoints.
  scontrol requeue "$SLURM_JOB_ID" >> "$log" 2>&1 && exit 0
fi
echo "eos-long: stopped; submit the job again to go on" >> "$log"
exit 3
