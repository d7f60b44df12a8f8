// The lab page in Debian's chromium: the exact gas of a prepared link reaches the published Z
// with its energy kept, heating doubles kT and leaves Z, compression ends where it was asked
// without overlap, psi6 tells the crystal, the classroom step beside it loses its energy, the
// page gives the command-line lab's Z bit for bit, the exports, phone size and touch, the
// links between the pages and the single file from a disk. Firefox plays the smoke test only.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { browserName, freshDir, openPage, sleep, sourceDir, startBrowser, waitUntil, webDir } from './support.mjs';

const labProgram = process.env.HS_NATIVE_LAB || join(sourceDir, 'build/release/hardspheres-lab');
const chromiumOnly = browserName === 'chromium' ? test : test.skip;

let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site.close();
});

async function openLab(query, viewport) {
  const opened = await openPage(site.browser, `${site.url}lab.html?${query}`, viewport);
  await waitUntil(opened.page, () => window.labPage && labPage.ready, 'the lab page', 90000);
  return opened;
}

// The text of the readouts, by id.
async function readouts(page) {
  return page.evaluate(() => {
    labPage.updateReadouts();
    const out = {};
    for (const id of ['n', 'eta', 'kT', 'z', 'z-error', 'collisions', 'energy-drift', 'psi6']) {
      out[id] = document.getElementById(id).textContent;
    }
    return out;
  });
}

// Waits until the gas has measured at least `collisions` since its last change.
async function measuredAtLeast(page, collisions, what, timeoutMs = 90000) {
  await waitUntil(page, (c) => labPage.gas.measured() >= c, what, timeoutMs, collisions);
}

// A file the page offered as a download.
async function downloaded(folder, name) {
  for (let i = 0; i < 100; ++i, await sleep(50)) {
    if (readdirSync(folder).includes(name)) {
      await sleep(100);
      return readFileSync(join(folder, name));
    }
  }
  throw new Error(`no ${name} downloaded: ${readdirSync(folder)}`);
}

