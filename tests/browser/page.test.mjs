// The browser build's page in the browser under test (chromium or firefox, see support.mjs),
// against the native headless program of the same moment: the same picture pixel for pixel,
// the same report, the same saved files.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  DEFAULT_CONFIG, W, H, at, canvasPicture, click, dataCommand, decodePng, differences, freshDir, keys, openPage,
  pageFile, pointerAway, runNative, settled, sleep, startBrowser, stored, waitForOutput,
  waitForPicture, waitUntil, webDir,
  QUIT, TO_MENU, toMenu,
} from './support.mjs';


let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site.close();
});

describe('the page', () => {
  test('shows the start-up screen as the native program does, with the default configuration', async () => {
    const native = runNative('shot start\n' + TO_MENU + 'shot menu\n' + QUIT);
    const { page, errors } = await openPage(site.browser, site.url);
    await waitForPicture(page, native.shots.start, 'start-up screen');
    // A first visit finds the default configuration in the folder.
    await stored(page);
    assert.equal((await pageFile(page, 'tirvak.cfg')).toString('latin1'), DEFAULT_CONFIG);
    await toMenu(page);
    await waitForPicture(page, native.shots.menu, 'menu after the default configuration was read');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('takes keys and clicks as the window does: placement, a graph, the exit prompt, the end', async () => {
    // Clicks reach the placement window, the graph button and the prompt's Yes; a key opens
    // the prompt. The same lines drive the native program.
    const native = runNative('key Enter\nclick 240 185\nidle 200\nshot placed\nclick 580 66\nidle 200\nshot graph\n' +
      'key x\nidle 200\nshot prompt\nclick 585 413\n');
    const { page, downloads } = await openPage(site.browser, site.url);
    await settled(page);
    await keys(page, 'Enter');
    await settled(page);
    await click(page, 240, 185);
    await settled(page);
    await pointerAway(page);
    await waitForPicture(page, native.shots.placed, 'placed by a click');

    await click(page, 580, 66);
    await settled(page);
    await pointerAway(page);
    await waitForPicture(page, native.shots.graph, 'graph opened by a click');

    // F12 downloads the screen as shown, without the cursor.
    await keys(page, 'F12');
    let names = [];
    for (let i = 0; i < 100 && !names.includes('screen-001.png'); ++i, await sleep(50)) names = readdirSync(downloads);
    assert.ok(names.includes('screen-001.png'), `downloaded: ${names}`);
    const png = decodePng(readFileSync(join(downloads, 'screen-001.png')));
    assert.equal(png.width, W);
    assert.equal(png.height, H);
    assert.equal(differences(png.pixels, native.shots.graph).count, 0, 'the downloaded picture');

    await keys(page, 'x');
    await settled(page);
    await waitForPicture(page, native.shots.prompt, 'exit prompt');

    // The program's own cursor is drawn while the pointer is over the picture.
    const p = await at(page, 300, 300);
    await page.mouse.move(p.x, p.y);
    await settled(page);
    const withCursor = await canvasPicture(page);
    const d = differences(withCursor, native.shots.prompt);
    assert.ok(d.count > 0 && d.count < 200, `cursor pixels: ${d.count}`);

    await click(page, 585, 413);
    await waitUntil(page, () => !document.getElementById('end').hidden, 'the end of the program');
    const closing = await page.$eval('#closing', (e) => e.textContent);
    assert.equal(closing, native.lines.slice(-4).join('\n'));
    // Starting again shows the start-up screen once more.
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await waitUntil(page, () => window.Module && Module.calledRun === true, 'the program to start again');
    const again = runNative('shot start\n' + TO_MENU + QUIT);
    await waitForPicture(page, again.shots.start, 'start-up screen after starting again');
    await page.close();
  });

  test('takes the keys typed as the program starts, on first visits too', async () => {
    // On a first visit the program writes the default configuration before its page backend
    // exists; the flush of that write gives the browser its thread.
    const native = runNative(TO_MENU + 'shot menu\n' + QUIT);
    for (let visit = 0; visit < 5; ++visit) {
      const downloads = freshDir('downloads');
      const context = await site.browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
      const page = await context.newPage();
      await page.setViewport({ width: 1300, height: 1000 });
      await page.goto(site.url);
      await page.waitForFunction(() => window.Module && Module.calledRun === true, { polling: 1, timeout: 30000 });
      await keys(page, 'Enter', 'a');
      await settled(page);
      await pointerAway(page);
      await waitForPicture(page, native.shots.menu, `visit ${visit + 1}: placed after Enter and a`);
      await context.close();
    }
  });

  test('makes a calculation run whose report equals the native one', async () => {
    const native = runNative(TO_MENU + 'key a\nuntil-text Press key to continue\nkey Enter\n' + QUIT);
    const { page } = await openPage(site.browser, site.url);
    await toMenu(page);
    await keys(page, 'a');
    await waitForOutput(page, 'Press key to continue');
    await keys(page, 'Enter');
    await settled(page);
    await keys(page, 'x', 'y');
    await waitUntil(page, () => !document.getElementById('end').hidden, 'the end of the program');
    const lines = await page.evaluate(() => Module.hsOutput);
    assert.ok(native.lines.length > 10, native.out);
    assert.deepEqual(lines, native.lines);
    await page.close();
  });

  test('with whole pixels, scales the picture by the largest whole factor that fits, also in full screen', async () => {
    const { page } = await openPage(site.browser, site.url);
    await page.click('#whole');
    const fits = () => page.evaluate(() => {
      const stage = document.getElementById('stage').getBoundingClientRect();
      const r = document.getElementById('screen').getBoundingClientRect();
      return { full: document.fullscreenElement === document.getElementById('column'), width: r.width,
        height: r.height, factor: Math.max(1, Math.floor(Math.min(stage.width / 640, stage.height / 480))) };
    });
    for (const [width, height] of [[1300, 1000], [1000, 700], [2000, 1600]]) {
      await page.setViewport({ width, height });
      await waitUntil(page, () => Module.hsPicture.fitted(), 'the picture fitted');
      const f = await fits();
      assert.deepEqual([f.width, f.height], [640 * f.factor, 480 * f.factor], `${width}x${height}`);
    }
    await settled(page);
    await page.click('#full');
    await waitUntil(page, () => document.fullscreenElement === document.getElementById('column'), 'full screen');
    await waitUntil(page, () => Module.hsPicture.fitted(), 'the picture fitted');
    const f = await fits();
    assert.ok(f.full);
    assert.deepEqual([f.width, f.height], [640 * f.factor, 480 * f.factor], 'full screen');
    await keys(page, 'F11');
    await waitUntil(page, () => document.fullscreenElement === null, 'the end of full screen');
    await page.close();
  });

  test('stops a long calculation run at Esc: the page stays live while the program computes', async () => {
    const { page } = await openPage(site.browser, site.url);
    await settled(page);
    // Far more steps than the test waits for. Start-up takes at most the steps the
    // histories hold, so the long run comes from a data file: 100 molecules on a grid in
    // the room of density 0.5, speed 1 in directions all round, step 0 of 50 million.
    await page.evaluate(() => {
      let text = '50000000\r\n0\r\n100\r\n' + Math.sqrt(200) + '\r\n0.1\r\n';
      for (let k = 0; k < 100; ++k) {
        const a = (2 * Math.PI * k) / 100;
        text += `${Math.cos(a)}\r\n${Math.sin(a)}\r\n${0.7 + 1.4 * (k % 10)}\r\n${0.7 + 1.4 * Math.floor(k / 10)}\r\n`;
      }
      FS.writeFile('/work/long.mol', text);
    });
    await toMenu(page);
    await dataCommand(page, 'l', 'long');
    await keys(page, 'a');
    await waitForOutput(page, 'Calculating');
    await sleep(300);
    await keys(page, 'Escape');
    await settled(page);
    const lines = await page.evaluate(() => Module.hsOutput);
    assert.ok(!lines.some((line) => line.includes('Press key to continue')), 'the run ended early');
    await page.close();
  });

  test('keeps a saved experiment across a reload, and loads it back', async () => {
    const save = 'key s\ntype exp1\nkey Enter\ntype y\nkey Enter\nkey Enter\n';
    const native = runNative(TO_MENU + save + QUIT);
    const { page } = await openPage(site.browser, site.url);
    await toMenu(page);
    await dataCommand(page, 's', 'exp1');
    await stored(page);
    const saved = await pageFile(page, 'exp1.mol');
    assert.ok(saved, 'exp1.mol in the folder');
    assert.ok(saved.equals(native.file('exp1.mol')), 'the same file as the native program saves');

    await page.reload();
    await waitUntil(page, () => window.Module && Module.calledRun === true, 'the program to start again');
    assert.ok((await pageFile(page, 'exp1.mol')).equals(saved), 'kept across the reload');
    // Another placement, then the saved experiment back: saved again, it is the same file.
    await toMenu(page);
    await dataCommand(page, 'l', 'exp1');
    await dataCommand(page, 's', 'copy');
    await stored(page);
    assert.ok((await pageFile(page, 'copy.mol')).equals(saved), 'loaded and saved again');
    // A saved file can be read and replaced as on a desktop system: saved over, it is
    // written anew.
    assert.equal(await page.evaluate(() => FS.stat('/work/copy.mol').mode & 0o777), 0o644);
    await page.evaluate(() => FS.writeFile('/work/copy.mol', 'other'));
    await dataCommand(page, 's', 'copy');
    await stored(page);
    assert.ok((await pageFile(page, 'copy.mol')).equals(saved), 'saved over the older file');
    const names = await page.evaluate(() => FS.readdir('/work'));
    assert.deepEqual(names.filter((n) => n.includes('tmp')), [], 'no temporary file left');
    await page.close();
  });

  test('downloads a file of the folder and takes an uploaded experiment into it', async () => {
    const dir = freshDir('upload');
    const native = runNative(TO_MENU + 'key s\ntype up1\nkey Enter\ntype y\nkey Enter\nkey Enter\n' + QUIT);
    writeFileSync(join(dir, 'up1.mol'), native.file('up1.mol'));
    writeFileSync(join(dir, 'toolongname.mol'), native.file('up1.mol'));
    const { page, downloads } = await openPage(site.browser, site.url);
    await settled(page);
    await page.click('#files-open');
    const input = await page.$('#upload');
    await input.uploadFile(join(dir, 'toolongname.mol'));
    await waitUntil(page, () => /^Not uploaded: toolongname\.mol: Load cannot open/.test(document.getElementById('files-message').textContent), 'the refusal');
    assert.equal(await pageFile(page, 'toolongname.mol'), null);
    await input.uploadFile(join(dir, 'up1.mol'));
    await waitUntil(page, () => /Uploaded up1\.mol/.test(document.getElementById('files-message').textContent), 'the upload');
    await stored(page);
    assert.ok((await pageFile(page, 'up1.mol')).equals(native.file('up1.mol')));

    await page.click('button[aria-label="Download up1.mol"]');
    let names = [];
    for (let i = 0; i < 100 && !names.includes('up1.mol'); ++i, await sleep(50)) names = readdirSync(downloads);
    assert.ok(readFileSync(join(downloads, 'up1.mol')).equals(native.file('up1.mol')));
    await page.close();
  });

  test('uses little processor time while the menu waits', async () => {
    const { page } = await openPage(site.browser, site.url);
    await toMenu(page);
    await sleep(500);
    const pids = browserProcesses(site.browser.process().pid);
    const seconds = 5;
    const before = cpuSeconds(pids);
    await sleep(seconds * 1000);
    const used = cpuSeconds(pids) - before;
    const percent = (100 * used) / seconds;
    console.log(`idle CPU of the browser while the menu waits: ${percent.toFixed(1)} % of one core`);
    assert.ok(percent < 15, `${percent.toFixed(1)} % of one core`);
    await page.close();
  });
});

describe('the single-file page', () => {
  test('works opened from a file and keeps its folder across a reload', async () => {
    const native = runNative('shot start\n' + TO_MENU + QUIT);
    const page = await site.browser.newPage();
    await page.setViewport({ width: 1300, height: 1000 });
    await page.goto(pathToFileURL(join(webDir, 'hardspheres.html')).href);
    await waitUntil(page, () => window.Module && Module.calledRun === true, 'the program to start');
    // The single file decodes its whole program from text first: on a loaded machine its
    // first picture can take longer than the site's.
    await waitForPicture(page, native.shots.start, 'start-up screen', 60000);
    await page.evaluate(() => FS.writeFile('/work/kept.mol', 'x'));
    await page.evaluate(() => FS.syncfs(false, () => {}));
    await stored(page);
    await sleep(300);
    await page.reload();
    await waitUntil(page, () => window.Module && Module.calledRun === true, 'the program to start again');
    assert.equal((await pageFile(page, 'kept.mol')).toString(), 'x');
    await page.close();
  });
});

// The browser's process and all below it.
function browserProcesses(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  const all = [];
  const open = [root];
  while (open.length) {
    const pid = open.pop();
    all.push(pid);
    open.push(...(children.get(pid) || []));
  }
  return all;
}

// User and system time of the processes [s].
function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // ended
    }
  }
  return ticks / 100;  // USER_HZ
}
