// The save when the browser dies: on a fresh profile the daily bonus is claimed on the page, and
// the whole browser is killed (SIGKILL to all its processes, as a crash or the system would) at a
// chosen moment after the claim's commit. A new browser on the same profile then shows what its
// storage kept, read by the game's own SQLite (the command line for node, on a copy of the
// stored files) and by the game on the page:
//  - killed as soon as the claim's copy is acknowledged (Module.saveState.stored reaches the
//    claim's commit): the claim is kept;
//  - killed 0, 5 and 20 ms after the commit, before or while it is copied: the save holds the
//    claim or the state before it, whole (never a damaged save, nor coins paid without the day
//    counted), and the game plays on from it.
// Prints the time from commit to acknowledgement and what each kill kept.
//   node save_test.mjs PAGE_DIR GAME_JS
// Exits 77 (skipped) without chromium.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {chromiumPath, frames, killHard, launch, middle, open, rects, runScenario, serve, tap, waitState} from './page.mjs';

const [pageDir, gameJs] = process.argv.slice(2);
if (!pageDir || !gameJs) {
  console.error('usage: save_test.mjs PAGE_DIR GAME_JS');
  process.exit(2);
}
if (!chromiumPath()) {
  console.error('no chromium (scripts/setup.sh --web installs it)');
  process.exit(77);
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failures.push(what);
}

// The stored files of the page's save folder, read from IndexedDB by a page of the same origin
// that does not start the game: {name: bytes}.
async function storedFiles(browser, url) {
  const page = await browser.newPage();
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    if (new URL(r.url()).pathname === '/stored_save.html')
      r.respond({status: 200, contentType: 'text/html', body: '<!doctype html><title>stored save</title>'});
    else
      r.continue();
  });
  await page.goto(`${url}stored_save.html`);
  const files = await page.evaluate(async () => {
    if (!(await indexedDB.databases()).some((d) => d.name === '/save')) return {};
    const db = await new Promise((resolve, reject) => {
      const q = indexedDB.open('/save');
      q.onsuccess = () => resolve(q.result);
      q.onerror = () => reject(q.error);
    });
    const store = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
    const ask = (q) => new Promise((resolve, reject) => {
      q.onsuccess = () => resolve(q.result);
      q.onerror = () => reject(q.error);
    });
    const [keys, values] = await Promise.all([ask(store.getAllKeys()), ask(store.getAll())]);
    db.close();
    const out = {};
    keys.forEach((key, k) => {
      const bytes = values[k].contents;
      if (!bytes) return;
      let text = '';
      for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
      out[key] = btoa(text);
    });
    return out;
  });
  await page.close();
  return Object.fromEntries(Object.entries(files).map(([k, v]) => [path.basename(k), Buffer.from(v, 'base64')]));
}

