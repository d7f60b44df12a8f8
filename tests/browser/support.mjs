// Shared by the browser tests: the served site, Debian's chromium or firefox-esr through
// puppeteer-core (HS_BROWSER=chromium, the default, or firefox), the picture on the page's
// canvas as colour numbers, and the native headless program as the reference for the same
// moment.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serveSite } from '../../scripts/serve-site.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const sourceDir = resolve(here, '../..');
/// The browser build's output and the native build's headless program (overridable).
export const webDir = process.env.HS_WEB_DIR || join(sourceDir, 'build/web');
export const nativeHeadless = process.env.HS_NATIVE_HEADLESS || join(sourceDir, 'build/release/hardspheres-headless');
export const chromium = process.env.HS_CHROMIUM || '/usr/bin/chromium';
export const firefox = process.env.HS_FIREFOX || '/usr/bin/firefox-esr';
/// The browser the tests drive: 'chromium' (over the DevTools protocol) or 'firefox' (over
/// WebDriver BiDi).
export const browserName = process.env.HS_BROWSER || 'chromium';

export const W = 640, H = 480;
/// The standard EGA/VGA colours, as the program's palette.
export const PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF];
/// The configuration the page holds on a first visit.
export const DEFAULT_CONFIG = '100\r\n 5.00000000000000E-0001\r\n 1.00000000000000E-0001\r\n2000\r\n';

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

export function freshDir(prefix) {
  return mkdtempSync(join(tmpdir(), `hs-${prefix}-`));
}

