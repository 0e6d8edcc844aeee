// The game's page in headless chromium: serves the page's folder with web/serve.py on a free
// port, starts the system chromium on SwiftShader's WebGL 2 through puppeteer-core (which never
// downloads a browser of its own) and collects the page's console.
import {spawn} from 'node:child_process';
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

// Opens the page in a new tab: resolves to {page, console} where console collects every line.
export async function open(browser, url, {width = 1280, height = 720} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width, height, deviceScaleFactor: 1, hasTouch: true});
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
