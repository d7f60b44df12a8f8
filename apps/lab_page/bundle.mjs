// Bundles the lab page's script with the chart library at build time and puts it into the
// page's HTML, before the module's loader: emscripten then only adds its own script, and the
// page (also as one file) carries everything it runs.
// Usage: node bundle.mjs NODE_MODULES_DIR ENTRY SHELL_IN SHELL_OUT
// The packages come from the folder npm ci filled in the build tree (pinned in
// package-lock.json beside this file); nothing is fetched when the page runs.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [modules, entry, shellIn, shellOut] = process.argv.slice(2);
const require = createRequire(join(modules, 'bundle.cjs'));
const esbuild = require('esbuild');
const result = await esbuild.build({
  entryPoints: [entry],
  bundle: true,
  format: 'iife',
  target: 'es2020',
  nodePaths: [modules],
  loader: { '.css': 'text' },
  write: false,
  logLevel: 'warning',
  legalComments: 'inline',
});
const script = result.outputFiles[0].text;
if (/<\/script/i.test(script)) throw new Error('the bundle holds a closing script tag');
const marker = '<!-- the page script -->';
const shell = readFileSync(shellIn, 'utf8');
if (!shell.includes(marker)) throw new Error(`no "${marker}" in ${shellIn}`);
writeFileSync(shellOut, shell.replace(marker, () => `<script>\n${script}</script>`));
