// The lab page in Debian's chromium: collisions per second of wall time at N = 1000, eta 0.5
// with the speed control at its top (the page drawing, its readouts and charts running),
// against the lab's engine alone in the same page (the module's run without any drawing)
// and the native command-line lab of the same moment; and the frames per second that
// N = 20,000 draws while it simulates (at its top speed, and at a speed the eye can follow).
// The machine is shared, so several rounds, alternating, with their median and best.
// Usage: node bench/lab_page_speed.mjs [rounds, default 3]  (after scripts/test-web)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openPage, sleep, sourceDir, startBrowser, waitUntil } from '../tests/browser/support.mjs';

const ROUNDS = Math.max(1, Number(process.argv[2] || 3));
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];
const best = (v) => Math.max(...v);

async function open(site, query) {
  const { page } = await openPage(site.browser, `${site.url}lab.html?${query}`);
  await waitUntil(page, () => window.labPage && labPage.ready, 'the lab page');
  return page;
}

// The page playing for `seconds`: collisions and frames per second.
async function playing(page, seconds) {
  await page.evaluate(() => labPage.setPlaying(true));
  await sleep(1000);  // past the start
  const at = () => page.evaluate(() => [labPage.gas.collisions(), performance.now(), labPage.frames]);
  const [c0, t0, f0] = await at();
  await sleep(seconds * 1000);
  const [c1, t1, f1] = await at();
  await page.evaluate(() => labPage.setPlaying(false));
  return { collisions: (1000 * (c1 - c0)) / (t1 - t0), fps: (1000 * (f1 - f0)) / (t1 - t0) };
}

// The engine alone in the page: one second of the module's run.
async function alone(page) {
  return page.evaluate(() => {
    const t0 = performance.now();
    const c = labPage.gas.run(Infinity, 1000);
    return (1000 * c) / (performance.now() - t0);
  });
}

// The native lab over a similar number of collisions, from its own CSV.
function native() {
  const dir = mkdtempSync(join(tmpdir(), 'hs-labspeed-'));
  try {
    execFileSync(join(sourceDir, 'build/release/hardspheres-lab'),
      ['eos', '--n', '1000', '--eta', '0.5', '--collisions', '2000000', '--equilibrate', '20', '--out', dir]);
    const [head, row] = readFileSync(join(dir, 'eos.csv'), 'latin1').trim().split('\r\n');
    return Number(row.split(',')[head.split(',').indexOf('collisions_per_second')]);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const site = await startBrowser();
const rows = { top: [], alone: [], native: [], big: [], bigSlow: [] };
try {
  for (let r = 0; r < ROUNDS; ++r) {
    const page = await open(site, 'n=1000&eta=0.5&seed=1&speed=max');
    rows.top.push((await playing(page, 5)).collisions);
    rows.alone.push(await alone(page));
    await page.close();
    rows.native.push(native());
    const big = await open(site, 'n=20000&eta=0.5&seed=1&speed=max');
    rows.big.push((await playing(big, 5)).fps);
    await big.evaluate(() => { document.getElementById('speed').value = 6; });
    rows.bigSlow.push((await playing(big, 5)).fps);
    await big.close();
  }
} finally {
  await site.close();
}
const line = (name, v, unit) => console.log(`${name.padEnd(52)} median ${median(v).toFixed(0).padStart(9)}  best ${best(v).toFixed(0).padStart(9)} ${unit}   (${v.map((x) => x.toFixed(0)).join(' ')})`);
line('N 1000 eta 0.5, page playing at top speed', rows.top, 'collisions/s');
line('N 1000 eta 0.5, the engine alone in the page', rows.alone, 'collisions/s');
line('N 1000 eta 0.5, native hardspheres-lab', rows.native, 'collisions/s');
console.log(`page at top speed / engine alone in the page: ${(median(rows.top) / median(rows.alone)).toFixed(2)};` +
  ` engine in the page / native: ${(median(rows.alone) / median(rows.native)).toFixed(2)}`);
line('N 20000 eta 0.5, frames/s at top speed', rows.big, 'frames/s');
line('N 20000 eta 0.5, frames/s at 1 time unit/s', rows.bigSlow, 'frames/s');