/// The site on 127.0.0.1 and the browser with a fresh profile; close() ends both.
export async function startBrowser() {
  const server = await serveSite(join(webDir, 'site'));
  const profile = freshDir('profile');
  const browser = browserName === 'firefox'
    ? await puppeteer.launch({ browser: 'firefox', executablePath: firefox, headless: true, userDataDir: profile })
    : await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      userDataDir: profile,
      // Root in a container has no user namespaces for chromium's sandbox.
      args: ['--no-sandbox', '--disable-dev-shm-usage', '--no-first-run', '--no-default-browser-check'],
    });
  return {
    browser,
    url: `http://127.0.0.1:${server.address().port}/`,
    async close() {
      await browser.close();
      await new Promise((done) => server.close(done));
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

const contextDownloads = new WeakMap();  // browser context -> its download folder

/// A page on url whose program has started (wasm loaded, storage read), as on a first visit:
/// a fresh browser context of its own (empty storage), closed with the page. Downloads go to
/// the returned folder. viewport: puppeteer's (width, height, deviceScaleFactor, hasTouch,
/// isMobile). tabOf: a page whose context (storage, downloads) the new page shares, as a
/// further tab of the same site, closed alone. prepare: a function run in the page before its
/// own scripts.
export async function openPage(browser, url, viewport = { width: 1300, height: 1000 }, { tabOf = null, prepare = null } = {}) {
  let page, downloads;
  if (tabOf) {
    page = await tabOf.browserContext().newPage();
    downloads = contextDownloads.get(tabOf.browserContext());
  } else {
    downloads = freshDir('downloads');
    const context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
    contextDownloads.set(context, downloads);
    page = await context.newPage();
    const closePage = page.close.bind(page);
    page.close = async () => {
      await closePage();
      await context.close();
    };
  }
  if (prepare) await page.evaluateOnNewDocument(prepare);
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await waitUntil(page, () => window.Module && Module.calledRun === true, 'the program to start');
  return { page, downloads, errors };
}

/// Waits until fn (run in the page) is true; fails with what it waited for.
export async function waitUntil(page, fn, what, timeoutMs = 30000, ...args) {
  try {
    await page.waitForFunction(fn, { timeout: timeoutMs, polling: 50 }, ...args);
  } catch (e) {
    throw new Error(`timed out waiting for ${what}: ${e.message}`);
  }
}

/// Waits until the program has taken everything given to it and waits for input.
export async function settled(page) {
  await waitUntil(page, () => Module.hsWaiting(150), 'the program to wait for input');
}

/// A script's way to the menu (the author window closed, the Accidental placement chosen)
/// and out of the program, for the native headless program.
export const TO_MENU = 'key Enter\nkey a\n';
export const QUIT = 'key x\nkey y\n';

/// The same way to the menu on the page, each key once the program waits for it.
export async function toMenu(page) {
  await settled(page);
  await keys(page, 'Enter');
  await settled(page);
  await keys(page, 'a');
  await settled(page);
}

/// Waits until the program has written a line containing text.
export async function waitForOutput(page, text, timeoutMs = 60000) {
  await waitUntil(page, (t) => Module.hsOutput.some((line) => line.includes(t)), `the line "${text}"`, timeoutMs, text);
}

/// Run in the page: the canvas's RGBA bytes in base64.
export function canvasRgbaInPage() {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let text = '';
  for (let i = 0; i < data.length; i += 32768) text += String.fromCharCode.apply(null, data.subarray(i, i + 32768));
  return btoa(text);
}

/// The canvas's RGBA bytes in base64 as colour numbers (a pixel outside the palette is -1).
export function pictureFromRgba(base64) {
  const bytes = Buffer.from(base64, 'base64');
  const index = new Map(PALETTE.map((rgb, c) => [rgb, c]));
  const picture = new Int16Array(W * H);
  for (let i = 0; i < W * H; ++i) {
    const rgb = (bytes[4 * i] << 16) | (bytes[4 * i + 1] << 8) | bytes[4 * i + 2];
    picture[i] = index.has(rgb) && bytes[4 * i + 3] === 255 ? index.get(rgb) : -1;
  }
  return picture;
}

/// The canvas as colour numbers (a pixel outside the palette is -1).
export async function canvasPicture(page) {
  return pictureFromRgba(await page.evaluate(canvasRgbaInPage));
}

/// Pixels in which two pictures differ, with the first few for the message.
export function differences(a, b) {
  let count = 0;
  const first = [];
  for (let i = 0; i < W * H; ++i) {
    if (a[i] !== b[i]) {
      if (first.length < 5) first.push(`(${i % W},${Math.floor(i / W)}) ${a[i]} vs ${b[i]}`);
      ++count;
    }
  }
  return { count, first: first.join(', ') };
}

/// Waits until the canvas shows the picture; fails with the differences of the last look.
export async function waitForPicture(page, expected, what, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  for (;;) {
    last = differences(await canvasPicture(page), expected);
    if (last.count === 0) return;
    if (Date.now() > end) throw new Error(`${what}: ${last.count} pixels differ, first ${last.first}`);
    await sleep(100);
  }
}

// The chunks of a PNG: its header, palette and inflated, unfiltered rows (bpp bytes a pixel).
// The rows of a PNG's IDAT chunks inflated and unfiltered (every filter type): `stride`
// bytes a row, `bpp` bytes a pixel (at least 1).
function unfilter(idat, stride, height, bpp) {
  const raw = inflateSync(Buffer.concat(idat));
  const rows = new Uint8Array(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const v = raw[y * (stride + 1) + 1 + i];
      const a = i >= bpp ? rows[y * stride + i - bpp] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= bpp && y > 0 ? rows[(y - 1) * stride + i - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + i] = (v + predictor) & 255;
    }
  }
  return rows;
}

function readPng(buffer) {
  let at = 8;
  let width = 0, height = 0, type = 0;
  const idat = [];
  let palette = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const chunk = buffer.toString('latin1', at + 4, at + 8);
    const data = buffer.subarray(at + 8, at + 8 + length);
    if (chunk === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      type = data[9];
      if (data[8] !== 8 || ![2, 3, 6].includes(type)) throw new Error('not an 8-bit indexed, RGB or RGBA PNG');
    } else if (chunk === 'PLTE') {
      palette = [];
      for (let i = 0; i < length; i += 3) palette.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    } else if (chunk === 'IDAT') {
      idat.push(data);
    }
    at += 12 + length;
  }
  const bpp = { 2: 3, 3: 1, 6: 4 }[type];
  const rows = unfilter(idat, width * bpp, height, bpp);
  return { width, height, type, bpp, palette, rows };
}

/// Reads an indexed PNG (any filter) into colour numbers, checking its palette.
export function decodePng(buffer) {
  const png = readPng(buffer);
  if (png.type !== 3) throw new Error('not an 8-bit indexed PNG');
  if (png.palette.slice(0, 16).some((rgb, c) => rgb !== PALETTE[c])) throw new Error('another palette');
  return { width: png.width, height: png.height, pixels: Int16Array.from(png.rows) };
}

