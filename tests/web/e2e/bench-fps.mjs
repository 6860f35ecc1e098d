// The browser build's figures in headless chromium with software WebGL 2, each beside its baseline
// in the same run:
// - what a first visit downloads (compressed as the static server sends it) and the time to the
//   first frame and to the playable main game over a 200 KB/s line with 150 ms latency, beside
//   the time the same bytes take on that line alone;
// - the frame rate of stage 1 in portrait on a 390x844 DPR-3 phone with the CPU slowed 4x from the
//   first start (the quality tier the game measures there picks its pixel ratio) beside a bare
//   WebGL 2 clear-and-present loop at the same drawing-buffer size and slowdown.
//   node bench-fps.mjs <site folder> [seconds]
import {launchBrowser, portrait, startServer, waitFor} from './browser.mjs';

const [site, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 10);
const line = {offline: false, latency: 150, downloadThroughput: 200 * 1000, uploadThroughput: 200 * 1000};
const slowdown = 4;
const {server, address} = await startServer(site);
const browser = await launchBrowser();
try {
  // A first visit over the slow line (a fresh profile: no cache, no service worker yet).
  const first = await browser.newPage();
  await first.setViewport(portrait);
  const cdp = await first.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', line);
  let bytes = 0, requests = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; ++requests; });
  const t0 = Date.now();
  await first.goto(address, {waitUntil: 'domcontentloaded'});
  await first.waitForFunction(() => typeof Module !== 'undefined' && Module.tarnFirstFrameMs, {timeout: 120000, polling: 100});
  const firstFrame = await first.evaluate(() => Module.tarnFirstFrameMs);
  await waitFor(first, 'the main game scene', (s) => s.mainGameRunning, 120);
  const playable = Date.now() - t0;
  const lineAlone = 1000 * bytes / line.downloadThroughput + line.latency;
  console.log(`first visit download: ${(bytes / 1e6).toFixed(2)} MB (compressed as served) in ${requests} requests`);
  console.log(`slow line (200 KB/s, 150 ms): first frame ${Math.round(firstFrame)} ms, main game playable ${playable} ms; ` +
              `baseline (those bytes on the line alone): ${Math.round(lineAlone)} ms`);
  await first.close();

  // Frame rate on a slow phone: the CPU slowed 4x from the first start, so the device check (which
  // picks the quality tier, and with it the pixel ratio) measures that phone; a fresh profile.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(portrait);
  // The probe's frame time the tier was picked by: a figure to compare builds by, as the tier
  // itself moves only at its thresholds.
  let probeMs = null;
  page.on('console', (m) => {
    const found = m.text().match(/Device performance: ([\d.]+) ms a probe frame/);
    if (found) probeMs = Number(found[1]);
  });
  const pageCdp = await page.createCDPSession();
  await pageCdp.send('Emulation.setCPUThrottlingRate', {rate: slowdown});
  await page.goto(address, {waitUntil: 'load'});
  const start0 = await waitFor(page, 'the main game scene', (s) => s.mainGameRunning, 120);
  const quality = await page.evaluate(() => Module.tarnQuality);
  await new Promise((r) => setTimeout(r, 2000));
  const start = await waitFor(page, 'the frame count', () => true, 10);
  const t1 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const end = await waitFor(page, 'the frame count', () => true, 10);
  const fps = (end.frames - start.frames) / ((Date.now() - t1) / 1000);
  console.log(`stage 1 portrait (390x844 at DPR 3): ${fps.toFixed(1)} fps at ${start0.width}x${start0.height}, CPU slowed ${slowdown}x, ` +
              `quality ${quality.tier} (pixel ratio at most ${quality.maxPixelRatio}, render scale ${quality.renderScale}; ` +
              `probe frame ${probeMs === null ? 'not reported' : probeMs + ' ms'})`);
  await context.close();

  // Baseline: a bare WebGL 2 loop at the same drawing-buffer size and slowdown on a blank page.
  const base = await browser.newPage();
  await base.setViewport(portrait);
  const baseCdp = await base.createCDPSession();
  await baseCdp.send('Emulation.setCPUThrottlingRate', {rate: slowdown});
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
  }, start0.width, start0.height, seconds * 1000);
  console.log(`baseline (bare WebGL 2 clear loop, same size, CPU slowed ${slowdown}x): ${baseFps.toFixed(1)} fps`);
} finally {
  await browser.close();
  server.kill();
}
