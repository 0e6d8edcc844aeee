// The browser build's figures, side by side with the native build in one run:
//  - the stunt level's 10 s drive (Level1, the autopilot at the wheel, 600 frames of 1/60 s) as
//    wasm in chromium against the native program: each runs the scenario once with 600 frames
//    and once with one per load, and the drive is the difference (startup and loading cancel out);
//  - frames per second of Level1 on the page at 1280x720 (chromium's SwiftShader WebGL 2), and in
//    the native window at 1280x720 (on the display in DISPLAY: Mesa's llvmpipe under Xvfb);
//  - the time from load to the main menu, and the page's download size, plain and gzip -9.
//   node web_bench.mjs PAGE_DIR NATIVE_STUNTGAME [RUNS]
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {launch, open, serve, waitState} from './page.mjs';

const [pageDir, nativeGame, runsArg] = process.argv.slice(2);
const runs = Number(runsArg || 3);
// The drive is short next to the program's start, so each script drives it kDrives times, each
// from a fresh load of the level.
const kDrives = 300;
const script = (frames) =>
  `load Level1\nautopilot on\nframes ${frames}\n`.repeat(kDrives) + 'print Car.checkPointCount\n';
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

function nativeRun(frames) {
  const file = `/tmp/stuntgame-bench-${process.pid}-${frames}.scn`;
  fs.writeFileSync(file, script(frames));
  const t0 = process.hrtime.bigint();
  const out = execFileSync(nativeGame, ['run', file, '--memory'], {encoding: 'utf8'});
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  fs.rmSync(file);
  return {ms, out: out.trim().split('\n').pop()};
}

// The page's program without the page's game: the scenario runs through callMain on the main
// thread of a page of the same origin (the worker and the cross-origin isolation hold).
const benchPage = `<!doctype html><html><body><canvas id="canvas"></canvas><script>
var Module = {canvas: document.getElementById('canvas'), noInitialRun: true, lines: [],
  print: function(t) { Module.lines.push(t); }, printErr: function(t) { Module.lines.push(t); },
  onRuntimeInitialized: function() {
    var frames = Number(location.hash.substring(1));
    FS.writeFile('/bench.scn', ${JSON.stringify(script('FRAMES'))}.split('FRAMES').join(frames));
    var t0 = performance.now();
    try { Module.callMain(['run', '/bench.scn', '--memory', '--assets', '/assets']); } catch (e) { Module.lines.push(String(e)); }
    Module.benchMs = performance.now() - t0;
  }};
</script><script src="stuntgame_web.js"></script></body></html>`;

async function browserRun(browser, url, frames) {
  const page = await browser.newPage();
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    if (new URL(r.url()).pathname === '/drive_bench.html')
      r.respond({status: 200, contentType: 'text/html', body: benchPage,
                 headers: {'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp'}});
    else
      r.continue();
  });
  await page.goto(`${url}drive_bench.html#${frames}`);
  await page.waitForFunction('window.Module && Module.benchMs !== undefined', {timeout: 300000, polling: 100});
  const result = await page.evaluate(() => ({ms: Module.benchMs, out: Module.lines.filter((l) => l.trim()).pop()}));
  await page.close();
  return result;
}

function sizes() {
  let plain = 0, gz = 0;
  const rows = [];
  for (const f of fs.readdirSync(pageDir).sort()) {
    const data = fs.readFileSync(path.join(pageDir, f));
    const z = zlib.gzipSync(data, {level: 9}).length;
    plain += data.length, gz += z;
    rows.push(`  ${f}: ${(data.length / 1e6).toFixed(2)} MB, gzip -9 ${(z / 1e6).toFixed(2)} MB`);
  }
  return {plain, gz, rows};
}

const server = await serve(pageDir);
const b = await launch({width: 1280, height: 720});
try {
  const drive = {native: [], wasm: []};
  for (let k = 0; k < runs; ++k) {
    const n0 = nativeRun(1), n1 = nativeRun(600);
    const w0 = await browserRun(b.browser, server.url, 1), w1 = await browserRun(b.browser, server.url, 600);
    drive.native.push((n1.ms - n0.ms) / kDrives);
    drive.wasm.push((w1.ms - w0.ms) / kDrives);
    if (k === 0) console.log(`end of the drive: native "${n1.out}", wasm "${w1.out}"`);
  }
  // The median, and the fastest run of each: on a busy machine the fastest is the one least
  // slowed by others.
  const dn = median(drive.native), dw = median(drive.wasm);
  const fn = Math.min(...drive.native), fw = Math.min(...drive.wasm);
  console.log(`stunt drive, one of 600 frames: native ${dn.toFixed(1)} ms, wasm in chromium ${dw.toFixed(1)} ms, ${
      (dw / dn).toFixed(2)}x; fastest runs ${fn.toFixed(1)} and ${fw.toFixed(1)} ms, ${(fw / fn).toFixed(2)}x (runs: native ${
      drive.native.map((v) => v.toFixed(1))}, wasm ${drive.wasm.map((v) => v.toFixed(1))})`);

  // The page itself: load to menu, then Level1's frames per second at 1280x720.
  const o = await open(b.browser, server.url, {width: 1280, height: 720});
  await waitState(o, '(s) => s.scene === "Mainmenu"', 120000, 'the main menu');
  console.log(`load to main menu: ${Date.now() - o.started} ms (the splash's 2 s included)`);
  await o.page.close();
  const lvl = await browserLevel(b.browser, server.url);
  console.log(`Level1 on the page, 1280x720, SwiftShader: ${lvl.fps.toFixed(1)} drawn frames/s, ${
      lvl.gameFps.toFixed(1)} game frames/s`);
  if (process.env.DISPLAY) {
    console.log(`Level1 in the native window, 1280x720, on ${process.env.DISPLAY}: ${nativeLevelFps().toFixed(1)} frames/s`);
  } else {
    console.log('Level1 in the native window: no DISPLAY, not measured');
  }
  const s = sizes();
  console.log(`page download: ${(s.plain / 1e6).toFixed(2)} MB, gzip -9 ${(s.gz / 1e6).toFixed(2)} MB\n${s.rows.join('\n')}`);
} finally {
  await b.close();
  server.stop();
}

// Level1 (the page opened straight on it) played for 5 s after it settles: drawn and game frames per second.
async function browserLevel(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 720, deviceScaleFactor: 1});
  await page.goto(`${url}?scene=Level1`);
  await page.waitForFunction('window.Module && Module.gameState && Module.gameState.scene === "Level1"',
                             {timeout: 120000, polling: 100});
  await new Promise((r) => setTimeout(r, 2000));
  const a = await page.evaluate(() => ({t: performance.now(), ...Module.gameState}));
  await new Promise((r) => setTimeout(r, 5000));
  const z = await page.evaluate(() => ({t: performance.now(), ...Module.gameState}));
  await page.close();
  const sec = (z.t - a.t) / 1000;
  return {fps: (z.drawn - a.drawn) / sec, gameFps: (z.frames - a.frames) / sec};
}

// Level1 in the native window at 1280x720: frames per second, from two runs of different length
// (start and loading cancel out). Each frame there is one game frame and one drawn frame.
function nativeLevelFps() {
  const run = (n) => {
    const t0 = process.hrtime.bigint();
    execFileSync(nativeGame, ['play', '--memory', '--scene', 'Level1', '--size', '1280x720', '--frames', String(n)],
                 {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
    return Number(process.hrtime.bigint() - t0) / 1e9;
  };
  const short = run(60), long = run(360);
  return 300 / (long - short);
}
