// The manual's picture of the page (docs/manual/web-page.png): the browser build in Debian's
// chromium, the menu after the default start, the pointer away from the picture.
// Usage: node tests/browser/page-picture.mjs   (after scripts/test-web has built the site)
import { join } from 'node:path';
import { keys, openPage, pointerAway, settled, sourceDir, startBrowser } from './support.mjs';

const site = await startBrowser();
try {
  const { page } = await openPage(site.browser, site.url);
  await page.setViewport({ width: 760, height: 560 });
  await settled(page);
  await keys(page, 'Enter');
  await settled(page);
  await keys(page, 'a');
  await pointerAway(page);
  await settled(page);
  await page.screenshot({ path: join(sourceDir, 'docs/manual/web-page.png') });
  console.log('made docs/manual/web-page.png');
} finally {
  await site.close();
}
