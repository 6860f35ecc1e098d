// What the browser test and the frame-rate benchmark share: the loopback static server, Debian's
// headless chromium with software WebGL 2, and the game's state as the page reports it.
import {spawn} from 'node:child_process';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const serveScript = path.resolve(here, '../../../scripts/web-serve');

export const portrait = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

export function fail(message) {
  throw new Error(message);
}

export async function startServer(site, port = 0) {
  const server = spawn('python3', [serveScript, '--port', String(port), '--stop-after', '600', site], {stdio: ['ignore', 'pipe', 'inherit']});
  const address = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const m = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve(m[0]);
    });
    server.on('exit', (code) => reject(new Error('the static server ended with ' + code)));
  });
  return {server, address};
}

export const state = (page) => page.evaluate(() => JSON.parse(UTF8ToString(Module._tarn_web_state())));

export async function waitFor(page, what, test, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state(page).catch(() => null);
    if (s && test(s)) return s;
    if (Date.now() > until) fail(`${what} did not happen within ${seconds} s (last state ${JSON.stringify(s)})`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export function launchBrowser(extraArgs = []) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required', ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args});
}