describe('the lab page', () => {
  test('starts the gas of its address and runs it, with every readout', async () => {
    const { page, errors } = await openLab('n=300&eta=0.4&seed=5&colour=plain&play=1');
    await waitUntil(page, () => labPage.gas.collisions() > 10000, 'collisions');
    const r = await readouts(page);
    assert.equal(r.n, '300');
    assert.equal(r.eta, '0.4000');
    assert.equal(await page.$eval('#colour', (e) => e.value), 'plain');
    assert.ok(Number(r.collisions) > 10000, r.collisions);
    assert.ok(Math.abs(Number(r['energy-drift'])) < 1e-12, r['energy-drift']);
    assert.ok(Number(r.kT) > 0.9 && Number(r.kT) < 1.1, r.kT);
    assert.deepEqual(errors, []);
    await page.close();
  });

  chromiumOnly('a prepared link at N 1000, eta 0.5 run as fast as it goes reaches Z = 4.11 within 1 %, energy kept', async () => {
    const { page, errors } = await openLab('n=1000&eta=0.5&seed=11&speed=max&play=1');
    await measuredAtLeast(page, 300000, '300,000 measured collisions');
    await page.evaluate(() => labPage.setPlaying(false));
    const r = await readouts(page);
    const z = Number(r.z);
    console.log(`N 1000 eta 0.5: Z ${r.z} +- ${r['z-error']} after ${r.collisions} collisions, energy drift ${r['energy-drift']}`);
    assert.ok(Math.abs(z - 4.11) < 0.01 * 4.11, `Z ${r.z}`);
    assert.ok(Math.abs(Number(r['energy-drift'])) < 1e-12, r['energy-drift']);
    assert.ok(Number(r['z-error']) > 0 && Number(r['z-error']) < 0.02, r['z-error']);
    assert.deepEqual(errors, []);
    await page.close();
  });

  chromiumOnly('heating doubles kT and leaves Z where it was', async () => {
    const { page } = await openLab('n=1000&eta=0.5&seed=3&speed=max&play=1');
    await measuredAtLeast(page, 200000, 'the first measurement');
    const before = await page.evaluate(() => ({ z: labPage.gas.z(), error: labPage.gas.zError(), kT: labPage.gas.kT() }));
    await page.click('#heat');
    const kT = Number((await readouts(page)).kT);
    assert.ok(Math.abs(kT - 2 * before.kT) < 1e-5 * kT, `kT ${kT} shown after heating from ${before.kT}`);
    await measuredAtLeast(page, 200000, 'the measurement after heating');
    await page.evaluate(() => labPage.setPlaying(false));
    const hot = await page.evaluate(() => ({ z: labPage.gas.z(), error: labPage.gas.zError(), kT: labPage.gas.kT(), drift: labPage.gas.energyDrift() }));
    console.log(`heating: kT ${before.kT} -> ${hot.kT}, Z ${before.z} +- ${before.error} -> ${hot.z} +- ${hot.error}`);
    assert.ok(Math.abs(hot.kT - 2 * before.kT) < 1e-9 * before.kT, `kT ${hot.kT}`);
    assert.ok(Math.abs(hot.drift) < 1e-12, `energy kept where the heating put it: ${hot.drift}`);
    assert.ok(Math.abs(hot.z - before.z) < 4 * Math.hypot(before.error, hot.error), `Z ${before.z} then ${hot.z}`);
    // The chart keeps the measurement before the heating as a point of its own.
    assert.equal(await page.evaluate(() => labPage.finished.length), 1);
    await page.close();
  });

  chromiumOnly('compresses from 0.3 to 0.6 while it runs, ending at 0.6 with no two discs overlapping', async () => {
    const { page } = await openLab('n=1000&eta=0.3&seed=4&play=1');
    await page.$eval('#target-eta', (e) => { e.value = '0.6'; });
    await page.click('#compress');
    await waitUntil(page, () => labPage.target === null, 'the end of the compression', 120000);
    const at = await page.evaluate(() => ({ eta: labPage.gas.packing(), smallest: labPage.gas.smallest(), status: document.getElementById('status').textContent }));
    assert.ok(Math.abs(at.eta - 0.6) < 1e-12, `eta ${at.eta}`);
    assert.equal((await readouts(page)).eta, '0.6000');
    assert.ok(at.smallest >= 1 - 1e-12, `closest pair ${at.smallest}`);
    assert.match(at.status, /At eta 0\.6: no two discs overlap/);
    // And on: the denser gas runs without overlap, its energy where it was.
    await waitUntil(page, () => labPage.gas.collisions() > 50000, 'collisions at 0.6');
    const later = await page.evaluate(() => ({ smallest: labPage.gas.smallest(), drift: labPage.gas.energyDrift() }));
    assert.ok(later.smallest >= 1 - 1e-12, `closest pair ${later.smallest}`);
    assert.ok(Math.abs(later.drift) < 1e-12, `energy drift ${later.drift}`);
    await page.close();
  });

  chromiumOnly('the psi6 readout rises above 0.5 in a crystal at eta 0.74 from a triangular lattice, and not in the liquid', async () => {
    const { page } = await openLab('n=780&eta=0.74&seed=2&start=triangular&colour=psi6&speed=max&play=1');
    await waitUntil(page, () => labPage.gas.collisions() > 200000, 'collisions in the crystal');
    await page.evaluate(() => labPage.setPlaying(false));
    const crystal = Number((await readouts(page)).psi6);
    const liquid = await openLab('n=780&eta=0.5&seed=2&start=triangular&speed=max&play=1');
    await waitUntil(liquid.page, () => labPage.gas.collisions() > 200000, 'collisions in the liquid');
    const melted = Number((await readouts(liquid.page)).psi6);
    console.log(`|psi6|: ${crystal} at eta 0.74, ${melted} at eta 0.5 (both from the triangular lattice)`);
    assert.ok(crystal > 0.5, `psi6 ${crystal} at 0.74`);
    assert.ok(melted < 0.3, `psi6 ${melted} at 0.5`);
    await liquid.page.close();
    await page.close();
  });

  chromiumOnly('beside the classroom step: its energy falls while the exact gas keeps it', async () => {
    const { page } = await openLab('n=400&eta=0.5&seed=6&speed=9');
    await page.click('#side-by-side');
    assert.equal(await page.$eval('#classic-figure', (e) => e.hidden), false);
    await page.click('#play');
    await waitUntil(page, () => labPage.gas.classicTime() > 10, 'ten time units of the classroom step', 120000);
    await page.evaluate(() => labPage.setPlaying(false));
    const r = await page.evaluate(() => ({
      classic: labPage.gas.classicEnergyDrift(), exact: labPage.gas.energyDrift(),
      shown: Number(document.getElementById('classic').dataset.energyDrift), text: document.getElementById('classic').textContent,
      classicZ: labPage.gas.classicZ(), z: labPage.gas.z(),
    }));
    console.log(`side by side after 10 time units: classroom step energy ${(100 * r.classic).toFixed(2)} %, Z ${r.classicZ}; exact ${r.exact}, Z ${r.z}`);
    assert.ok(r.classic < -0.01, `classroom step energy change ${r.classic}`);
    assert.ok(Math.abs(r.exact) < 1e-12, `exact energy change ${r.exact}`);
    assert.ok(Math.abs(r.shown - r.classic) < 0.01, r.text);
    await page.close();
  });

  chromiumOnly('gives the same Z as the command-line lab for the same seed, N, eta and collisions', async () => {
    const dir = freshDir('labz');
    try {
      execFileSync(labProgram, ['eos', '--n', '500', '--eta', '0.45', '--seed', '7', '--equilibrate', '20',
        '--collisions', '60000', '--out', dir]);
      const [head, row] = readFileSync(join(dir, 'eos.csv'), 'latin1').trim().split('\r\n');
      const cli = Number(row.split(',')[head.split(',').indexOf('Z')]);
      const { page } = await openLab('n=500&eta=0.45&seed=7');
      // Settling (20 collisions per disc), then the measured ones; the first by the button.
      await page.click('#step-collision');
      const z = await page.evaluate(() => { labPage.gas.runCollisions(5000 + 60000 - 1); return labPage.gas.z(); });
      console.log(`Z of N 500 eta 0.45 seed 7 over 60,000 collisions: page ${z}, command line ${cli}`);
      assert.equal(z, cli);
      assert.equal((await readouts(page)).z, cli.toFixed(4));
      await page.close();
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  chromiumOnly('exports the readouts as CSV, the gas as a configuration the command-line lab starts from, and the view as PNG', async () => {
    const { page, downloads } = await openLab('n=200&eta=0.3&seed=1&play=1');
    await waitUntil(page, () => labPage.series.length > 4, 'rows of the time series');
    await page.click('#export-csv');
    const csv = (await downloaded(downloads, 'hardspheres-lab.csv')).toString('latin1');
    const lines = csv.split('\r\n');
    assert.equal(lines[0], 'time,collisions,eta,kT,Z,Z_error,energy_drift,psi6,collision_rate,enskog_rate,classic_kT,classic_Z');
    assert.equal(lines.at(-1), '');
    const rows = lines.slice(1, -1).map((l) => l.split(','));
    assert.ok(rows.length > 4);
    for (const row of rows) assert.equal(row.length, 12);
    assert.ok(Number(rows.at(-1)[1]) > Number(rows[0][1]), 'collisions grow');
    assert.equal(Number(rows.at(-1)[2]), 0.3);
    await page.evaluate(() => labPage.setPlaying(false));
    await page.click('#export-config');
    const conf = await downloaded(downloads, 'hardspheres-lab-configuration.txt');
    const state = await page.evaluate(() => ({ time: labPage.gas.time(), collisions: labPage.gas.collisions(), side: labPage.gas.side() }));
    const items = conf.toString('latin1').split(/\r?\n/);
    assert.equal(items[0], 'hardspheres-lab configuration 1');
    assert.ok(items.includes('discs 200') && items.includes(`side ${state.side}`) && items.includes(`collisions ${state.collisions}`),
      items.slice(0, 9).join(' | '));
    // The command-line lab starts from it: its N and its packing fraction.
    const dir = freshDir('labconf');
    try {
      execFileSync(labProgram, ['eos', '--start-from', join(downloads, 'hardspheres-lab-configuration.txt'),
        '--collisions', '2000', '--equilibrate', '1', '--out', dir]);
      const [head, row] = readFileSync(join(dir, 'eos.csv'), 'latin1').trim().split('\r\n');
      const cell = (name) => row.split(',')[head.split(',').indexOf(name)];
      assert.equal(Number(cell('discs')), 200);
      assert.equal(Number(cell('eta')), 0.3);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    await page.click('#export-png');
    const png = await downloaded(downloads, 'hardspheres-lab.png');
    const width = await page.$eval('#view', (e) => e.width);
    assert.ok(png.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])), 'a PNG');
    assert.equal(png.toString('latin1', 12, 16), 'IHDR');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [width, width]);
    await page.close();
  });

  chromiumOnly('fits a phone and takes touch', async () => {
    const { page } = await openLab('n=500&eta=0.5', { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const layout = await page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth, view: document.getElementById('view').getBoundingClientRect().toJSON(),
      pixels: document.getElementById('view').width,
    }));
    assert.ok(layout.scroll <= 390, `page ${layout.scroll} px wide`);
    assert.ok(layout.view.right <= 390 && layout.view.width > 300, `view ${layout.view.left} to ${layout.view.right}`);
    assert.ok(layout.pixels >= 2 * layout.view.width - 2, 'the canvas at the screen\'s pixels');
    await page.tap('#play');
    await waitUntil(page, () => labPage.playing && labPage.gas.collisions() > 1000, 'the gas to run after a tap');
    await page.tap('#play');
    assert.equal(await page.evaluate(() => labPage.playing), false);
    await page.tap('#heat');
    assert.ok(Math.abs(Number((await readouts(page)).kT) - 1000 / 499) < 1e-5);
    await page.close();
  });

  test('refuses a link it cannot start, saying why, and starts the default gas', async () => {
    const { page, errors } = await openLab('n=5&eta=0.5');
    assert.match(await page.$eval('#status', (e) => e.textContent), /Cannot start: N goes from 16 to 20000\. Started 1000 discs/);
    assert.equal((await readouts(page)).n, '1000');
    const dense = await openLab('n=100&eta=0.9');
    assert.match(await dense.page.$eval('#status', (e) => e.textContent), /eta goes from 0\.01 to 0\.74/);
    assert.deepEqual(errors, []);
    await dense.page.close();
    await page.close();
  });

  chromiumOnly('starts without a network after a first visit', async () => {
    const { page, errors } = await openLab('n=300&eta=0.4');
    assert.ok(await page.evaluate(() => labPage.offline.then((r) => r !== null)), 'the service worker keeps the page');
    await page.setOfflineMode(true);
    try {
      await page.reload();
      await waitUntil(page, () => window.labPage && labPage.ready, 'the lab page offline');
      await page.click('#play');
      await waitUntil(page, () => labPage.gas.collisions() > 1000, 'the gas to run offline');
      assert.equal((await readouts(page)).n, '300');
    } finally {
      await page.setOfflineMode(false);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('is linked from the classroom page and back', async () => {
    const classroom = await openPage(site.browser, site.url);
    const href = await classroom.page.$eval('#lab', (e) => e.href);
    assert.equal(href, `${site.url}lab.html`);
    await classroom.page.close();
    const { page } = await openLab('n=100&eta=0.2');
    assert.equal(await page.$eval('#classroom', (e) => e.href), site.url + 'index.html');
    await page.close();
  });
});

describe('the lab page as one file', () => {
  chromiumOnly('runs opened from a disk, linked to the classroom page beside it', async () => {
    const context = await site.browser.createBrowserContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const url = pathToFileURL(join(webDir, 'hardspheres-lab.html')).href;
    await page.goto(`${url}?n=400&eta=0.5&play=1`);
    await waitUntil(page, () => window.labPage && labPage.ready && labPage.gas.collisions() > 5000, 'the gas to run', 90000);
    assert.equal(await page.$eval('#classroom', (e) => e.href), url.replace(/hardspheres-lab\.html$/, 'hardspheres.html'));
    assert.deepEqual(errors, []);
    await context.close();
  });
});
