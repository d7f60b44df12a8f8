// The page's working folder shared by tabs, the files panel, the export in the page and the
// site without a network, in Debian's chromium.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { unzipSync } from 'fflate';
import {
  DEFAULT_CONFIG, browserName, dataCommand, freshDir, keys, openPage, pageFile, pngImage, runNative, settled, sleep, sourceDir,
  startBrowser, stored, type, waitForPicture, waitUntil, webDir,
  QUIT, TO_MENU, toMenu,
} from './support.mjs';

const nativeExport = process.env.HS_NATIVE_EXPORT || join(sourceDir, 'build/release/hardspheres-export');

let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site.close();
});

// A further tab of the same site beside page (the same browser context: storage, downloads).
async function anotherTab(page) {
  return openPage(site.browser, site.url, undefined, { tabOf: page });
}

// A tab that has not looked at the store again since it started (no message from the other
// tabs has come yet, it has not come to the front): what it keeps must not depend on having
// looked. Its looking on focus is kept for a focus event the test sends itself.
const DEAF = () => {
  delete window.BroadcastChannel;
  for (const target of [window, document]) {
    const listen = target.addEventListener;
    target.addEventListener = function (type, listener, options) {
      if (type !== 'focus' && type !== 'visibilitychange') return listen.call(this, type, listener, options);
      return listen.call(this, type === 'focus' ? 'test-focus' : 'test-visible', listener, options);
    };
  }
};
// Such a tab beside page, or the first tab of a fresh context.
async function deafTab(page = null) {
  return openPage(site.browser, site.url, undefined, { tabOf: page, prepare: DEAF });
}

// What a fresh tab beside page finds in the store.
async function storedFiles(page) {
  const { page: reader } = await anotherTab(page);
  const names = await reader.evaluate(() => FS.readdir('/work').filter((n) => n !== '.' && n !== '..').sort());
  const files = {};
  for (const n of names) files[n] = await pageFile(reader, n);
  await reader.close();
  return files;
}

// Waits until the download is complete; its bytes.
async function downloaded(folder, name) {
  for (let i = 0; i < 200; ++i, await sleep(50)) {
    const names = readdirSync(folder);
    if (names.includes(name) && !names.some((n) => n.endsWith('.crdownload'))) return readFileSync(join(folder, name));
  }
  throw new Error(`${name} not downloaded: ${readdirSync(folder)}`);
}

// Gives the page's upload field files made in the page (any name, any size).
async function upload(page, files) {
  await page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const f of list) {
      const bytes = f.size !== undefined ? new Uint8Array(f.size) : new TextEncoder().encode(f.text);
      transfer.items.add(new File([bytes], f.name));
    }
    const input = document.getElementById('upload');
    input.files = transfer.files;
    input.dispatchEvent(new Event('change'));
  }, files);
}

async function openFiles(page) {
  if (await page.$eval('#files-panel', (e) => e.hidden)) await page.click('#files-open');
  await waitUntil(page, () => !document.getElementById('files-panel').hidden, 'the files panel');
}

// The panel's rows: name, size and date texts.
async function rows(page) {
  return page.$$eval('#file-rows tr', (trs) => trs.map((tr) => Array.from(tr.cells).slice(0, 3).map((c) => c.textContent)));
}

async function message(page, pattern) {
  await waitUntil(page, (p) => new RegExp(p).test(document.getElementById('files-message').textContent),
    `the message ${pattern}`, 30000, pattern.source);
  return page.$eval('#files-message', (e) => e.textContent);
}

// The export tool of the native build on the file: its folder, summary and output names.
function nativeExportOf(name, bytes) {
  const exported = freshDir('export');
  writeFileSync(join(exported, name), bytes);
  const summary = execFileSync(nativeExport, [join(exported, name)], { encoding: 'latin1' });
  return { exported, summary, expected: readdirSync(exported).filter((n) => n !== name).sort() };
}

const SAVE = (name) => `key s\ntype ${name}\nkey Enter\ntype y\nkey Enter\nkey Enter\n`;

