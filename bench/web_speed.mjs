// The browser build's calculation run against the native one, in the same run: 1000
// molecules at density 0.39 over 100,000 steps, timed from the key that starts the run to
// its closing line. Prints both times (each of the runs, their median and best) and the
// ratios, and checks that every report agrees with the native one. The machine is shared,
// so single runs vary: several runs of each, alternating, and the median and best of them.
// Usage: node bench/web_speed.mjs [--cpus LIST] [runs, default 5]  (after scripts/test-web,
// which installs what it needs). --cpus runs everything (this script, the native program and
// every process of the browser) on those processors only, as taskset -c LIST does: on a
// shared machine, two otherwise idle cores give both builds the same room.
import { spawnSync } from 'node:child_process';
import { performance } from 'node:perf_hooks';
import {
  keys, openPage, runNative, settled, startBrowser, waitForOutput,
} from '../tests/browser/support.mjs';

const CONFIG = '1000\r\n 3.90000000000000E-0001\r\n 1.00000000000000E-0001\r\n100000\r\n';
const RUN = 'key Enter\nkey a\nkey a\nuntil-text Press key to continue\nkey Enter\nkey x\nkey y\n';
const START = 'key Enter\nkey a\nkey x\nkey y\n';

const args = process.argv.slice(2);
const cpusAt = args.indexOf('--cpus');
const cpus = cpusAt >= 0 ? args.splice(cpusAt, 2)[1] : null;
if (cpus && process.env.HS_WEB_SPEED_CPUS !== cpus) {
  // Once more under taskset: the native program and the browser inherit the processors.
  const again = spawnSync('taskset', ['-c', cpus, process.execPath, ...process.argv.slice(1)],
    { stdio: 'inherit', env: { ...process.env, HS_WEB_SPEED_CPUS: cpus } });
  process.exit(again.status ?? 1);
}
const RUNS = Math.max(1, Number(args[0] || 5));

// One native run: the whole run less a start that places and quits at once.
function nativeRun() {
  const t0 = performance.now();
  runNative(START, CONFIG);
  const t1 = performance.now();
  const run = runNative(RUN, CONFIG);
  const t2 = performance.now();
  return { seconds: (t2 - t1 - (t1 - t0)) / 1000, report: run.lines };
}

// One run on a fresh page: timed in the page, from the key's event to the closing line's
// output.
async function browserRun(site) {
  const { page } = await openPage(site.browser, site.url);
  await settled(page);
  // The configuration is read once the author window is closed.
  await page.evaluate((text) => FS.writeFile('/work/tirvak.cfg', text), CONFIG);
  await keys(page, 'Enter');
  await settled(page);
  await keys(page, 'a');
  await settled(page);
  await page.evaluate(() => {
    window.addEventListener('keydown', () => { window.hsKeyAt = performance.now(); }, { once: true });
    const lines = Module.hsOutput;
    lines.push = function (line) {
      if (line.includes('Press key to continue')) window.hsDoneAt = performance.now();
      return Array.prototype.push.call(lines, line);
    };
  });
  await keys(page, 'a');
  await waitForOutput(page, 'Press key to continue', 600000);
  const seconds = (await page.evaluate(() => window.hsDoneAt - window.hsKeyAt)) / 1000;
  await keys(page, 'Enter');
  await settled(page);
  await keys(page, 'x', 'y');
  await page.waitForFunction(() => !document.getElementById('end').hidden);
  const report = await page.evaluate(() => Module.hsOutput);
  await page.close();
  return { seconds, report };
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];
const best = (v) => Math.min(...v);
const list = (v) => v.map((t) => t.toFixed(2)).join(' ');

const native = [];
const browser = [];
let same = true;
const site = await startBrowser();
try {
  for (let r = 0; r < RUNS; ++r) {
    const n = nativeRun();
    const b = await browserRun(site);
    native.push(n.seconds);
    browser.push(b.seconds);
    same = same && JSON.stringify(b.report) === JSON.stringify(n.report);
  }
} finally {
  await site.close();
}
if (cpus) console.log(`on processors ${cpus}`);
console.log(`native runs ${list(native)} s (median ${median(native).toFixed(2)}, best ${best(native).toFixed(2)})`);
console.log(`browser runs ${list(browser)} s (median ${median(browser).toFixed(2)}, best ${best(browser).toFixed(2)})`);
console.log(`ratio browser/native: of the medians ${(median(browser) / median(native)).toFixed(2)}, ` +
            `of the best ${(best(browser) / best(native)).toFixed(2)}; reports ${same ? 'equal' : 'DIFFER'}`);
if (!same) process.exitCode = 1;