/// Reads an RGB or RGBA PNG (a screenshot) into 0xRRGGBB numbers.
export function decodeRgbPng(buffer) {
  const png = readPng(buffer);
  if (png.type === 3) throw new Error('an indexed PNG');
  const pixels = new Int32Array(png.width * png.height);
  for (let i = 0; i < pixels.length; ++i) {
    const at = i * png.bpp;
    pixels[i] = (png.rows[at] << 16) | (png.rows[at + 1] << 8) | png.rows[at + 2];
  }
  return { width: png.width, height: png.height, pixels };
}

/// Runs the native headless program on the script in a fresh folder holding config as
/// tirvak.cfg; its standard output, shots (as colour numbers) and files.
export function runNative(script, config = DEFAULT_CONFIG) {
  const dir = freshDir('native');
  writeFileSync(join(dir, 'tirvak.cfg'), config);
  writeFileSync(join(dir, 'script.txt'), script);
  const out = execFileSync(nativeHeadless, ['--shots', 'shots', 'script.txt'], { cwd: dir, encoding: 'latin1', timeout: 120000 });
  const shots = {};
  if (existsSync(join(dir, 'shots'))) {
    for (const name of readdirSync(join(dir, 'shots'))) {
      shots[name.replace(/\.png$/, '')] = decodePng(readFileSync(join(dir, 'shots', name))).pixels;
    }
  }
  const file = (name) => readFileSync(join(dir, name));
  return { out, lines: out.split('\n').slice(0, -1), shots, file, dir };
}

/// Types keys as a person does (one key event each; names as puppeteer's: 'Enter', 'a').
export async function keys(page, ...names) {
  for (const name of names) await page.keyboard.press(name);
}

/// Types a text character by character.
export async function type(page, text) {
  for (const ch of text) await page.keyboard.press(ch);
}

/// Saves (key 's') or loads (key 'l') the experiment of that name, answering Yes, and closes
/// the message, each step once the program waits for it.
export async function dataCommand(page, key, name) {
  await keys(page, key);
  await settled(page);
  await type(page, name);
  await keys(page, 'Enter');
  await settled(page);
  await type(page, 'y');
  await keys(page, 'Enter');
  await settled(page);
  await keys(page, 'Enter');
  await settled(page);
}

/// Viewport position of picture pixel (x, y): its middle, whatever the page's scale.
export async function at(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + (x + 0.5) * r.width / W, y: r.top + (y + 0.5) * r.height / H };
}

/// A left click on picture pixel (x, y), press and release at once.
export async function click(page, x, y) {
  const p = await at(page, x, y);
  await page.mouse.click(p.x, p.y);
}

/// The pointer away from the picture, so the program's cursor is not drawn.
export async function pointerAway(page) {
  await page.mouse.move(2, 2);
}

/// A file of the page's working folder (in the browser's storage), or null.
export async function pageFile(page, name) {
  const data = await page.evaluate((n) => {
    try {
      return Array.from(FS.readFile('/work/' + n));
    } catch (e) {
      return null;
    }
  }, name);
  return data === null ? null : Buffer.from(data);
}

/// Waits until every write of the program is in the browser's storage.
export async function stored(page) {
  await waitUntil(page, () => !Module.hsStorage().busy, 'the files to be stored');
}

/// Run in the page: the program's picture replaced (until the next call with false) by a test
/// pattern whose red channel tells a column's parity and green a row's (128 even, 255 odd),
/// so each picture pixel's extent can be found in a screenshot; blue 64 throughout.
export function stripesInPage(on) {
  if (!on) {
    if (window.hsShownBefore) Module.hsShow = window.hsShownBefore;
    window.hsShownBefore = null;
    return;
  }
  if (!window.hsShownBefore) window.hsShownBefore = Module.hsShow;
  Module.hsShow = () => {};
  const canvas = document.getElementById('screen');
  const image = new ImageData(canvas.width, canvas.height);
  for (let y = 0; y < canvas.height; ++y) {
    for (let x = 0; x < canvas.width; ++x) {
      const i = 4 * (y * canvas.width + x);
      image.data[i] = x % 2 ? 255 : 128;
      image.data[i + 1] = y % 2 ? 255 : 128;
      image.data[i + 2] = 64;
      image.data[i + 3] = 255;
    }
  }
  canvas.getContext('2d').putImageData(image, 0, 0);
}

