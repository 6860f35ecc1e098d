// End-to-end run of the browser build in Debian's headless chromium, phone-sized (390x844 CSS
// pixels, pixel ratio 3, touch): the main game scene starts, a drag moves the player into the bills
// and the count on screen changes, the page turns to landscape and back with the frame following
// each turn, and a saved clear is there again after a reload, which opens the page in landscape.
// Screenshots are kept in the output folder.
//   node play.mjs <site folder> <output folder>
import fs from 'node:fs';
import path from 'node:path';
import {fail, launchBrowser, portrait, startServer, state, waitFor} from './browser.mjs';

const landscape = {...portrait, width: 844, height: 390};
// The page's ratio of 3, capped by the quality tier the game measured on this machine
// (Module.tarnQuality; app/web/WebMain.cpp): read once the game runs.
let pixelRatio = portrait.deviceScaleFactor;

// The frame the player sees at the page's current shape: the canvas, the game's screen and the
// main camera cover the whole page; the banner strip is a thin strip along the bottom edge; and
// above it the world is drawn, not the strip's background. Returns where the banner strip lies.
async function checkFrame(page, shape, name) {
  const width = shape.width * pixelRatio, height = shape.height * pixelRatio;
  const s = await waitFor(page, `${name} at ${width}x${height} pixels`,
                          (s) => s.width === width && s.height === height && s.banner && s.camera && s.bannerBacked && !s.title, 10);
  // A frame or two for the layout and the camera to settle on the new shape.
  await new Promise((r) => setTimeout(r, 500));
  const shot = await page.screenshot({path: path.join(out, name + '.png')});
  const now = await state(page);
  const same = (a, b) => a.length === b.length && a.every((v, i) => Math.abs(v - b[i]) <= 1);
  if (!same(now.canvas, [width, height])) fail(`${name}: the canvas is ${now.canvas}, not ${width}x${height}`);
  if (!same(now.camera, [0, 0, width, height])) fail(`${name}: the camera draws into ${now.camera}, not the whole ${width}x${height}`);
  const [bx, by, bw, bh] = now.banner;
  if (!same([bx, by, bw], [0, 0, width]) || !(bh > 0 && bh < 0.2 * height))
    fail(`${name}: the banner strip lies at ${now.banner}, not as a thin strip along the bottom of ${width}x${height}`);
  // The same read off the screenshot alone: the strip is the band along the bottom in the colour
  // of its edges, as high as the game says; above it no row is that colour from edge to edge
  // (what a strip fitted to another shape, or a stale viewport, leaves there).
  const drawn = await page.evaluate(async (png) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + png;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const {data} = g.getImageData(0, 0, img.width, img.height);
    const at = (x, y) => 4 * (y * img.width + x);
    const key = at(2, img.height - 3);
    const background = [data[key], data[key + 1], data[key + 2]];
    const isBackground = (x, y) => {
      const i = at(x, y);
      return Math.abs(data[i] - background[0]) + Math.abs(data[i + 1] - background[1]) + Math.abs(data[i + 2] - background[2]) < 24;
    };
    let strip = 0;
    while (strip < img.height && isBackground(2, img.height - 1 - strip) && isBackground(img.width - 3, img.height - 1 - strip)) ++strip;
    let rows = 0;
    for (let y = 0; y < img.height - strip; ++y) {
      let match = 0;
      for (let x = 0; x < img.width; x += 4) match += isBackground(x, y);
      if (match * 4 >= 0.98 * img.width) ++rows;
    }
    return {strip: strip / img.height, rows, background};
  }, Buffer.from(shot).toString('base64'));
  const drawnStrip = drawn.strip * height;
  if (Math.abs(drawnStrip - bh) > 3 || !(drawnStrip < 0.2 * height))
    fail(`${name}: the strip drawn along the bottom is ${Math.round(drawnStrip)} px high; the game places it ${bh} px high`);
  if (drawn.rows > 0) fail(`${name}: ${drawn.rows} rows above the banner strip are its background (${drawn.background})`);
  console.log(`${name}: ${width}x${height}, banner strip ${bh} px high`);
  return now.banner;
}

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node play.mjs <site folder> <output folder>');
  process.exit(2);
}
fs.mkdirSync(out, {recursive: true});

