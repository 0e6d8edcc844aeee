// The game's page in headless chromium, played as a player would: from the splash (a touch skips
// it) to the main menu, the daily bonus, the advertising prompt, the garage and the level panel into Level1 with touches
// and clicks; the paused level's picture against its golden one; then a reload that finds the
// progress kept in the browser's storage, the car driven with the arrow keys and three fingers
// on the level's controls at once.
//   node browser_test.mjs PAGE_DIR GAME_JS GOLDEN_PNG
// PAGE_DIR: build-web/page; GAME_JS: build-web/stuntgame.js (for the widgets' rectangles);
// GOLDEN_PNG: the paused level's picture (STUNTGAME_UPDATE_GOLDEN=1 writes it anew).
// Prints the time from load to the main menu. Exits 77 (skipped) without chromium.
import fs from 'node:fs';

import {chromiumPath, frames, launch, middle, open, rects, serve, state, tap, waitState} from './page.mjs';

const [pageDir, gameJs, golden] = process.argv.slice(2);
if (!pageDir || !gameJs || !golden) {
  console.error('usage: browser_test.mjs PAGE_DIR GAME_JS GOLDEN_PNG');
  process.exit(2);
}
if (!chromiumPath()) {
  console.error('no chromium (scripts/setup.sh --web installs it)');
  process.exit(77);
}
const W = 1280, H = 720;

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failures.push(what);
}

async function click(o, at) { await o.page.mouse.click(at.x, at.y); }

// Menu to Level1: the garage's "Select", the level panel's "Level1" and the control scheme's
// "ButtonMode", by touch and by mouse in turn.
async function intoLevel1(o, cdp, r) {
  await click(o, middle(r.Play));
  await frames(o, 60);
  await tap(o, cdp, middle(r.Select));
  await frames(o, 60);
  await click(o, middle(r.Level1));
  await frames(o, 60);
  await tap(o, cdp, middle(r.ButtonMode));
  await waitState(o, '(s) => s.scene === "Level1" && !!s.player', 60000, 'Level1 loaded');
}

// Compares the page's picture with the golden PNG in the page itself (its 2D canvas decodes
// both): the share of pixels off by more than 48 in some channel, and the mean difference.
async function compareGolden(o, shot) {
  if (process.env.STUNTGAME_UPDATE_GOLDEN === '1' || !fs.existsSync(golden)) {
    fs.writeFileSync(golden, shot);
    console.log(`golden picture written: ${golden}`);
    return {off: 0, mean: 0, written: true};
  }
  const toUrl = (b) => `data:image/png;base64,${Buffer.from(b).toString('base64')}`;
  return o.page.evaluate(async (a, b) => {
    const pixels = async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width, c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, c.width, c.height);
    };
    const pa = await pixels(a), pb = await pixels(b);
    if (pa.width !== pb.width || pa.height !== pb.height) return {off: 1, mean: 255, size: `${pa.width}x${pa.height}`};
    let off = 0, sum = 0;
    for (let k = 0; k < pa.data.length; k += 4) {
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(pa.data[k + c] - pb.data[k + c]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 48) ++off;
    }
    const n = pa.data.length / 4;
    return {off: off / n, mean: sum / (3 * n)};
  }, toUrl(shot), toUrl(fs.readFileSync(golden)));
}

