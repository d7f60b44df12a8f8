// The browser build's calculation run against the native one, in the same run: 1000
// molecules at density 0.39 over 100,000 steps, timed from the key that starts the run to
// its closing line. Prints both times and their ratio, and checks that the reports agree.
// Usage: node bench/web_speed.mjs   (after scripts/test-web, which installs what it needs)
import { performance } from 'node:perf_hooks';
import {
  keys, openPage, runNative, settled, startBrowser, waitForOutput,
} from '../tests/browser/support.mjs';

const CONFIG = '1000\r\n 3.90000000000000E-0001\r\n 1.00000000000000E-0001\r\n100000\r\n';
const RUN = 'key Enter\nkey a\nkey a\nuntil-text Press key to continue\nkey Enter\nkey x\nkey y\n';
const START = 'key Enter\nkey a\nkey x\nkey y\n';

// The native run: the whole run less a start that places and quits at once (best of three).
function nativeSeconds() {
  let best = Infinity;
  let report = null;
  for (let i = 0; i < 3; ++i) {
    const t0 = performance.now();
    runNative(START, CONFIG);
    const t1 = performance.now();
    const run = runNative(RUN, CONFIG);
    const t2 = performance.now();
    best = Math.min(best, (t2 - t1 - (t1 - t0)) / 1000);
    report = run.lines;
  }
  return { seconds: best, report };
}

const native = nativeSeconds();
const site = await startBrowser();
try {
  const { page } = await openPage(site.browser, site.url);
  await settled(page);
  // The configuration is read once the author window is closed.
  await page.evaluate((text) => FS.writeFile('/work/tirvak.cfg', text), CONFIG);
  await keys(page, 'Enter');
  await settled(page);
  await keys(page, 'a');
  await settled(page);
  // Timed in the page: from the key's event to the closing line's output.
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
  const browser = (await page.evaluate(() => window.hsDoneAt - window.hsKeyAt)) / 1000;
  await keys(page, 'Enter');
  await settled(page);
  await keys(page, 'x', 'y');
  await page.waitForFunction(() => !document.getElementById('end').hidden);
  const report = await page.evaluate(() => Module.hsOutput);
  const same = JSON.stringify(report) === JSON.stringify(native.report);
  console.log(`native run ${native.seconds.toFixed(2)} s, browser run ${browser.toFixed(2)} s, ` +
              `ratio browser/native ${(browser / native.seconds).toFixed(2)}, reports ${same ? 'equal' : 'DIFFER'}`);
  if (!same) process.exitCode = 1;
} finally {
  await site.close();
}
