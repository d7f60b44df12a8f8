// A lesson by touch alone, at a phone's and a tablet's size: taps on the program's buttons,
// the page's on-screen keys where the program waits for typing, a tap for "Press key to
// continue...", and a held touch on a control. The native program, driven by the same clicks
// and keys, is the reference.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  canvasPicture, differences, openPage, pageFile, runNative, settled, sleep, startBrowser, stored, waitForOutput, waitForPicture,
  waitUntil, wholePointOn, W,
} from './support.mjs';

let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site.close();
});

// The middles of the buttons the lesson uses [screen pixels].
const OK = [354, 309], ACCIDENTAL = [240, 186], CALC = [583, 109], CONSTANTS = [473, 67];
const CHANGE = [297, 236], SAVE = [465, 124], LOAD = [465, 109], IMAGE = [583, 124];
const STEP_TIME_UP = [544, 232];

// The lesson: each step a click or keys for the native program, and what the page does.
const LESSON = [
  ['click', OK], ['click', ACCIDENTAL], ['click', CALC], ['continue'],
  ['click', CONSTANTS], ['click', CHANGE],
  ['type', 'number', '50'], ['type', 'number', '0.4'], ['type', 'number', '300'],
  ['click', ACCIDENTAL], ['click', OK], ['shot', 'changed'],
  ['click', SAVE], ['type', 'name', 'lesson'], ['type', 'name', 'y'], ['click', OK], ['shot', 'saved'],
  ['click', ACCIDENTAL],
  ['click', LOAD], ['type', 'name', 'lesson'], ['type', 'name', 'y'], ['click', OK], ['shot', 'loaded'],
];

function nativeScript() {
  let script = '';
  for (const [what, a, b] of LESSON) {
    if (what === 'click') script += `click ${a[0]} ${a[1]}\nidle 100\n`;
    if (what === 'continue') script += 'until-text Press key to continue\nkey Enter\n';
    if (what === 'type') script += `type ${b}\nkey Enter\n`;
    if (what === 'shot') script += `idle 200\nshot ${a}\n`;
  }
  return script + 'key x\nkey y\n';
}

// A point of whole CSS pixels on picture pixel (x, y) or one beside it.
async function pointNear(page, [x, y]) {
  let p = null;
  for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1], [-1, 0], [0, -1]]) p = p || await wholePointOn(page, x + dx, y + dy);
  return p;
}

// A tap on picture pixel (x, y) or one beside it.
async function tap(page, at) {
  const p = await pointNear(page, at);
  await page.touchscreen.tap(p.x, p.y);
}

