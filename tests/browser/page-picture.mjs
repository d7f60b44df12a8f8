// The manual's pictures of the page: docs/manual/web-page.png (a laptop's 1366x768, the menu
// after the default start) and docs/manual/web-phone.png (a phone's 390x844 at twice the
// pixels, the file name of Save with the keys on the screen), in Debian's chromium, the
// pointer away from the picture.
// Usage: node tests/browser/page-picture.mjs   (after scripts/test-web has built the site)
import { join } from 'node:path';
import { keys, openPage, pointerAway, settled, sourceDir, startBrowser, waitUntil } from './support.mjs';

const site = await startBrowser();
try {
  const laptop = await openPage(site.browser, site.url, { width: 1366, height: 768 });
  await settled(laptop.page);
  await keys(laptop.page, 'Enter');
  await settled(laptop.page);
  await keys(laptop.page, 'a');
  await pointerAway(laptop.page);
  await settled(laptop.page);
  await laptop.page.screenshot({ path: join(sourceDir, 'docs/manual/web-page.png') });
  console.log('made docs/manual/web-page.png');

  const phone = await openPage(site.browser, site.url,
    { width: 390, height: 844, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  await settled(phone.page);
  await keys(phone.page, 'Enter');
  await settled(phone.page);
  await keys(phone.page, 'a');
  await settled(phone.page);
  await keys(phone.page, 's');
  await settled(phone.page);
  await keys(phone.page, 'e', 'x', 'p', '1');
  await settled(phone.page);
  await waitUntil(phone.page, () => Module.hsPicture.fitted(), 'the picture fitted');
  await phone.page.screenshot({ path: join(sourceDir, 'docs/manual/web-phone.png') });
  console.log('made docs/manual/web-phone.png');
} finally {
  await site.close();
}
