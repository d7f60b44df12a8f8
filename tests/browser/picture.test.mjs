// The picture on the page at the sizes and device pixel ratios of a class's screens: it fills
// the limiting dimension of the space for it, is never cut off, draws every picture pixel the
// same size to within one device pixel (measured in a screenshot of a test pattern), and a
// click or tap lands on the picture pixel aimed at.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  differences, measurePicture, openPage, pointerAway, runNative, settled, startBrowser, waitForPicture, waitUntil,
  wholePointOn,
  TO_MENU,
} from './support.mjs';


let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site.close();
});

// The canvas and the stage (its space) in device pixels, and the page's own width.
async function boxes(page) {
  return page.evaluate(() => {
    const d = window.devicePixelRatio;
    const c = document.getElementById('screen').getBoundingClientRect();
    const s = document.getElementById('stage').getBoundingClientRect();
    const device = (r) => ({ left: r.left * d, top: r.top * d, right: r.right * d, bottom: r.bottom * d,
      width: r.width * d, height: r.height * d });
    return { canvas: device(c), stage: device(s), ratio: d, scrollWidth: document.documentElement.scrollWidth,
      innerWidth: window.innerWidth, smooth: getComputedStyle(document.getElementById('screen')).imageRendering };
  });
}

// Checks the picture at the present viewport; returns what was measured.
async function checkPicture(page, what, { whole = false } = {}) {
  await waitUntil(page, () => Module.hsPicture.fitted(), `${what}: the picture fitted`);
  const b = await boxes(page);
  const fill = Math.max(b.canvas.width / b.stage.width, b.canvas.height / b.stage.height);
  if (!whole) assert.ok(fill >= 0.9, `${what}: fills ${(100 * fill).toFixed(1)} % of the space`);
  // Never cut off: inside the stage, and the page no wider than the window.
  assert.ok(b.canvas.left >= b.stage.left - 0.5 && b.canvas.right <= b.stage.right + 0.5 &&
    b.canvas.top >= b.stage.top - 0.5 && b.canvas.bottom <= b.stage.bottom + 0.5, `${what}: inside its space`);
  assert.ok(b.scrollWidth <= b.innerWidth, `${what}: page ${b.scrollWidth} px wide in ${b.innerWidth}`);
  const scale = Math.min(Math.round(b.canvas.width) / 640, Math.round(b.canvas.height) / 480);
  const result = { what, width: Math.round(b.canvas.width), height: Math.round(b.canvas.height), scale, fill };
  if (scale < 1) {
    // Fewer device pixels than picture pixels: the smooth reduction, so none is dropped.
    assert.notEqual(b.smooth, 'pixelated', `${what}: smooth reduction`);
    return result;
  }
  const m = await measurePicture(page);
  for (const [name, runs, count, size] of [['columns', m.columns, 640, b.canvas.width], ['rows', m.rows, 480, b.canvas.height]]) {
    assert.equal(runs.length, count, `${what}: ${name} seen`);
    const least = Math.min(...runs), most = Math.max(...runs);
    assert.ok(most - least <= 1, `${what}: ${name} ${least} to ${most} device pixels`);
    if (whole) assert.equal(least, most, `${what}: ${name} of whole pixels`);
    const sum = runs.reduce((a, r) => a + r, 0);
    assert.ok(Math.abs(sum - Math.round(size)) <= 1, `${what}: ${name} cover ${sum} of ${size} device pixels`);
    result[name] = `${least}..${most}`;
  }
  return result;
}

// Viewports [CSS pixels] and device pixel ratios; touch for the phone and tablet sizes.
const SIZES = [
  { width: 1366, height: 768, deviceScaleFactor: 1 },
  { width: 1300, height: 1000, deviceScaleFactor: 1 },
  { width: 1300, height: 1000, deviceScaleFactor: 1.1 },
  { width: 1300, height: 1000, deviceScaleFactor: 1.25 },
  { width: 1300, height: 1000, deviceScaleFactor: 1.75 },
  { width: 1300, height: 1000, deviceScaleFactor: 2 },
  { width: 1300, height: 1000, deviceScaleFactor: 3 },
  { width: 1093, height: 614, deviceScaleFactor: 1.25 },  // 1366x768 at 125 % system scaling
  { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true },
  { width: 390, height: 844, deviceScaleFactor: 1 },
  { width: 320, height: 568, deviceScaleFactor: 2, hasTouch: true },
  { width: 320, height: 568, deviceScaleFactor: 1 },
  { width: 1024, height: 768, deviceScaleFactor: 2, hasTouch: true },
  { width: 768, height: 1024, deviceScaleFactor: 2, hasTouch: true },
  { width: 1920, height: 1080, deviceScaleFactor: 2 },
  { width: 3840, height: 2160, deviceScaleFactor: 1 },
];
const label = (v) => `${v.width}x${v.height} at ${v.deviceScaleFactor}`;

