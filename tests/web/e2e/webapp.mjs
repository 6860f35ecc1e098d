// The browser build as a phone web app, in Debian's headless chromium: the first visit over a slow
// line (200 KB/s, 150 ms) shows a moving progress bar and reaches the first frame in time; the page
// is installable (manifest, icons, an active service worker); it plays offline with the server
// stopped; a new build replaces every file of the old one together, at the next start and on the
// "Update" tap, and the save stays; without WebGL 2 the player reads what to try; the first touch
// of a phone-sized page goes full screen; blur and focus suspend and resume the audio; at a
// notched size the engine is told the bottom inset and the banner strip includes it.
//   node webapp.mjs <browser build folder> <output folder>
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {fail, launchBrowser, portrait, startServer, state, waitFor} from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const packer = path.resolve(here, '../../../app/web/pack-site.py');
const firstFrameLimitMs = 8000;
const line = {offline: false, latency: 150, downloadThroughput: 200 * 1000, uploadThroughput: 200 * 1000};

const [buildDir, out] = process.argv.slice(2);
if (!buildDir || !out) {
  console.error('usage: node webapp.mjs <browser build folder> <output folder>');
  process.exit(2);
}
fs.mkdirSync(out, {recursive: true});
const site = path.join(buildDir, 'site');
const hostDir = fs.readFileSync(path.join(buildDir, 'CMakeCache.txt'), 'utf8').match(/^TARN_HOST_BUILD_DIR:PATH=(.*)$/m)[1];

// Another build of the same game: the linker's output with a changed script, packed anew.
function otherBuild(name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarn-web-' + name + '-'));
  fs.cpSync(path.join(buildDir, 'link'), path.join(dir, 'link'), {recursive: true});
  fs.appendFileSync(path.join(dir, 'link', 'index.js'), `\n// build ${name}\n`);
  execFileSync('python3', [packer, path.join(dir, 'link'), path.join(hostDir, 'share/tarn/web'), path.join(dir, 'site')]);
  return {dir, site: path.join(dir, 'site')};
}
const siteFiles = (dir) => fs.readdirSync(dir).filter((f) => /\.[0-9a-f]{12}\.\w+$/.test(f));
const versionOf = (dir) => fs.readFileSync(path.join(dir, 'index.html'), 'utf8').match(/name="tarn-version" content="(\w+)"/)[1];
// Drawing-buffer pixels per CSS pixel, as the page runs.
const notched0Ratio = (s) => s.width / portrait.width;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// What the page runs on: its version, the hashed files it fetched, the caches it has.
const pageFacts = (page) => page.evaluate(async () => ({
  version: document.querySelector('meta[name="tarn-version"]').content,
  fetched: performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.split('/').pop()).filter((n) => /\.[0-9a-f]{12}\.\w+$/.test(n)),
  caches: await caches.keys(),
  controlled: !!navigator.serviceWorker.controller,
  save: localStorage.getItem('e2e-marker'),
}));

// `waiting`: a newer version may sit in its own cache beside this one until it takes over.
function checkVersion(facts, dir, name, waiting = false) {
  const version = versionOf(dir), files = siteFiles(dir);
  if (facts.version !== version) fail(`${name}: the page is version ${facts.version}, not ${version}`);
  const foreign = facts.fetched.filter((f) => !files.includes(f));
  if (foreign.length) fail(`${name}: the page of ${version} fetched files of another version: ${foreign}`);
  if (!facts.caches.includes('tarn-' + version) || facts.caches.length !== (waiting ? 2 : 1)) fail(`${name}: caches ${facts.caches}, not only tarn-${version}`);
}