// The on-screen key of that name (its accessible name), tapped.
async function tapKey(page, name) {
  const key = await page.$(`#keys button[data-key="${name === 'continue' ? 'Enter' : name}"]`);
  assert.ok(key, `the key ${name}`);
  assert.equal(await key.evaluate((b) => b.textContent), name, `the key's name ${name}`);
  const box = await key.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// The on-screen keys shown now.
const shownKeys = (page) => page.evaluate(() => {
  const panel = document.getElementById('keys');
  return panel && !panel.hidden ? [...panel.querySelectorAll('button')].map((b) => b.textContent) : [];
});

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const TABLET = { width: 1024, height: 768, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

describe('a lesson by touch alone', () => {
  const native = runNative(nativeScript());
  for (const [size, viewport] of [['a phone', PHONE], ['a tablet', TABLET]]) {
    test(`at ${size}'s size: place, run, go on, Change, Save and Load by name`, async () => {
      const { page, errors } = await openPage(site.browser, site.url, viewport);
      await settled(page);
      for (const [what, a, b] of LESSON) {
        if (what === 'click') {
          await tap(page, a);
        } else if (what === 'continue') {
          await waitForOutput(page, 'Press key to continue');
          await settled(page);
          assert.deepEqual(await shownKeys(page), ['continue'], 'the key to go on');
          // A tap on the picture goes on, as any key does.
          await tap(page, [320, 240]);
        } else if (what === 'type') {
          const keys = await shownKeys(page);
          const expected = a === 'number'
            ? ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '.', '-', 'Backspace', 'Enter', 'Escape']
            : [...'1234567890qwertyuiopasdfghjklzxcvbnm', 'Backspace', 'Enter', 'Escape'];
          assert.deepEqual(keys, expected, `the keys for a ${a}`);
          // Every key whole on the screen.
          const outside = await page.evaluate(() => [...document.querySelectorAll('#keys button')]
            .filter((k) => { const r = k.getBoundingClientRect(); return r.left < 0 || r.right > window.innerWidth; })
            .map((k) => k.textContent));
          assert.deepEqual(outside, [], `${size}: keys beyond the screen's edge`);
          // A real text input holds the focus, so a device's own keyboard can open.
          assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
          for (const ch of b) await tapKey(page, ch);
          await tapKey(page, 'Enter');
        } else if (what === 'shot') {
          await settled(page);
          await waitForPicture(page, native.shots[a], `${size}: ${a}`);
        }
        await settled(page);
      }
      assert.deepEqual(await shownKeys(page), [], 'no keys over the menu');
      await stored(page);
      assert.ok((await pageFile(page, 'lesson.mol')).equals(native.file('lesson.mol')), 'the saved experiment');
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('a held touch on a control repeats as a held mouse button does', async () => {
    // The step time's "+" in the animation, held 0.75 s: once at once, then from 0.4 s on
    // ten times a second, five times in all (give or take the test's own timing; a repeat at
    // every step would reach the largest step time, as ten presses do).
    const shots = 'key Enter\nkey a\nkey i\nidle 200\n' +
      [...Array(10).keys()].map((n) => `key +\nidle 200\nshot plus${n + 1}\n`).join('') + 'key s\nkey x\nkey y\n';
    const presses = runNative(shots).shots;
    const { page } = await openPage(site.browser, site.url, PHONE);
    await settled(page);
    await page.keyboard.press('Enter');
    await settled(page);
    await page.keyboard.press('a');
    await settled(page);
    await page.keyboard.press('i');
    await sleep(300);
    const p = await pointNear(page, STEP_TIME_UP);
    await page.touchscreen.touchStart(p.x, p.y);
    await sleep(750);
    await page.touchscreen.touchEnd();
    await sleep(300);
    // Only the step time's figure is compared: the animation goes on around it.
    const area = (picture) => {
      const out = [];
      for (let y = 228; y <= 238; ++y) for (let x = 565; x <= 638; ++x) out.push(picture[y * W + x]);
      return Int16Array.from(out);
    };
    const shown = area(await canvasPicture(page));
    const acts = [...Array(10).keys()].map((n) => n + 1).filter((n) => {
      const expected = area(presses[`plus${n}`]);
      return shown.every((v, i) => v === expected[i]);
    });
    assert.equal(acts.length, 1, `the step time after the held touch matches ${acts} presses`);
    console.log(`a held touch of 0.75 s: ${acts[0]} acts`);
    assert.ok(acts[0] >= 3 && acts[0] <= 8, `${acts[0]} acts in 0.75 s`);
    await page.keyboard.press('s');
    await page.close();
  });

  test('Caps Lock is told beside the picture, which stays as it is', async () => {
    const { page } = await openPage(site.browser, site.url, TABLET);
    await settled(page);
    const before = await canvasPicture(page);
    const notice = () => page.$eval('#caps', (e) => !e.hidden && e.getBoundingClientRect().height > 0);
    assert.equal(await notice(), false);
    for (const [on, type] of [[true, 'keydown'], [true, 'keyup'], [false, 'keydown']]) {
      await page.evaluate((capsLock, kind) => window.dispatchEvent(
        new KeyboardEvent(kind, { key: 'CapsLock', modifierCapsLock: capsLock })), on, type);
      assert.equal(await notice(), on, `${type} with Caps Lock ${on ? 'on' : 'off'}`);
    }
    await settled(page);
    assert.equal(differences(await canvasPicture(page), before).count, 0, 'the picture unchanged');
    await page.close();
  });

  test('a run is stopped with the Escape key on the screen', async () => {
    const { page } = await openPage(site.browser, site.url, PHONE);
    await settled(page);
    // A run far longer than the test (as in page.test.mjs): 100 molecules on a grid, step 0
    // of 50 million, loaded from a data file.
    await page.evaluate(() => {
      let text = '50000000\r\n0\r\n100\r\n' + Math.sqrt(200) + '\r\n0.1\r\n';
      for (let k = 0; k < 100; ++k) {
        const a = (2 * Math.PI * k) / 100;
        text += `${Math.cos(a)}\r\n${Math.sin(a)}\r\n${0.7 + 1.4 * (k % 10)}\r\n${0.7 + 1.4 * Math.floor(k / 10)}\r\n`;
      }
      FS.writeFile('/work/long.mol', text);
    });
    const type = async (text) => {
      for (const ch of text) await tapKey(page, ch);
      await tapKey(page, 'Enter');
    };
    for (const step of [() => tap(page, OK), () => tap(page, ACCIDENTAL), () => tap(page, LOAD), () => type('long'),
      () => type('y'), () => tap(page, OK)]) {
      await step();
      await settled(page);
    }
    await tap(page, CALC);
    await waitForOutput(page, 'Calculating');
    await waitUntil(page, () => Module.hsAwaited() === 4, 'the keys of a run');
    assert.deepEqual(await shownKeys(page), ['Escape']);
    await tapKey(page, 'Escape');
    await settled(page);
    const lines = await page.evaluate(() => Module.hsOutput);
    assert.ok(!lines.some((line) => line.includes('Press key to continue')), 'the run ended early');
    assert.deepEqual(await shownKeys(page), [], 'no keys over the menu');
    await page.close();
  });

  test('no keys come up while the menu and its windows take keys and clicks', async () => {
    const { page } = await openPage(site.browser, site.url, TABLET);
    await settled(page);
    await page.evaluate(() => {
      window.hsTold = [];
      const told = Module.hsAwaiting;
      Module.hsAwaiting = (what) => {
        hsTold.push(what);
        told(what);
      };
    });
    for (const k of ['Enter', 'a', 'h', 'Enter', 'g', 'w', 'v', 'm', 't', 'Enter', 'q', 'z']) {
      await page.keyboard.press(k);
      await sleep(150);
    }
    await tap(page, [527, 225]);  // Help
    await settled(page);
    await tap(page, OK);
    await settled(page);
    assert.deepEqual(await page.evaluate(() => hsTold), [], 'told to the keys');
    await page.close();
  });
});