describe('tabs of the page', () => {
  test('a save in one tab and then in another keeps both files', async () => {
    const native = runNative(TO_MENU + SAVE('tab1') + SAVE('tab2') + QUIT);
    const a = (await openPage(site.browser, site.url)).page;
    const b = (await deafTab(a)).page;
    await toMenu(a);
    await toMenu(b);
    await dataCommand(a, 's', 'tab1');
    await stored(a);
    await dataCommand(b, 's', 'tab2');
    await stored(b);
    const files = await storedFiles(a);
    assert.deepEqual(Object.keys(files), ['tab1.mol', 'tab2.mol', 'tirvak.cfg']);
    assert.ok(files['tab1.mol'].equals(native.file('tab1.mol')));
    assert.ok(files['tab2.mol'].equals(native.file('tab2.mol')));
    // The other tab sees the new file too once it looks again (it comes to the front).
    await a.evaluate(() => window.dispatchEvent(new Event('focus')));
    await waitUntil(a, () => FS.readdir('/work').includes('tab2.mol'), 'tab2.mol in the first tab');
    await b.close();
    await a.close();
  });

  test('a tab that only writes the settings removes no file of another tab', async () => {
    const a = (await deafTab()).page;
    const b = (await anotherTab(a)).page;
    await toMenu(b);
    await dataCommand(b, 's', 'kept');
    await stored(b);
    const saved = await pageFile(b, 'kept.mol');
    // The first tab, which has not looked at the store since, then writes only its tirvak.cfg
    // (Save in the constants dialog).
    await toMenu(a);
    assert.equal(await pageFile(a, 'kept.mol'), null, 'not seen by the first tab');
    const before = await a.evaluate(() => FS.stat('/work/tirvak.cfg').mtime.getTime());
    await keys(a, 'c');
    await settled(a);
    await keys(a, 's');
    await settled(a);
    await keys(a, 'Enter');
    await settled(a);
    await waitUntil(a, (t) => FS.stat('/work/tirvak.cfg').mtime.getTime() > t, 'tirvak.cfg written', 30000, before);
    await stored(a);
    const files = await storedFiles(a);
    assert.ok(files['kept.mol'] && files['kept.mol'].equals(saved), 'kept.mol still stored');
    assert.equal(files['tirvak.cfg'].toString(), DEFAULT_CONFIG);
    await b.close();
    await a.close();
  });

  test('two saves at the same moment in two tabs keep both files', async () => {
    const a = (await deafTab()).page;
    const b = (await deafTab(a)).page;
    await toMenu(a);
    await toMenu(b);
    // Both wait at "Save a file ?"; the answers go in together.
    for (const [page, name] of [[a, 'same1'], [b, 'same2']]) {
      await keys(page, 's');
      await settled(page);
      await type(page, name);
      await keys(page, 'Enter');
      await settled(page);
      await type(page, 'y');
    }
    await Promise.all([keys(a, 'Enter'), keys(b, 'Enter')]);
    await Promise.all([settled(a), settled(b)]);
    await Promise.all([stored(a), stored(b)]);
    const files = await storedFiles(a);
    assert.ok(files['same1.mol'], 'same1.mol stored');
    assert.ok(files['same2.mol'], 'same2.mol stored');
    await b.close();
    await a.close();
  });

  test('an older tab does not bring back the file that a newer upload replaced', async () => {
    const a = (await deafTab()).page;
    await toMenu(a);
    await dataCommand(a, 's', 'shared');
    await stored(a);
    const older = await pageFile(a, 'shared.mol');
    // A second tab, opened later, replaces the file by an upload.
    const b = (await anotherTab(a)).page;
    await settled(b);
    await openFiles(b);
    const newer = Buffer.concat([older, Buffer.from('\r\n')]);
    await upload(b, [{ name: 'shared.mol', text: newer.toString('latin1') }]);
    await waitUntil(b, () => !document.getElementById('files-question').hidden, 'the question before replacing');
    await b.click('#question-yes');
    await message(b, /^Uploaded shared\.mol/);
    await stored(b);
    // The older tab writes, then saves another experiment.
    await a.evaluate(() => FS.writeFile('/work/tirvak.cfg', '100\r\n0.5\r\n0.1\r\n2000\r\n'));
    await dataCommand(a, 's', 'other');
    await stored(a);
    const files = await storedFiles(a);
    assert.ok(files['shared.mol'].equals(newer), 'the uploaded shared.mol is kept');
    assert.ok(files['other.mol'], 'other.mol stored');
    // Once it looks again (it comes to the front), the older tab holds the uploaded file too,
    // so its Load reads the newer one.
    await a.evaluate(() => window.dispatchEvent(new Event('test-focus')));
    await waitUntil(a, (n) => FS.readFile('/work/shared.mol').length === n, 'the newer file in the older tab', 30000,
      newer.length);
    await b.close();
    await a.close();
  });
});

