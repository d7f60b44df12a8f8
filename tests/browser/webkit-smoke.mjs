// The page in WebKitGTK (webkit.mjs): it starts, shows the native program's pictures, takes
// keys, keeps a save across a reload, its on-screen keys type into a text field, and its
// files panel lists, refuses, uploads and deletes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { QUIT, TO_MENU, runNative } from './support.mjs';
import { By, Key, startWebKit } from './webkit.mjs';


let page;
before(async () => {
  page = await startWebKit();
});
after(async () => {
  await page.close();
});

describe('the page in WebKit', () => {
  test('starts, shows the native pictures and takes keys', async () => {
    const native = runNative('shot start\n' + TO_MENU + 'shot menu\n' + QUIT);
    await page.open();
    await page.waitForPicture(native.shots.start, 'start-up screen');
    await page.settled();
    await page.keys(Key.ENTER);
    await page.settled();
    await page.keys('a');
    await page.settled();
    await page.waitForPicture(native.shots.menu, 'menu');
    assert.equal(await page.evaluate(() => document.getElementById('status').textContent), '');
  });

  test('keeps a saved experiment across a reload', async () => {
    const native = runNative(TO_MENU + 'key s\ntype exp1\nkey Enter\ntype y\nkey Enter\nkey Enter\n' + QUIT);
    for (const k of ['s', 'exp1', Key.ENTER, 'y', Key.ENTER, Key.ENTER]) {
      await page.keys(k);
      await page.settled();
    }
    await page.waitUntil(() => !Module.hsStorage().busy, 'the files to be stored');
    const saved = await page.evaluate(() => Array.from(FS.readFile('/work/exp1.mol')));
    assert.ok(Buffer.from(saved).equals(native.file('exp1.mol')), 'the same file as the native program saves');
    await page.open();
    const kept = await page.evaluate(() => Array.from(FS.readFile('/work/exp1.mol')));
    assert.ok(Buffer.from(kept).equals(native.file('exp1.mol')), 'kept across the reload');
  });

  test('offers keys for a number field and types with them', async () => {
    const native = runNative(TO_MENU + 'key c\nkey c\ntype 50\nkey Enter\nidle 200\nshot typed\n' +
      'type 0.5\nkey Enter\ntype 2000\nkey Enter\nkey a\nkey Enter\n' + QUIT);
    await page.open();
    await page.settled();
    for (const k of [Key.ENTER, 'a', 'c', 'c']) {
      await page.keys(k);
      await page.settled();
    }
    // The keys come with the field: the program may settle an instant before it asks for it.
    await page.waitUntil(() => document.querySelectorAll('#keys button').length > 0, 'the keys of a number field');
    const shown = await page.evaluate(() => [...document.querySelectorAll('#keys button')].map((b) => b.textContent));
    assert.deepEqual(shown, ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '.', '-', 'Backspace', 'Enter', 'Escape']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    for (const k of ['5', '0', 'Enter']) {
      await page.driver.findElement(By.css(`#keys button[data-key="${k}"]`)).click();
      await page.settled();
    }
    await page.waitForPicture(native.shots.typed, 'the count typed on the screen keys');
  });

  test('lists, refuses, uploads and deletes in the files panel', async () => {
    const click = async (css) => (await page.driver.findElement(By.css(css))).click();
    const message = (pattern) => page.waitUntil((p) => new RegExp(p).test(document.getElementById('files-message').textContent),
      `the message ${pattern}`, 30000, pattern);
    const upload = (name, text) => page.evaluate((n, t) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([t], n));
      const input = document.getElementById('upload');
      input.files = transfer.files;
      input.dispatchEvent(new Event('change'));
    }, name, text);
    await click('#files-open');
    await page.waitUntil(() => document.querySelectorAll('#file-rows tr').length === 2, 'the two files listed');
    const rows = await page.evaluate(() => Array.from(document.querySelectorAll('#file-rows tr'), (tr) => [tr.cells[0].textContent, tr.cells[1].textContent]));
    const size = await page.evaluate(() => FS.stat('/work/exp1.mol').size);
    assert.deepEqual(rows, [['exp1.mol', `${(size / 1024).toFixed(1)} kB`], ['tirvak.cfg', '61 bytes']]);
    await upload('toolongname.mol', 'x');
    await message('^Not uploaded: toolongname\\.mol: Load cannot open');
    await upload('up1.mol', 'y');
    await message('^Uploaded up1\\.mol');
    await click('button[aria-label="Delete up1.mol"]');
    await page.waitUntil(() => !document.getElementById('files-question').hidden, 'the question');
    await click('#question-yes');
    await message('^Deleted up1\\.mol');
    await page.waitUntil(() => !Module.hsStorage().busy, 'the files to be stored');
    assert.deepEqual(await page.evaluate(() => FS.readdir('/work').filter((n) => n[0] !== '.').sort()), ['exp1.mol', 'tirvak.cfg']);
  });
});