// The bonus's keys in the stored save, read by the game's SQLite from a copy of its files.
function storedBonus(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'stuntgame-stored-'));
  try {
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
    const out = runScenario(gameJs, ['print pref.int:TotalCoins', 'print pref.int:AlreadyGivenDayCount'],
                            ['--prefs', path.join(dir, 'prefs.db')]);
    const [coins, claims] = out.trim().split('\n').slice(-2).map(Number);
    return {coins, claims, files: Object.keys(files).sort().join(' ')};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

const r = rects(gameJs);
const server = await serve(pageDir);

// One round on a fresh profile: the claim, then the kill `killAfter` ms after its commit, or
// once its copy is acknowledged ('acknowledged'). Returns what the storage kept.
async function round(killAfter) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'stuntgame-save-profile-'));
  try {
    let b = await launch({profile});
    const events = [];
    let onEvent = () => {};
    const o = await open(b.browser, server.url, {
      before: async (page) => {
        await page.exposeFunction('stuntgameSaveEvent', (d) => {
          events.push({...d, at: performance.now()});
          onEvent();
        });
        await page.evaluateOnNewDocument(
            () => window.addEventListener('stuntgame-save', (e) => window.stuntgameSaveEvent(e.detail)));
      },
    });
    const cdp = await o.page.createCDPSession();
    await waitState(o, '(s) => s.scene === "Splash"', 120000, 'the splash');
    await tap(o, cdp, {x: 640, y: 360});
    await waitState(o, '(s) => s.scene === "Mainmenu"', 60000, 'the main menu');
    await frames(o, 60);
    await waitState(o, '() => !Module.saveState || (!Module.saveState.busy && Module.saveState.stored === Module.saveState.commits)',
                    30000, 'the start\'s writes stored');
    const before = await o.page.evaluate(() => (Module.saveState ? Module.saveState.commits : 0));
    let commitAt = 0;
    const killed = new Promise((resolve, reject) => {
      let fired = false;
      onEvent = () => {
        const commit = events.find((e) => e.commits > before);
        if (!commit || fired) return;
        commitAt = commit.at;
        if (killAfter === 'acknowledged' && !events.some((e) => e.stored > before)) return;
        fired = true;
        const kill = () => {
          const ack = events.find((e) => e.stored > before);
          const at = performance.now();
          killHard(b).then(() => resolve({acknowledged: !!ack && ack.at <= at, ackMs: ack ? ack.at - commitAt : null,
                                          killMs: at - commitAt}),
                           reject);
        };
        if (killAfter === 'acknowledged' || killAfter === 0) kill();
        else setTimeout(kill, killAfter);
      };
    });
    // The kill may come while the tap's own messages are still answered.
    await tap(o, cdp, middle(r.day3)).catch(() => {});
    const k = await Promise.race([killed, new Promise((_, rej) => setTimeout(() => rej(new Error(
        `no commit of the claim within 30 s (events ${JSON.stringify(events)})\n${o.console.join('\n')}`)), 30000))]);

    b = await launch({profile});
    try {
      const kept = storedBonus(await storedFiles(b.browser, server.url));
      // The game itself on what was kept: the bonus is offered again exactly when it was lost.
      const again = await open(b.browser, server.url);
      await waitState(again, '(s) => s.scene === "Mainmenu"', 120000, 'the main menu after the kill');
      await frames(again, 60);
      const shown = (await again.page.evaluate(() => Module.gameState)).shown;
      const errors = again.console.filter((l) => /^(error|pageerror)/.test(l) && /save|prefs/i.test(l));
      return {...k, ...kept, offered: shown.some((n) => /daily/i.test(n)), errors};
    } finally {
      await b.close();
    }
  } finally {
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

try {
  for (const killAfter of ['acknowledged', 0, 5, 20]) {
    const k = await round(killAfter);
    const claimed = k.claims === 1 && k.coins > 0, untouched = k.claims === 0 && k.coins === 0;
    const when = killAfter === 'acknowledged' ? 'once its copy was acknowledged' : `${killAfter} ms after its commit`;
    console.log(`killed ${k.killMs.toFixed(1)} ms after the claim's commit (${when}; copy acknowledged ${
        k.ackMs === null ? 'never' : `after ${k.ackMs.toFixed(1)} ms`}${k.acknowledged ? ', before the kill' : ''}): kept ${
        claimed ? 'the claim' : untouched ? 'the state before it' : 'a half claim'} (coins ${k.coins}, days claimed ${
        k.claims}; stored files: ${k.files || 'none'})`);
    check(claimed || untouched, `${when}: the save is whole (coins ${k.coins}, days claimed ${k.claims})`);
    if (k.acknowledged) check(claimed, `${when}: an acknowledged claim is kept`);
    check(k.offered === untouched, `${when}: the game offers the bonus again exactly when the claim was lost (offered: ${
        k.offered})`);
    check(k.errors.length === 0, `${when}: the game opens the save without an error (${k.errors.join(' | ')})`);
  }
} catch (e) {
  failures.push(e.message);
  console.error(e.message);
} finally {
  server.stop();
}
process.exit(failures.length ? 1 : 0);
