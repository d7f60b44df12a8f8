// The manual's lesson on the lab page (docs/manual.md, section 11, "Exercise: the equation of
// state, live"), played as the text says, checking what the text says the class will see.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { browserName, openPage, startBrowser, waitUntil } from './support.mjs';

const chromiumOnly = browserName === 'chromium' ? test : test.skip;

let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site.close();
});

const text = (page, id) => page.$eval(`#${id}`, (e) => e.textContent);

async function goTo(page, eta) {
  await page.$eval('#target-eta', (e, v) => { e.value = v; }, String(eta));
  await page.click('#compress');
  await waitUntil(page, () => labPage.target === null, `the room at eta ${eta}`, 120000);
}

async function measured(page, collisions) {
  await waitUntil(page, (c) => labPage.gas.measured() >= c, `${collisions} measured collisions`, 120000, collisions);
  return page.evaluate(() => {
    labPage.updateReadouts();
    return { z: labPage.gas.z(), error: labPage.gas.zError(), kT: labPage.gas.kT(), rate: labPage.gas.collisionRate(),
      enskog: labPage.gas.enskogRate(), drift: labPage.gas.energyDrift(), psi6: Number(document.getElementById('psi6').textContent),
      smallest: labPage.gas.smallest() };
  });
}

const show = (step, m) => console.log(`${step}: Z ${m.z.toFixed(4)} +- ${m.error.toFixed(4)}, kT ${m.kT.toFixed(4)}, ` +
  `rate ${m.rate.toFixed(3)} (Enskog ${m.enskog.toFixed(3)}), drift ${m.drift.toExponential(1)}, psi6 ${m.psi6}, closest ${m.smallest.toFixed(12)}`);

chromiumOnly('the lesson: Z against eta, heating, and the classroom step beside the exact gas', async () => {
  // 1. The prepared link: 1000 discs at eta 0.3.
  const { page, errors } = await openPage(site.browser, `${site.url}lab.html?n=1000&eta=0.3&seed=1&speed=max&play=1`);
  await waitUntil(page, () => window.labPage && labPage.ready, 'the lab page');
  const low = await measured(page, 100000);
  show('eta 0.3', low);
  assert.ok(Math.abs(low.z - 2.063) < 0.01 * 2.063, `Z ${low.z} at 0.3`);
  // 2. Compressed to 0.5: no overlap, Z near the virial series' 4.107.
  await goTo(page, 0.5);
  assert.equal(await text(page, 'eta'), '0.5000');
  assert.match(await text(page, 'status'), /At eta 0\.5: no two discs overlap/);
  const mid = await measured(page, 200000);
  show('eta 0.5', mid);
  assert.ok(mid.smallest >= 1 - 1e-12);
  assert.ok(Math.abs(mid.z - 4.107) < 0.01 * 4.107, `Z ${mid.z} at 0.5`);
  assert.ok(Math.abs(mid.rate - mid.enskog) < 0.02 * mid.enskog, 'Enskog within 2 %');
  // 3. Heated: kT doubles, Z stays, the collisions come sqrt(2) times as often.
  await page.click('#heat');
  const hot = await measured(page, 200000);
  show('heated', hot);
  assert.ok(Math.abs(hot.kT / mid.kT - 2) < 1e-9);
  assert.ok(Math.abs(hot.z - mid.z) < 4 * Math.hypot(hot.error, mid.error), `Z ${mid.z} then ${hot.z}`);
  assert.ok(Math.abs(hot.rate / mid.rate - Math.SQRT2) < 0.02, `rate ratio ${hot.rate / mid.rate}`);
  assert.ok(Math.abs(hot.drift) < 1e-12);
  // 4. Compressed to 0.72, coloured by psi6: Z far above Henderson's, order appears.
  await page.select('#colour', 'psi6');
  await goTo(page, 0.72);
  const dense = await measured(page, 300000);
  show('eta 0.72', dense);
  assert.ok(dense.z > 9 && dense.z < 12, `Z ${dense.z} at 0.72`);
  assert.ok(dense.psi6 > mid.psi6, `psi6 ${mid.psi6} at 0.5, ${dense.psi6} at 0.72`);
  assert.ok(dense.smallest >= 1 - 1e-12);
  assert.ok(dense.z < 0.9 * (1 + 0.72 * 0.72 / 8) / (0.28 * 0.28), 'well below Henderson');
  assert.ok(dense.rate < 0.9 * dense.enskog, `rate ${dense.rate} against Enskog ${dense.enskog}`);
  await page.close();

  // 5. Beside the classroom step: 400 discs at 0.5, ten time units.
  const side = await openPage(site.browser, `${site.url}lab.html?n=400&eta=0.5&seed=1&speed=9`);
  await waitUntil(side.page, () => window.labPage && labPage.ready, 'the lab page');
  await side.page.click('#side-by-side');
  await side.page.click('#play');
  await waitUntil(side.page, () => labPage.gas.classicTime() >= 10, 'ten time units beside the classroom step', 120000);
  await side.page.click('#play');
  const both = await side.page.evaluate(() => ({ classic: labPage.gas.classicEnergyDrift(), classicZ: labPage.gas.classicZ(),
    classicCollisions: labPage.gas.classicCollisions(), exact: labPage.gas.energyDrift(), z: labPage.gas.z(),
    collisions: labPage.gas.collisions(), t: labPage.gas.classicTime() }));
  console.log(`side by side at t ${both.t.toFixed(2)}: classroom step energy ${(100 * both.classic).toFixed(1)} %, Z ${both.classicZ.toFixed(3)}, ` +
    `${both.classicCollisions} collisions; exact drift ${both.exact.toExponential(1)}, Z ${both.z.toFixed(3)}, ${both.collisions} collisions`);
  assert.ok(both.classic < -0.03, `classroom step energy ${both.classic}`);
  assert.ok(both.classicZ < 1.5, `classroom step Z ${both.classicZ}`);
  assert.ok(both.classicCollisions < both.collisions / 5);
  assert.ok(Math.abs(both.exact) < 1e-12);
  assert.deepEqual(errors, []);
  await side.page.close();
});