let server = null;
const temporary = [];
let browser = null;
let exitCode = 0;
try {
  let address;
  ({server, address} = await startServer(site));
  const port = Number(new URL(address).port);
  browser = await launchBrowser();
  const page = await browser.newPage();
  const messages = [];
  page.on('console', (m) => messages.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => messages.push('page error: ' + e.message));
  await page.setViewport(portrait);

  // 1. The first visit over a slow line: the bar moves over the download, then the first frame.
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', line);
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  const t0 = Date.now();
  await page.goto(address, {waitUntil: 'domcontentloaded'});
  const samples = [];
  let midShot = false;
  for (;;) {
    const s = await page.evaluate(() => ({
      percent: Number(document.getElementById('bar').getAttribute('aria-valuenow')),
      first: (window.Module && Module.tarnFirstFrameMs) || 0,
    }));
    samples.push({t: Date.now() - t0, percent: s.percent});
    if (!midShot && s.percent >= 40 && s.percent <= 70) {
      await page.screenshot({path: path.join(out, 'loading-midway.png')});
      midShot = true;
    }
    if (s.first) break;
    if (Date.now() - t0 > 60000) fail(`no first frame within 60 s on the slow line (bar at ${s.percent}%)`);
    await sleep(200);
  }
  const firstFrame = await page.evaluate(() => Module.tarnFirstFrameMs);
  const loading = samples.filter((s) => s.percent < 100);
  const distinct = new Set(loading.map((s) => s.percent)).size;
  if (samples.some((s, i) => i > 0 && s.percent < samples[i - 1].percent)) fail('the progress bar went back');
  if (distinct < 10) fail(`the progress bar took only ${distinct} positions while loading`);
  // Moving throughout: from its first step to the full bar, never still for long.
  let still = 0, since = null;
  for (const s of loading.filter((s) => s.percent > 0)) {
    if (!since || s.percent !== since.percent) since = s;
    still = Math.max(still, s.t - since.t);
  }
  if (still > 2000) fail(`the progress bar stood still for ${still} ms while loading`);
  if (!midShot) fail('the bar was never seen half way');
  console.log(`slow line: first frame after ${Math.round(firstFrame)} ms, ${(bytes / 1e6).toFixed(2)} MB, bar at ${distinct} positions`);
  // The line's emulation is deterministic: about 5.8 s, most of it the 0.99 MB on the line, leaves
  // the limit room for a loaded machine's slower start-up.
  if (firstFrame > firstFrameLimitMs) fail(`slow line: the first frame took ${Math.round(firstFrame)} ms, over the ${firstFrameLimitMs} ms limit`);
  await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  await waitFor(page, 'the main game scene', (s) => s.mainGameRunning, 60);

  // 2. Installable: the manifest parses, its icons load, the service worker runs the page.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 30000});
  const manifest = await cdp.send('Page.getAppManifest');
  if (manifest.errors.length) fail(`manifest errors: ${JSON.stringify(manifest.errors)}`);
  const parsed = JSON.parse(manifest.data);
  const icons = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
    const r = await fetch(icon.src);
    const b = await createImageBitmap(await r.blob());
    return {src: icon.src, sizes: icon.sizes, got: `${b.width}x${b.height}`};
  })), parsed.icons);
  for (const icon of icons) if (icon.sizes !== icon.got) fail(`icon ${icon.src} is ${icon.got}, not ${icon.sizes}`);
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length) fail(`not installable: ${JSON.stringify(installabilityErrors)}`);
  console.log(`installable: ${parsed.name}, display ${parsed.display}, ${icons.length} icons, service worker active`);

  // 3. Full screen on the first touch of the phone-sized page; the settings switch follows it.
  await page.touchscreen.tap(195, 500);
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000}).catch(() => fail('the first touch did not go full screen'));
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 5000});
  console.log('full screen on the first touch, and out again');

  // 4. Audio: blur suspends the context, focus resumes it (after the touch allowed sound).
  const audio = async (event) => page.evaluate(async (name) => {
    window.dispatchEvent(new Event(name));
    await new Promise((r) => setTimeout(r, 300));
    return Module.tarnAudio.ctx.state;
  }, event);
  if (await audio('blur') !== 'suspended') fail('a blur left the audio running');
  if (await audio('focus') !== 'running') fail('focus did not resume the audio');
  console.log('audio suspended on blur, resumed on focus');

  // A save to keep across the updates: the game's own record and a marker beside it.
  await page.evaluate(() => localStorage.setItem('e2e-marker', 'kept'));
  const saveBefore = (await state(page)).clearCount;

  // 5. Offline: the static server stops and a reload still plays.
  server.kill();
  await new Promise((r) => server.once('exit', r));
  server = null;
  await page.reload({waitUntil: 'load'});
  await waitFor(page, 'the game offline', (s) => s.mainGameRunning, 60);
  await page.screenshot({path: path.join(out, 'offline.png')});
  checkVersion(await pageFacts(page), site, 'offline');
  console.log('offline: the reload plays with the server stopped');

  // 6. An update taken at the next start: the new worker installs in the background while the old
  // version plays on, then the next start runs the new version whole, with the save.
  const b = otherBuild('b');
  temporary.push(b.dir);
  ({server} = await startServer(b.site, port));
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => getComputedStyle(document.getElementById('update')).display !== 'none', {timeout: 60000})
    .catch(() => fail('the new version was not offered'));
  checkVersion(await pageFacts(page), site, 'while the update waits', true);
  await page.close();
  let next = null;
  for (let attempt = 0; attempt < 10; ++attempt) {
    next = await browser.newPage();
    await next.setViewport(portrait);
    await next.goto(address, {waitUntil: 'load'});
    const v = await next.evaluate(() => document.querySelector('meta[name="tarn-version"]').content);
    if (v === versionOf(b.site)) break;
    await next.close();
    next = null;
    await sleep(500);
  }
  if (!next) fail('the next start did not take the new version');
  await waitFor(next, 'the game after the update', (s) => s.mainGameRunning, 60);
  const afterB = await pageFacts(next);
  checkVersion(afterB, b.site, 'next start');
  if (afterB.save !== 'kept' || (await state(next)).clearCount !== saveBefore) fail('the update lost the save');
  console.log(`update at the next start: ${versionOf(site)} -> ${versionOf(b.site)}, save kept`);

  // 7. An update on the player's tap: the page reloads into the new version at once.
  const c = otherBuild('c');
  temporary.push(c.dir);
  server.kill();
  await new Promise((r) => server.once('exit', r));
  ({server} = await startServer(c.site, port));
  await next.reload({waitUntil: 'load'});
  await next.waitForSelector('#update button', {visible: true, timeout: 60000});
  await next.screenshot({path: path.join(out, 'update-offered.png')});
  // The offer covers no HUD: it lies inside the banner strip along the bottom.
  const offer = await next.evaluate(() => {
    const r = document.getElementById('update').getBoundingClientRect();
    return {top: r.top, bottom: r.bottom, left: r.left, right: r.right, width: innerWidth, height: innerHeight};
  });
  const stripCss = (await state(next)).banner[3] / notched0Ratio(await state(next));
  if (offer.top < offer.height - stripCss || offer.bottom > offer.height || offer.left < 0 || offer.right > offer.width)
    fail(`the update offer (${JSON.stringify(offer)}) is not inside the banner strip (the bottom ${stripCss} CSS px)`);
  await Promise.all([next.waitForNavigation({waitUntil: 'load', timeout: 60000}), next.click('#update button')]);
  await waitFor(next, 'the game after the tapped update', (s) => s.mainGameRunning, 60);
  const afterC = await pageFacts(next);
  checkVersion(afterC, c.site, 'tapped update');
  if (afterC.save !== 'kept' || (await state(next)).clearCount !== saveBefore) fail('the tapped update lost the save');
  console.log(`update on the tap: ${versionOf(b.site)} -> ${versionOf(c.site)}, save kept`);

  // 8. Installed look: the page in an app window of its own (no tabs, no address bar), which the
  // page sees as display-mode standalone, in portrait. The DevTools' emulated display mode is
  // not taken by media queries in this browser, so the window is a real one.
  const appBrowser = await launchBrowser(['--app=' + new URL(next.url()).origin + '/']);
  try {
    const [appPage] = await appBrowser.pages();
    await appPage.setViewport(portrait);
    await waitFor(appPage, 'the game in the app window, past its title card', (s) => s.mainGameRunning && !s.title, 60);
    if (!(await appPage.evaluate(() => matchMedia('(display-mode: standalone)').matches)))
      fail('the app window is not in display-mode standalone');
    await sleep(500);
    await appPage.screenshot({path: path.join(out, 'installed-portrait.png')});
    console.log('installed look: app window, display-mode standalone');
  } finally {
    await appBrowser.close();
  }
  const nextCdp = await next.createCDPSession();

  // 9. A notched phone: the engine gets the insets; the banner strip reaches over the bottom one.
  const notch = {top: 47, bottom: 34, left: 0, right: 0};
  await nextCdp.send('Emulation.setSafeAreaInsetsOverride', {insets: notch});
  const ratio = notched0Ratio(await state(next));
  const notched = await waitFor(next, 'the safe area of the notched screen', (s) => s.safeArea && Math.abs(s.safeArea[1] - notch.bottom * ratio) <= 1, 10);
  const height = notched.height;
  if (Math.abs(height - notched.safeArea[3] - (notch.top + notch.bottom) * ratio) > 1) fail(`the safe area ${notched.safeArea} leaves out other than the insets`);
  // The strip is the banner's 50 dp (a phone's shorter side counts as 360 of them) plus the inset;
  // the advert on it sits above the inset, clear of the home indicator.
  const insetPx = notch.bottom * ratio;
  const stripPx = (50 * Math.min(portrait.width, portrait.height) / 360 + notch.bottom) * ratio;
  const fitted = await waitFor(next, 'the banner strip and its advert on the notched screen',
                               (s) => s.banner && s.advert && s.bannerBacked && s.banner[3] > insetPx, 10);
  const strip = fitted.banner, advert = fitted.advert;
  await sleep(500);
  await next.screenshot({path: path.join(out, 'notched-bottom.png'), clip: {x: 0, y: 844 - 140, width: 390, height: 140}});
  console.log(`notched: safe area ${notched.safeArea}, banner strip ${strip} (${(strip[3] / ratio).toFixed(1)} CSS px, ` +
              `50 dp + ${notch.bottom} = ${(stripPx / ratio).toFixed(1)}), advert ${advert}`);
  if (!(strip[1] <= 0.5 && Math.abs(strip[3] - stripPx) <= ratio))
    fail(`the banner strip ${strip} is not 50 dp plus the bottom inset of ${insetPx} px (${stripPx} px)`);
  if (advert[1] < insetPx - 1 || advert[1] + advert[3] > strip[1] + strip[3] + 1)
    fail(`the advert ${advert} is not on the strip ${strip} above the bottom inset of ${insetPx} px`);
  await nextCdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {top: 0, bottom: 0, left: 0, right: 0}});

  // 10. No WebGL 2: the player's message, in the page's own look.
  const bare = await browser.newPage();
  await bare.setViewport(portrait);
  await bare.evaluateOnNewDocument(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) { return type === 'webgl2' ? null : get.call(this, type, ...rest); };
  });
  await bare.goto(address, {waitUntil: 'load'});
  const text = await bare.evaluate(() => !document.getElementById('message').hidden && document.getElementById('message').innerText);
  if (!text || !/another/.test(text) || !/hardware acceleration/.test(text)) fail(`without WebGL 2 the page says: ${text}`);
  await bare.screenshot({path: path.join(out, 'no-webgl2.png')});
  console.log('without WebGL 2: the player\'s message');

  const bad = messages.filter((m) => /^(warn|warning|error)/.test(m) || /^page error/.test(m));
  fs.writeFileSync(path.join(out, 'webapp-console.log'), messages.join('\n') + '\n');
  if (bad.length) fail(`the page logged warnings or errors: ${bad.slice(0, 5).join(' | ')}`);
} catch (e) {
  console.error('webapp: ' + e.message);
  exitCode = 1;
} finally {
  if (browser) await browser.close();
  if (server) server.kill();
  for (const dir of temporary) fs.rmSync(dir, {recursive: true, force: true});
}
process.exit(exitCode);