describe('the files panel', () => {
  test('lists every file with its size and date; downloads and deletes after a question', async () => {
    const { page, downloads } = await openPage(site.browser, site.url);
    await toMenu(page);
    await dataCommand(page, 's', 'listed');
    await stored(page);
    await openFiles(page);
    const list = await rows(page);
    const stats = await page.evaluate(() => ['listed.mol', 'tirvak.cfg'].map((n) => {
      const s = FS.stat('/work/' + n);
      return [n, s.size, s.mtime.getTime()];
    }));
    assert.deepEqual(list.map((r) => r[0]), ['listed.mol', 'tirvak.cfg']);
    for (const [i, [name, size, mtime]] of stats.entries()) {
      assert.equal(list[i][1], size < 10000 ? `${size} bytes` : `${(size / 1024).toFixed(1)} kB`, name);
      const d = new Date(mtime);
      const two = (n) => String(n).padStart(2, '0');
      assert.equal(list[i][2], `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ` +
        `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`, name);
    }
    assert.equal(list[1][1], `${DEFAULT_CONFIG.length} bytes`);

    await page.click('button[aria-label="Download listed.mol"]');
    assert.ok((await downloaded(downloads, 'listed.mol')).equals(await pageFile(page, 'listed.mol')));

    // Delete asks first; Cancel keeps the file, Delete removes it here and from the store.
    await page.click('button[aria-label="Delete listed.mol"]');
    await waitUntil(page, () => !document.getElementById('files-question').hidden, 'the question');
    await page.click('#question-no');
    assert.ok(await pageFile(page, 'listed.mol'), 'kept after Cancel');
    await page.click('button[aria-label="Delete listed.mol"]');
    await waitUntil(page, () => !document.getElementById('files-question').hidden, 'the question');
    await page.click('#question-yes');
    await message(page, /^Deleted listed\.mol/);
    await stored(page);
    assert.equal(await pageFile(page, 'listed.mol'), null);
    assert.deepEqual((await rows(page)).map((r) => r[0]), ['tirvak.cfg']);
    assert.deepEqual(Object.keys(await storedFiles(page)), ['tirvak.cfg']);
    await page.close();
  });

  test('refuses uploads the program cannot use, and says why', async () => {
    const { page } = await openPage(site.browser, site.url);
    await settled(page);
    await openFiles(page);
    const cases = [
      // name, size (bytes) or text, the reason told
      { name: 'toolongname.mol', text: 'x', reason: /Load cannot open this name: it takes at most 8 characters/ },
      { name: 'a b.mol', text: 'x', reason: /Load cannot open this name/ },
      { name: 'abcdefghi', text: 'x', reason: /Load cannot open this name/ },
      { name: 'x.molecule', text: 'x', reason: /Load cannot open this name/ },
      { name: 'a\u0001.mol', text: 'x', reason: /control character/ },
      { name: 'tab\t.mol', text: 'x', reason: /control character/ },
      { name: 'big.mol', size: 64 * 1024 * 1024 + 1, reason: /only up to 64 MiB; this one has 67108865 bytes/ },
      { name: 'tirvak.cfg', size: 1024 * 1024 + 1, reason: /tirvak\.cfg is read only up to 1 MiB/ },
    ];
    for (const c of cases) {
      await upload(page, [c]);
      const told = await message(page, /^Not uploaded/);
      assert.match(told, c.reason, c.name);
      assert.ok(told.includes(c.name), `names ${JSON.stringify(c.name)}`);
      assert.equal(await page.evaluate(() => FS.readdir('/work').length), 3, `${JSON.stringify(c.name)} not written`);
      await page.evaluate(() => { document.getElementById('files-message').textContent = ''; });
    }
    // Names Load reaches are taken: the base of 8 with .mol added, a name typed whole (the
    // sizes at the limits are the program's unit tests').
    for (const c of [{ name: 'abcdefgh.mol', text: 'x' }, { name: 'run.dat', text: 'y' }]) {
      await upload(page, [c]);
      await message(page, new RegExp('^Uploaded ' + c.name.replace('.', '\\.')));
      assert.ok(await pageFile(page, c.name), c.name);
    }
    await page.close();
  });

  test('asks before an upload replaces a file; a bad tirvak.cfg is set right by the default', async () => {
    const native = runNative('shot start\n' + TO_MENU + 'shot menu\n' + QUIT);
    const { page } = await openPage(site.browser, site.url);
    await settled(page);
    await openFiles(page);
    // Cancel keeps the file of the folder.
    await upload(page, [{ name: 'tirvak.cfg', text: 'bad\r\n' }]);
    await waitUntil(page, () => !document.getElementById('files-question').hidden, 'the question');
    assert.match(await page.$eval('#question-text', (e) => e.textContent), /^Replace tirvak\.cfg \(61 bytes, .*\) with the uploaded file \(5 bytes\)\?/);
    await page.click('#question-no');
    await message(page, /^Kept the tirvak\.cfg/);
    assert.equal((await pageFile(page, 'tirvak.cfg')).toString(), DEFAULT_CONFIG);
    // Replace takes it; the program then ends at start.
    await upload(page, [{ name: 'tirvak.cfg', text: 'bad\r\n' }]);
    await waitUntil(page, () => !document.getElementById('files-question').hidden, 'the question');
    await page.click('#question-yes');
    await message(page, /^Uploaded tirvak\.cfg \(read when the program starts\)/);
    await stored(page);
    await page.reload();
    // The configuration is read once the author window is closed.
    await waitUntil(page, () => window.Module && Module.calledRun === true, 'the program to start again');
    await settled(page);
    await keys(page, 'Enter');
    await waitUntil(page, () => !document.getElementById('end').hidden, 'the end at start');
    assert.match(await page.$eval('#closing', (e) => e.textContent), /Runtime error 106/);
    // From the end, the panel puts the default back, and the program starts again.
    await page.click('#end-files');
    await waitUntil(page, () => !document.getElementById('files-panel').hidden, 'the files panel');
    await page.click('#restore-config');
    await waitUntil(page, () => !document.getElementById('files-question').hidden, 'the question');
    await page.click('#question-yes');
    await message(page, /^The default tirvak\.cfg is in the folder/);
    await stored(page);
    assert.equal((await pageFile(page, 'tirvak.cfg')).toString(), DEFAULT_CONFIG);
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await waitUntil(page, () => window.Module && Module.calledRun === true, 'the program to start again');
    await waitForPicture(page, native.shots.start, 'start-up screen');
    await toMenu(page);
    await waitForPicture(page, native.shots.menu, 'menu with the default configuration');
    await page.close();
  });
});

