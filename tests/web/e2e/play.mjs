// End-to-end run of the browser build in Debian's headless chromium, phone-sized (390x844 CSS
// pixels, pixel ratio 3, touch): the main game scene starts, a drag moves the player into the bills
// and the count on screen changes, the page turns to landscape, and a saved clear is there again
// after a reload. Screenshots are kept in the output folder.
//   node play.mjs <site folder> <output folder>
import fs from 'node:fs';
import path from 'node:path';
import {fail, launchBrowser, portrait, startServer, state, waitFor} from './browser.mjs';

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
  if (main.width !== 390 * 2 || main.height !== 844 * 2) {
    // Pixel ratio 3 is capped at 2 so software rendering stays fluid.
    fail(`the game sees ${main.width}x${main.height} pixels, not 780x1688`);
  }
  await new Promise((r) => setTimeout(r, 500));
  await page.screenshot({path: path.join(out, 'portrait.png')});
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

  // Landscape: the page turns and the game follows with the new size.
  await page.setViewport({...portrait, width: 844, height: 390});
  const turned = await waitFor(page, 'the landscape size', (s) => s.width > s.height, 10);
  await new Promise((r) => setTimeout(r, 500));
  await page.screenshot({path: path.join(out, 'landscape.png')});
  console.log(`landscape ${turned.width}x${turned.height}`);
  await page.setViewport(portrait);

  // A clear, played by the game's own bot, is saved and is still there after a reload.
  await page.goto(address + '?autoplay=1', {waitUntil: 'load'});
  const cleared = await waitFor(page, 'a clear by the bot', (s) => s.clearCount >= 1, Number(process.env.TARN_E2E_CLEAR_SECONDS || 240));
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.tarnFirstFrameMs, {timeout: 60000});
  const after = await waitFor(page, 'the game after the reload', (s) => s.frames > 0, 30);
  if (after.clearCount < cleared.clearCount) fail(`the clear was lost in the reload (${cleared.clearCount} -> ${after.clearCount})`);
  console.log(`clears after the reload: ${after.clearCount}`);
} catch (e) {
  console.error('e2e: ' + e.message);
  exitCode = 1;
} finally {
  await browser.close();
  server.kill();
}
process.exit(exitCode);
