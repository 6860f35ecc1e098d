// Frame rate of stage 1 in portrait (390x844, pixel ratio 3 capped at 2) in headless chromium with
// software WebGL 2, beside its baseline in the same run: a bare WebGL 2 clear-and-present loop at
// the same size. Also prints what a first visit downloads
// (compressed as the static server sends it) and the time to the first frame.
//   node bench-fps.mjs <site folder> [seconds]
import {launchBrowser, portrait, startServer, waitFor} from './browser.mjs';

const [site, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 10);
const {server, address} = await startServer(site);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewport(portrait);
  let bytes = 0;
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await page.goto(address, {waitUntil: 'load'});
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.tarnFirstFrameMs, {timeout: 60000});
  const firstFrame = await page.evaluate(() => Module.tarnFirstFrameMs);
  const start = await waitFor(page, 'the main game scene', (s) => s.mainGameRunning, 60);
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const end = await waitFor(page, 'the frame count', () => true, 5);
  const fps = (end.frames - start.frames) / ((Date.now() - t0) / 1000);
  console.log(`first visit download: ${(bytes / 1e6).toFixed(2)} MB (gzip)`);
  console.log(`first frame: ${Math.round(firstFrame)} ms after navigation`);
  console.log(`stage 1 portrait: ${fps.toFixed(1)} fps at ${start.width}x${start.height}`);

  // Baseline: a bare WebGL 2 loop at the same drawing-buffer size on a blank page.
  const base = await browser.newPage();
  await base.setViewport(portrait);
  const baseFps = await base.evaluate(async (w, h, ms) => {
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    document.body.appendChild(c);
    const gl = c.getContext('webgl2', {antialias: false});
    let frames = 0;
    const t0 = performance.now();
    await new Promise((done) => {
      function frame() {
        gl.clearColor(frames % 2, 0.5, 0.5, 1);
        gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
        ++frames;
        if (performance.now() - t0 < ms) requestAnimationFrame(frame);
        else done();
      }
      requestAnimationFrame(frame);
    });
    return frames / ((performance.now() - t0) / 1000);
  }, start.width, start.height, seconds * 1000);
  console.log(`baseline (bare WebGL 2 clear loop, same size): ${baseFps.toFixed(1)} fps`);
} finally {
  await browser.close();
  server.kill();
}
