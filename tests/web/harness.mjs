// The browser tests' fixtures: the built site served on 127.0.0.1, and
// Debian's chromium driven headless by playwright-core.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '..', '..');
// playwright-core is installed with the page's packages (web/package.json).
const { chromium } = createRequire(path.join(root, 'web', 'package.json'))('playwright-core');
export const site = process.env.PI_WEB_DIR ?? path.join(root, 'build', 'web');
// The page in one file (script/build-web --single-file), opened without a server.
export const singleFile = pathToFileURL(path.join(site, 'pi-suite.html')).href;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm' };

// Serves `site` on a free port of 127.0.0.1; resolves to { url, close }.
export function serve() {
  const server = createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(site, name === '/' ? 'index.html' : name);
    if (!file.startsWith(site)) { response.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => server.close(done)),
  })));
}

// The chromium on PATH (or in PI_CHROMIUM), headless, with nothing that
// reaches out to the network.
export function findChromium() {
  if (process.env.PI_CHROMIUM) return process.env.PI_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

// The page speaks the browser's language: its pages here prefer Polish, as
// a Polish classroom's browser does (playwright's own default is en-US),
// unless a test asks for another locale.
export async function launch() {
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
  });
  const polish = { locale: 'pl-PL' };
  return {
    newContext: (options = {}) => browser.newContext({ ...polish, ...options }),
    newPage: (options = {}) => browser.newPage({ ...polish, ...options }),
    close: () => browser.close(),
  };
}

// Waits until `condition()` (run in the page) is truthy; fails after `ms`.
export async function waitFor(page, condition, arg, what, ms = 30000) {
  try {
    return await page.waitForFunction(condition, arg, { timeout: ms, polling: 20 });
  } catch (error) {
    const rows = await page.evaluate(() => window.piPage?.rows() ?? []).catch(() => []);
    throw new Error(`timed out waiting for ${what}; terminal:\n${rows.join('\n')}`);
  }
}

// The bytes the browser downloads through the link `selector`.
export async function download(page, selector) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return readFile(await file.path());
}