describe('the export in the page', () => {
  test('gives the export tool\'s files and summary for a saved experiment, in one zip', async () => {
    const native = runNative(TO_MENU + 'key a\nuntil-text Press key to continue\nkey Enter\n' + SAVE('run1') + QUIT);
    const { exported, summary, expected } = nativeExportOf('run1.mol', native.file('run1.mol'));
    assert.equal(expected.length, 8, `the tool's outputs: ${expected}`);

    const { page, downloads } = await openPage(site.browser, site.url);
    await settled(page);
    await openFiles(page);
    await upload(page, [{ name: 'run1.mol', text: native.file('run1.mol').toString('latin1') }]);
    await message(page, /^Uploaded run1\.mol/);
    await page.click('button[aria-label="Export run1.mol"]');
    const told = await message(page, /^Exported run1\.mol as run1-export\.zip \(9 files\)/);
    assert.ok(told.includes(summary.split('\n')[0]), told);
    const zip = unzipSync(new Uint8Array(await downloaded(downloads, 'run1-export.zip')));
    assert.deepEqual(Object.keys(zip).sort(), [...expected, 'run1-summary.txt'].sort());
    for (const name of expected) {
      const mine = Buffer.from(zip[name]), tool = readFileSync(join(exported, name));
      if (name.endsWith('.png')) {
        // The same pixels; the browser build's encoder packs them otherwise.
        const a = pngImage(mine), b = pngImage(tool);
        assert.ok(a.header.equals(b.header) && a.palette.equals(b.palette) && a.rows.equals(b.rows), `${name}'s pixels`);
      } else {
        assert.ok(mine.equals(tool), `${name} as the tool writes it`);
      }
    }
    assert.equal(Buffer.from(zip['run1-summary.txt']).toString('latin1'), summary.replace(/\n/g, '\r\n'));

    // A file that is no experiment is refused as the tool refuses it, and nothing downloaded.
    assert.equal(await page.$('button[aria-label="Export tirvak.cfg"]'), null, 'no export of the configuration');
    await upload(page, [{ name: 'broken.mol', text: 'no data\r\n' }]);
    await message(page, /^Uploaded broken\.mol/);
    await page.click('button[aria-label="Export broken.mol"]');
    assert.match(await message(page, /^Not exported/), /broken\.mol: Bad data file ! \(/);
    await sleep(300);
    assert.ok(!readdirSync(downloads).includes('broken-export.zip'));
    await page.close();
  });
});

describe('the export in the single file', () => {
  test('runs the export tool that the file carries', async () => {
    const native = runNative(TO_MENU + 'key a\nuntil-text Press key to continue\nkey Enter\n' + SAVE('one') + QUIT);
    const { expected } = nativeExportOf('one.mol', native.file('one.mol'));
    const { page } = await openPage(site.browser, pathToFileURL(join(webDir, 'hardspheres.html')).href);
    const result = await page.evaluate(async (bytes) => {
      const r = await Module.hsExport('one.mol', new Uint8Array(bytes));
      return { code: r.code, files: Object.keys(r.outputs).sort() };
    }, Array.from(native.file('one.mol')));
    assert.deepEqual(result, { code: 0, files: expected });
    await page.close();
  });
});

describe('the site without a network', () => {
  test('starts offline after a first visit, with its files, and exports', async () => {
    const native = runNative('shot start\n' + TO_MENU + QUIT);
    const { page } = await openPage(site.browser, site.url);
    assert.ok(await page.evaluate(() => Module.hsOffline.then((r) => r !== null)), 'the service worker keeps the site');
    assert.ok(await page.evaluate(async () => (await fetch('manifest.webmanifest').then((r) => r.json())).icons.length > 0));
    if (browserName === 'chromium') {
      // Chromium reads the manifest without an error and would install the site (but for the
      // test's private browser context).
      const session = await page.createCDPSession();
      assert.deepEqual((await session.send('Page.getAppManifest')).errors, []);
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((id) => id !== 'in-incognito'), []);
    }
    await toMenu(page);
    await dataCommand(page, 's', 'offline');
    await stored(page);
    const saved = await pageFile(page, 'offline.mol');
    await page.setOfflineMode(true);
    try {
      await page.reload();
      await waitUntil(page, () => window.Module && Module.calledRun === true, 'the program to start offline');
      await waitForPicture(page, native.shots.start, 'start-up screen offline');
      assert.ok((await pageFile(page, 'offline.mol')).equals(saved), 'the saved file is there');
      // The export, kept too, runs as the native tool does on the file.
      const result = await page.evaluate(async () => {
        const r = await Module.hsExport('offline.mol', FS.readFile('/work/offline.mol'));
        return { code: r.code, files: Object.keys(r.outputs).sort() };
      });
      const { expected } = nativeExportOf('offline.mol', saved);
      assert.ok(expected.length > 0);
      assert.deepEqual(result, { code: 0, files: expected });
    } finally {
      await page.setOfflineMode(false);
    }
    await page.close();
  });
});
