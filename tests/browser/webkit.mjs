// The browser tests' driver of WebKitGTK (the engine of Safari): Debian's WebKitWebDriver and
// its MiniBrowser over WebDriver (selenium-webdriver as pinned in package-lock.json). It needs
// a display: scripts/test-web runs these tests under xvfb-run.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { Builder, By, Key } from 'selenium-webdriver';
import { serveSite } from '../../scripts/serve-site.mjs';
import { differences, pictureFromRgba, canvasRgbaInPage, sleep, webDir } from './support.mjs';

export const webkitDriver = process.env.HS_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
export const miniBrowser = process.env.HS_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
export { By, Key };

function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

/// The site on 127.0.0.1, WebKitWebDriver and one MiniBrowser session (fresh storage);
/// close() ends all three.
export async function startWebKit() {
  const server = await serveSite(join(webDir, 'site'));
  const port = await freePort();
  const service = spawn(webkitDriver, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'inherit'] });
  let driver = null;
  for (let i = 0; i < 100 && !driver; ++i) {
    try {
      driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
      }).build();
    } catch (e) {
      if (i === 99) throw e;
      await sleep(100);  // the driver is not listening yet
    }
  }
  const url = `http://127.0.0.1:${server.address().port}/`;
  const page = {
    driver,
    url,
    /// Runs fn(...args) in the page; its result.
    evaluate: (fn, ...args) => driver.executeScript(`return (${fn}).apply(null, arguments)`, ...args),
    /// Waits until fn(...args) is true in the page; fails with what it waited for.
    async waitUntil(fn, what, timeoutMs = 30000, ...args) {
      const end = Date.now() + timeoutMs;
      while (!(await page.evaluate(fn, ...args))) {
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await sleep(50);
      }
    },
    /// Opens the page and waits until its program has started.
    async open() {
      await driver.get(url);
      await page.waitUntil(() => !!(window.Module && Module.calledRun === true), 'the program to start');
    },
    /// Waits until the program has taken everything given to it and waits for input.
    settled: () => page.waitUntil(() => Module.hsWaiting(150), 'the program to wait for input'),
    /// The canvas as colour numbers.
    picture: async () => pictureFromRgba(await page.evaluate(canvasRgbaInPage)),
    /// Waits until the canvas shows the picture.
    async waitForPicture(expected, what, timeoutMs = 15000) {
      const end = Date.now() + timeoutMs;
      for (;;) {
        const d = differences(await page.picture(), expected);
        if (d.count === 0) return;
        if (Date.now() > end) throw new Error(`${what}: ${d.count} pixels differ, first ${d.first}`);
        await sleep(100);
      }
    },
    /// Keys typed into the focused element (selenium's names: 'a', Key.ENTER).
    keys: (...names) => driver.actions().sendKeys(...names).perform(),
    async close() {
      try {
        await driver.quit();
      } finally {
        service.kill();
        await new Promise((done) => server.close(done));
      }
    },
  };
  return page;
}
