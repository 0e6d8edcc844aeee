// The game's page in headless chromium: serves the page's folder with web/serve.py on a free
// port, starts the system chromium on SwiftShader's WebGL 2 through puppeteer-core (which never
// downloads a browser of its own) and collects the page's console.
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));

export function chromiumPath() {
  for (const p of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'])
    if (p && fs.existsSync(p)) return p;
  return null;
}

// Serves FOLDER on localhost; resolves to {url, stop()}.
export function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(here, '..', 'serve.py'), folder, '0'],
                         {stdio: ['ignore', 'pipe', 'inherit']});
    let out = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`serve.py ended (${code}) before serving: ${out}`)));
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/at (http:\/\/\S+)/);
      if (m) resolve({url: m[1], stop: () => server.kill()});
    });
  });
}

// A fresh browser with its own profile; the profile is removed by close() unless kept for a
// second start on the same storage (`profile`).
export async function launch({profile, width = 1280, height = 720} = {}) {
  const dir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'stuntgame-chromium-'));
  const args = [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--no-default-browser-check', '--mute-audio', '--autoplay-policy=no-user-gesture-required',
    `--window-size=${width},${height}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,  // the flag above chooses the new headless mode
    userDataDir: dir,
    args,
    defaultViewport: {width, height, deviceScaleFactor: 1, hasTouch: true},
    protocolTimeout: 120000,
  });
  return {
    browser, profile: dir,
    close: async ({keepProfile = false} = {}) => {
      await browser.close();
      if (!keepProfile && !profile) fs.rmSync(dir, {recursive: true, force: true});
    },
  };
}

// Ends the whole browser at once, as a crash or the system killing it would (SIGKILL to its
// process group: the browser, its renderers and its storage service), without the shutdown that
// close() gives it.
export async function killHard(launched) {
  const child = launched.browser.process();
  const gone = new Promise((resolve) => child.exitCode !== null || child.signalCode ? resolve() : child.once('exit', resolve));
  process.kill(-child.pid, 'SIGKILL');
  await gone;
}

// Opens the page in a new tab: resolves to {page, console} where console collects every line.
// `before(page)` runs before the page loads (to hook its events).
export async function open(browser, url, {width = 1280, height = 720, before} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width, height, deviceScaleFactor: 1, hasTouch: true});
  if (before) await before(page);
  const lines = [];
  page.on('console', (m) => lines.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  page.on('requestfailed', (r) => lines.push(`requestfailed: ${r.url()} ${r.failure()?.errorText}`));
  const started = Date.now();
  await page.goto(url, {waitUntil: 'load'});
  return {page, console: lines, started};
}

// Waits until the page's game state satisfies `test` (a function of Module.gameState run in
// the page), or fails after `ms` with the console so far.
export async function waitState(opened, test, ms, what) {
  try {
    await opened.page.waitForFunction(
        `(() => { const s = window.Module && Module.gameState; return !!s && (${test})(s); })()`,
        {timeout: ms, polling: 50});
  } catch (e) {
    const state = await opened.page.evaluate(() => JSON.stringify(window.Module && Module.gameState));
    throw new Error(`${what}: not reached in ${ms} ms (state ${state})\n${opened.console.join('\n')}`);
  }
}

export const state = (o) => o.page.evaluate(() => Module.gameState);

// Waits for `n` more game frames.
export async function frames(o, n) {
  const now = (await state(o)).frames;
  await waitState(o, `(s) => s.frames >= ${now + n}`, 60000, `${n} frames`);
}

// One finger's tap at `at` (page coordinates) through the DevTools session `cdp`.
export async function tap(o, cdp, at) {
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: at.x, y: at.y, id: 1}]});
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

// Runs the scenario `lines` with the command line for node (build-web/stuntgame.js) and `args`
// (default --memory): its standard output.
export function runScenario(gameJs, lines, args = ['--memory']) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'stuntgame-scenario-'));
  try {
    fs.writeFileSync(path.join(dir, 'script.scn'), lines.join('\n') + '\n');
    return execFileSync('node', ['--no-experimental-fetch', gameJs, 'run', path.join(dir, 'script.scn'), ...args],
                        {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], env: {...process.env, NODE_PATH: '/usr/share/nodejs'}});
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The widgets' rectangles on a 1280x720 screen, from a headless run of the same path through the
// menus (origin bottom left): {name: [x0, y0, x1, y1]}.
export function rects(gameJs) {
  const script = ['load Mainmenu', 'frames 60', 'print rect:day3', 'click day3', 'frames 60',
                  'print rect:AcceptPrivacy', 'click AcceptPrivacy', 'frames 60', 'print rect:Play',
                  'click Play', 'frames 60', 'print rect:Select', 'click Select', 'frames 60', 'print rect:Level1',
                  'click Level1', 'frames 60', 'print rect:ButtonMode', 'click ButtonMode', 'frames 300',
                  'print rect:Left', 'print rect:Right', 'print rect:Booster'];
  const out = runScenario(gameJs, script);
  const found = out.split('\n').filter((l) => /^-?\d+ -?\d+ -?\d+ -?\d+$/.test(l)).map((l) => l.split(' ').map(Number));
  const names = ['day3', 'AcceptPrivacy', 'Play', 'Select', 'Level1', 'ButtonMode', 'Left', 'Right', 'Booster'];
  if (found.length !== names.length) throw new Error(`rectangles: ${out}`);
  return Object.fromEntries(names.map((n, k) => [n, found[k]]));
}

// The middle of a rectangle, in the page's coordinates (origin top left) on a screen `height` high.
export const middle = (r, height = 720) => ({x: (r[0] + r[2]) / 2, y: height - (r[1] + r[3]) / 2});