describe('the picture', () => {
  test('fills its space with pixels of one size at every size and ratio', async () => {
    const { page } = await openPage(site.browser, site.url);
    await settled(page);
    const seen = [];
    for (const viewport of SIZES) {
      await page.setViewport(viewport);
      seen.push(await checkPicture(page, label(viewport)));
    }
    for (const r of seen) {
      console.log(`${r.what}: ${r.width}x${r.height} device px, ${(100 * r.fill).toFixed(1)} % of its space, ` +
        `${r.scale.toFixed(3)} per pixel` + (r.columns ? `, columns ${r.columns}, rows ${r.rows}` : ', smooth'));
    }
    await page.close();
  });

  test('keeps whole device pixels per picture pixel when asked, and the choice across a reload', async () => {
    const { page } = await openPage(site.browser, site.url, { width: 1300, height: 1000, deviceScaleFactor: 1.25 });
    await settled(page);
    await page.click('#whole');
    // Ratios at which the browser can keep a whole factor's size exactly (at 1.1 or 3 it
    // cannot: there the next larger size it keeps, a few picture pixels a device pixel more).
    for (const viewport of [SIZES[3], SIZES[0], SIZES[5], { width: 390, height: 844, deviceScaleFactor: 2 }]) {
      await page.setViewport(viewport);
      const r = await checkPicture(page, `whole pixels, ${label(viewport)}`, { whole: true });
      assert.equal(r.scale, Math.floor(r.scale), `${r.what}: a whole factor, ${r.scale}`);
    }
    // Where not even one device pixel per picture pixel fits, the picture is still whole.
    await page.setViewport({ width: 320, height: 568, deviceScaleFactor: 1 });
    await checkPicture(page, 'whole pixels, 320x568 at 1');
    await page.reload();
    await waitForStart(page);
    assert.equal(await page.$eval('#whole', (e) => e.checked), true);
    await page.click('#whole');
    await page.setViewport(SIZES[3]);
    const r = await checkPicture(page, 'filling again');
    assert.notEqual(r.scale, Math.floor(r.scale));
    await page.close();
  });

  test('fills the screen in full screen', async () => {
    const { page } = await openPage(site.browser, site.url, { width: 1366, height: 768, deviceScaleFactor: 1 });
    await settled(page);
    await page.click('#full');
    await waitUntil(page, () => document.fullscreenElement !== null, 'full screen');
    const r = await checkPicture(page, 'full screen');
    const b = await boxes(page);
    assert.ok(b.canvas.height >= 0.9 * 768, `full screen: ${b.canvas.height} device px high`);
    // The help beside the picture is not in full screen.
    assert.equal(await page.evaluate(() => document.fullscreenElement.contains(document.getElementById('side'))), false);
    console.log(`full screen at 1366x768: ${r.width}x${r.height}`);
    await page.keyboard.press('F11');
    await waitUntil(page, () => document.fullscreenElement === null, 'the end of full screen');
    await page.close();
  });

  test('takes a click or tap on the picture pixel aimed at, at every size', async () => {
    // Help's button spans 494..556 x 219..229 and its window's OK 332..375 x 302..314; the
    // pixel left of the button is no button's.
    const native = runNative(TO_MENU + 'shot menu\nclick 493 224\nidle 100\nshot miss\nclick 494 219\nidle 200\n' +
      'shot help\nclick 375 314\nidle 200\nshot back\nkey x\nkey y\n');
    assert.equal(differences(native.shots.menu, native.shots.miss).count, 0);
    for (const viewport of [SIZES[0], SIZES[2], SIZES[4], SIZES[6], SIZES[8], SIZES[10], SIZES[13]]) {
      const { page } = await openPage(site.browser, site.url, viewport);
      const what = label(viewport);
      // The first of the picture pixels that a whole CSS pixel falls on.
      const press = async (pixels) => {
        let p = null;
        for (const [x, y] of pixels) if (!p) p = await wholePointOn(page, x, y);
        assert.ok(p, `${what}: no whole point on ${pixels}`);
        if (viewport.hasTouch) {
          await page.touchscreen.tap(p.x, p.y);
        } else {
          await page.mouse.click(p.x, p.y);
          await pointerAway(page);
        }
        await settled(page);
      };
      await settled(page);
      await page.keyboard.press('Enter');
      await settled(page);
      await page.keyboard.press('a');
      await settled(page);
      await pointerAway(page);
      await press([[493, 224], [492, 224], [493, 223], [492, 223]]);
      await waitForPicture(page, native.shots.miss, `${what}: beside the button`);
      await press([[494, 219], [494, 220], [495, 219], [495, 220]]);
      await waitForPicture(page, native.shots.help, `${what}: the button's corner`);
      await press([[375, 314], [374, 314], [375, 313], [374, 313]]);
      await waitForPicture(page, native.shots.back, `${what}: OK's corner`);
      await page.close();
    }
  });
});

async function waitForStart(page) {
  await waitUntil(page, () => window.Module && Module.calledRun === true, 'the program to start');
  await settled(page);
}
