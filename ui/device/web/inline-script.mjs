// Build step: puts a script into a page before </body>, so the single file needs nothing beside
// it. It is kept as text (<script type="text/plain" id="ID">) that the page runs only when it
// needs it, so it costs the page's start nothing. Usage: node inline-script.mjs PAGE.html SCRIPT.js ID
import { readFileSync, writeFileSync } from 'node:fs';

const [page, script, id] = process.argv.slice(2);
const html = readFileSync(page, 'utf8');
const code = readFileSync(script, 'utf8');
// The script's text must not end the element early; nothing here is rewritten to avoid it.
if (/<\/script/i.test(code)) {
  console.error(`${script}: holds "</script", which would end the inline script`);
  process.exit(1);
}
const end = html.lastIndexOf('</body>');
if (end < 0) {
  console.error(`${page}: no </body>`);
  process.exit(1);
}
writeFileSync(page, html.slice(0, end) + `<script type="text/plain" id="${id}">` + code + '</script>\n' + html.slice(end));