const {server, address} = await startServer(site);
const browser = await launchBrowser();
let exitCode = 0;
try {
  const page = await browser.newPage();
  const log = fs.createWriteStream(path.join(out, 'console.log'));
  page.on('console', (m) => log.write(m.text() + '\n'));
  page.on('pageerror', (e) => log.write('page error: ' + e.message + '\n'));
  await page.setViewport(portrait);

  await page.goto(address, {waitUntil: 'load'});
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.tarnFirstFrameMs, {timeout: 60000});
  const firstFrame = await page.evaluate(() => Module.tarnFirstFrameMs);
  console.log(`first frame after ${Math.round(firstFrame)} ms`);

  const main = await waitFor(page, 'the main game scene', (s) => s.mainGameRunning, 60);
  const quality = await page.evaluate(() => Module.tarnQuality);
  pixelRatio = Math.min(portrait.deviceScaleFactor, quality.maxPixelRatio);
  console.log(`quality ${quality.tier}: pixel ratio ${pixelRatio}`);
  const portraitStrip = await checkFrame(page, portrait, 'portrait');
  const hud = {x: 0, y: 0, width: 195, height: 110};
  const hudBefore = await page.screenshot({clip: hud});

  // A drag to the right from the middle of the screen: the player walks toward the bills.
  const start = {x: 195, y: 560};
  await page.touchscreen.touchStart(start.x, start.y);
  for (let i = 1; i <= 10; ++i) await page.touchscreen.touchMove(start.x + 6 * i, start.y);
  let moved = null;
  const until = Date.now() + 20000;
  while (Date.now() < until) {
    await page.touchscreen.touchMove(start.x + 60, start.y + (Date.now() % 2));
    moved = await state(page);
    if (moved.carried > 0) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  await page.touchscreen.touchEnd();
  if (!(moved.player[0] > main.player[0] + 0.5)) fail(`the drag did not move the player (${main.player} -> ${moved.player})`);
  if (!(moved.carried > 0)) fail('walking into the bills picked none up');
  await new Promise((r) => setTimeout(r, 500));
  const hudAfter = await page.screenshot({clip: hud});
  if (Buffer.compare(hudBefore, hudAfter) === 0) fail('the count on screen did not change');
  await page.screenshot({path: path.join(out, 'portrait-carrying.png')});
  console.log(`drag moved the player to x ${moved.player[0].toFixed(2)}, carrying ${moved.carried}`);

  // The page turns to landscape and back; the frame follows each turn.
  await page.setViewport(landscape);
  const turnedStrip = await checkFrame(page, landscape, 'landscape');
  await page.setViewport(portrait);
  const backStrip = await checkFrame(page, portrait, 'portrait-turned-back');
  if (backStrip[3] !== portraitStrip[3]) fail(`turned back, the banner strip is ${backStrip[3]} px high, not ${portraitStrip[3]}`);

  // A clear, played by the game's own bot, is saved and is still there after a reload.
  // Nothing is logged as a warning or an error while the stage is played.
  await page.goto(address + '?autoplay=1', {waitUntil: 'load'});
  const warnings = [];
  const onWarning = (m) => { if (m.type() === 'warn' || m.type() === 'warning' || m.type() === 'error') warnings.push(m.text()); };
  page.on('console', onWarning);
  const cleared = await waitFor(page, 'a clear by the bot', (s) => s.clearCount >= 1, Number(process.env.TARN_E2E_CLEAR_SECONDS || 240));
  page.off('console', onWarning);
  if (warnings.length) fail(`${warnings.length} console warnings or errors during the played stage, the first: ${warnings[0]}`);
  // Reloaded in landscape, so the game starts in that shape: the same frame as after the turn, and
  // a turn to portrait from there.
  await page.setViewport(landscape);
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.tarnFirstFrameMs, {timeout: 60000});
  const after = await waitFor(page, 'the game after the reload', (s) => s.mainGameRunning, 60);
  if (after.clearCount < cleared.clearCount) fail(`the clear was lost in the reload (${cleared.clearCount} -> ${after.clearCount})`);
  console.log(`clears after the reload: ${after.clearCount}`);
  const firstStrip = await checkFrame(page, landscape, 'landscape-first');
  if (firstStrip[3] !== turnedStrip[3]) fail(`turned to landscape, the banner strip was ${turnedStrip[3]} px high; opened in landscape, ${firstStrip[3]}`);
  await page.setViewport(portrait);
  const turnedFromLandscape = await checkFrame(page, portrait, 'portrait-after-landscape-first');
  if (turnedFromLandscape[3] !== portraitStrip[3]) fail(`turned from landscape, the banner strip is ${turnedFromLandscape[3]} px high, not ${portraitStrip[3]}`);
} catch (e) {
  console.error('e2e: ' + e.message);
  exitCode = 1;
} finally {
  await browser.close();
  server.kill();
}
process.exit(exitCode);
