// The page as one file that needs no server: the site's index.html with its
// styles, xterm.js, page.js and the four programs' modules (each a script
// with its WebAssembly in it) written into it.  It runs from file://, where
// a page may load nothing beside itself.
//
//   node web/single-file.mjs SITE MODULES OUTPUT
//
// SITE: the built site (build/web); MODULES: the single-file modules
// (pi_polygon.js, ...); OUTPUT: the page to write.
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [site, modules, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node web/single-file.mjs SITE MODULES OUTPUT');
  process.exit(2);
}
const programs = ['pi_polygon', 'pi_quadrature', 'pi_bounds', 'pi_montecarlo'];
const read = (file) => readFileSync(file, 'utf8');

// A script or a style inside the page ends at the first "</script" or
// "</style"; "<!--" in a script changes how the rest is read.  Written as
// "<\/" and "\x3C!--" they mean the same to JavaScript, in strings, regular
// expressions and comments alike.
const inlineScript = (text) => text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '\\x3C!--');
function inlineStyle(text) {
  if (/<\/style/i.test(text)) throw new Error('a style holds "</style"');
  return text;
}

// Replaces exactly one occurrence of `what`.
function replaceOnce(html, what, by) {
  const at = html.indexOf(what);
  if (at < 0 || html.indexOf(what, at + 1) >= 0) throw new Error(`index.html should hold ${what} once`);
  return html.slice(0, at) + by + html.slice(at + what.length);
}

let html = read(path.join(site, 'index.html'));
for (const sheet of ['xterm/xterm.css', 'page.css']) {
  html = replaceOnce(html, `<link rel="stylesheet" href="${sheet}">`,
                     `<style>\n${inlineStyle(read(path.join(site, sheet)))}</style>`);
}
// page.js imports xterm.js as a module; the import map gives it the module
// from the page itself.
const xterm = readFileSync(path.join(site, 'xterm', 'xterm.mjs')).toString('base64');
const importMap = { imports: { './xterm/xterm.mjs': `data:text/javascript;base64,${xterm}` } };
const scripts = [
  ...programs.map((name) => `<script>\n${inlineScript(read(path.join(modules, `${name}.js`)))}\n</script>`),
  `<script type="importmap">${JSON.stringify(importMap)}</script>`,
  `<script type="module">\n${inlineScript(read(path.join(site, 'page.js')))}\n</script>`,
];
html = replaceOnce(html, '<script type="module" src="page.js"></script>', scripts.join('\n'));
writeFileSync(output, html);