/// Lengths of the runs of equal value in values, from the first to the last that
/// belongs (inside(v)); a value outside in between counts as a run of its own.
export function runLengths(values, inside) {
  let first = 0, last = values.length - 1;
  while (first <= last && !inside(values[first])) ++first;
  while (last >= first && !inside(values[last])) --last;
  const runs = [];
  for (let i = first; i <= last; ++i) {
    if (i > first && values[i] === values[i - 1]) {
      ++runs[runs.length - 1];
    } else {
      runs.push(1);
    }
  }
  return runs;
}

/// The picture as the screen shows it, measured on the stripes of stripesInPage in a
/// screenshot: the run of device pixels of each picture column along the middle row and of
/// each row along the middle column, and the stage's size [device pixels].
export async function measurePicture(page) {
  await page.evaluate(stripesInPage, true);
  await sleep(150);
  const shot = decodeRgbPng(Buffer.from(await page.screenshot({ encoding: 'base64' }), 'base64'));
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const s = document.getElementById('stage').getBoundingClientRect();
    const d = window.devicePixelRatio;
    return { x: (r.left + r.width / 2) * d, y: (r.top + r.height / 2) * d, ratio: d,
      stageLeft: s.left * d, stageTop: s.top * d, stageWidth: s.width * d, stageHeight: s.height * d };
  });
  await page.evaluate(stripesInPage, false);
  // Along the middle row and column of the canvas, within the stage (the page's bar and
  // panel have colours of their own).
  const row = Math.floor(box.y), column = Math.floor(box.x);
  const x0 = Math.max(0, Math.floor(box.stageLeft)), x1 = Math.min(shot.width, Math.ceil(box.stageLeft + box.stageWidth));
  const y0 = Math.max(0, Math.floor(box.stageTop)), y1 = Math.min(shot.height, Math.ceil(box.stageTop + box.stageHeight));
  const red = [], green = [];
  for (let x = x0; x < x1; ++x) red.push((shot.pixels[row * shot.width + x] >> 16) & 255);
  for (let y = y0; y < y1; ++y) green.push((shot.pixels[y * shot.width + column] >> 8) & 255);
  // Only the two stripe values belong to the picture.
  const stripe = (v) => v === 128 || v === 255;
  return {
    shotWidth: shot.width, shotHeight: shot.height, ratio: box.ratio,
    stageWidth: box.stageWidth, stageHeight: box.stageHeight,
    columns: runLengths(red, stripe), rows: runLengths(green, stripe),
    foreign: red.filter((v, i) => i > 0 && !stripe(v) && v !== 0).length,
  };
}

/// A point of whole CSS pixels (as puppeteer's touch and firefox's pointer send them) that
/// falls on picture pixel (x, y) as the page maps it, or null when none does (a picture
/// pixel smaller than a CSS pixel).
export async function wholePointOn(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  const pick = (start, size, n, target) => {
    for (let v = Math.floor(start + target * size / n); v <= Math.ceil(start + (target + 1) * size / n); ++v) {
      if (Math.floor((v - start) * n / size) === target) return v;
    }
    return null;
  };
  const px = pick(r.left, r.width, W, x), py = pick(r.top, r.height, H, y);
  return px === null || py === null ? null : { x: px, y: py };
}

/// A PNG of any colour type and filters as its header, palette and unfiltered rows, to
/// compare two encoders' pictures of the same pixels (their compressed bytes may differ).
export function pngImage(buffer) {
  let at = 8;
  let header = null, palette = Buffer.alloc(0);
  const idat = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const data = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') header = Buffer.from(data);
    if (type === 'PLTE') palette = Buffer.from(data);
    if (type === 'IDAT') idat.push(data);
    at += 12 + length;
  }
  const width = header.readUInt32BE(0), height = header.readUInt32BE(4);
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[header[9]];
  const bitsPerPixel = channels * header[8];
  const bpp = Math.max(1, bitsPerPixel >> 3);
  const stride = Math.ceil((width * bitsPerPixel) / 8);
  const rows = Buffer.from(unfilter(idat, stride, height, bpp));
  return { header, palette, rows };
}