const r = rects(gameJs);
const server = await serve(pageDir);
const b = await launch({width: W, height: H});
let o;
try {
  o = await open(b.browser, server.url, {width: W, height: H});
  const cdp = await o.page.createCDPSession();
  // The splash: a touch opens the menu before its 2 s (120 frames) are up.
  await waitState(o, '(s) => s.scene === "Splash"', 120000, 'the splash');
  await tap(o, cdp, {x: W / 2, y: H / 2});
  await waitState(o, '(s) => s.scene === "Mainmenu"', 60000, 'the main menu');
  const menu = await state(o);
  const loadToMenu = Date.now() - o.started;
  check(menu.frames < 120, `a touch on the splash opens the menu (at game frame ${menu.frames})`);
  console.log(`load to main menu: ${loadToMenu} ms`);
  const bonus = menu.shown.filter((n) => /daily/i.test(n));
  check(bonus.length > 0, `a first start offers the daily bonus (shown: ${menu.shown.join(' ')})`);
  await frames(o, 60);
  await tap(o, cdp, middle(r.day3));
  await frames(o, 60);
  const claimed = await state(o);
  check(!claimed.shown.some((n) => bonus.includes(n)), `the touch claims the bonus (shown: ${claimed.shown.join(' ')})`);
  // The advertising prompt along the bottom covers the garage's button until it is answered.
  await tap(o, cdp, middle(r.AcceptPrivacy));
  await frames(o, 60);
  await intoLevel1(o, cdp, r);

  // Escape is the back key: the level pauses, and its picture holds still for the comparison.
  await o.page.keyboard.press('Escape');
  await frames(o, 30);
  const shot = await o.page.screenshot({type: 'png', clip: {x: 0, y: 0, width: W, height: H}});
  const cmp = await compareGolden(o, shot);
  check(cmp.off < 0.03 && cmp.mean < 6,
        `the paused level looks as its golden picture (${(cmp.off * 100).toFixed(2)}% of pixels off, mean ${
            cmp.mean.toFixed(2)})`);
  if (!(cmp.off < 0.03 && cmp.mean < 6)) fs.writeFileSync(golden.replace(/\.png$/, '.actual.png'), shot);

  // The bonus's write acknowledged (its copy in IndexedDB has landed): a reload finds the bonus taken.
  await waitState(o, '() => !Module.saveState || (!Module.saveState.busy && Module.saveState.stored === Module.saveState.commits)',
                  30000, 'the save acknowledged');
  const save = await o.page.evaluate(() => Module.saveState);
  check(!!save && save.commits > 0 && save.error === '', `the save's writes were acknowledged (${JSON.stringify(save)})`);
  await o.page.reload({waitUntil: 'load'});
  await waitState(o, '(s) => s.scene === "Mainmenu"', 120000, 'the main menu after a reload');
  await frames(o, 60);
  const again = await state(o);
  check(!again.shown.some((n) => bonus.includes(n)), `after a reload the bonus is not offered again (shown: ${
      again.shown.join(' ')})`);

  // The arrow keys drive: Left steers the car off to the left.
  await intoLevel1(o, cdp, r);
  const start = (await state(o)).player;
  await o.page.keyboard.down('ArrowLeft');
  await frames(o, 24);
  await o.page.keyboard.up('ArrowLeft');
  await frames(o, 36);
  const moved = (await state(o)).player;
  check(moved[0] < start[0] - 0.5 && moved[2] > start[2] + 2,
        `ArrowLeft drives the car left (${start.map((v) => v.toFixed(2))} to ${moved.map((v) => v.toFixed(2))})`);

  // Three fingers at once, each on its own control; lifting two leaves the third held. The
  // touches are the page's own events, so that one event can lift some fingers and not others.
  const fingers = ['Left', 'Right', 'Booster'].map((n, k) => ({...middle(r[n]), id: k + 1}));
  const touch = (type, changed, still) => o.page.evaluate((type, changed, still) => {
    const c = document.getElementById('canvas');
    const t = (f) => new Touch({identifier: f.id, target: c, clientX: f.x, clientY: f.y, pageX: f.x, pageY: f.y});
    c.dispatchEvent(new TouchEvent(type, {changedTouches: changed.map(t), touches: still.map(t),
                                          targetTouches: still.map(t), bubbles: true, cancelable: true}));
  }, type, changed, still);
  await touch('touchstart', fingers, fingers);
  await frames(o, 5);
  const held = (await state(o)).held.sort();
  check(JSON.stringify(held) === '["Booster","Left","Right"]', `three fingers hold three controls (${held})`);
  await touch('touchend', [fingers[0], fingers[2]], [fingers[1]]);
  await frames(o, 5);
  const left = (await state(o)).held;
  check(JSON.stringify(left) === '["Right"]', `lifting two leaves the third held (${left})`);
  await touch('touchend', [fingers[1]], []);
  await frames(o, 5);
  check((await state(o)).held.length === 0, 'all fingers up: nothing held');
} catch (e) {
  failures.push(e.message);
  console.error(e.message);
  if (o) await o.page.screenshot({path: golden.replace(/\.png$/, '.failed.png')}).catch(() => {});
} finally {
  if (failures.length && o) console.error(`--- page console:\n${o.console.join('\n')}`);
  await b.close();
  server.stop();
}
process.exit(failures.length ? 1 : 0);
