// The browser build played in headless Chromium with touch, as a person on a phone plays it:
// the page loads, the menu comes up, a new campaign starts by taps, the tutorial closes, an army
// is selected and marches, the map is dragged and pinched, the turn ends, a battle opens, and
// after a reload the saved campaign continues from IndexedDB. Every tap, drag and pinch is a real
// touch event on the canvas (Chromium's DevTools protocol); the page only tells where a named
// thing is on screen (ml_locate) and what the game's state is (ml_dump).
// Measures the time from navigation to the first menu frame, frames per second on the map and in
// a battle of 300 soldiers, and the page's memory (JavaScript heap plus the wasm memory).
//   node browser_test.mjs SITE_DIR OUT_DIR [test|smoke]
// Chromium: the first `chromium` on PATH, or $CHROMIUM. Pictures and figures go to OUT_DIR.
import { createServer } from 'node:http';
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { chromium } from 'playwright-core';

const [site, out, mode = 'test'] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node browser_test.mjs SITE_DIR OUT_DIR [test|smoke]');
  process.exit(2);
}
await mkdir(out, { recursive: true });

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.wav': 'audio/wav', '.svg': 'image/svg+xml' };
const server = createServer(async (req, res) => {
  let file = path.join(site, path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, ''));
  if (file.endsWith(path.sep)) file = path.join(file, 'index.html');
  try {
    const body = await readFile(file);
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(body);
  } catch {
    res.writeHead(404);
    res.end();
  }
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const base = `http://127.0.0.1:${server.address().port}/`;

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}
const browser = await chromium.launch({
  executablePath: chromiumPath(),
  // No network but this machine's: none of Chromium's own background connections.
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--enable-precise-memory-info'],
});

let passed = 0, failed = 0;
const figures = {};
function check(ok, what) {
  if (ok) {
    passed++;
    console.log(`ok: ${what}`);
  } else {
    failed++;
    console.log(`FAILED: ${what}`);
  }
  return ok;
}

// A page at a device size: CSS pixels times the pixel ratio make the device's pixels.
async function openPage(name, width, height, ratio) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio,
                                             hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (/^marchlands: /.test(m.text())) problems.push(m.text()); });
  const cdp = await context.newCDPSession(page);
  return { name, context, page, cdp, problems, ratio };
}

// Query ?arg=... goes to the program's command line (tools/web/pre.js).
const args = ['--seed', '1', '--passive-computers', '--idle-warning', 'off'];
const query = '?' + args.map((a) => 'arg=' + encodeURIComponent(a)).join('&');

async function load(p) {
  await p.page.goto(base + query);
  await p.page.waitForFunction(() => window.Module && Module.mlFirstFrameMs !== undefined, null, { timeout: 60000 });
  return p.page.evaluate(() => Module.mlFirstFrameMs);
}

const dump = (p) => p.page.evaluate(() => JSON.parse(Module.ccall('ml_dump', 'string', [], [])));
const frames = (p) => p.page.evaluate(() => Module.ccall('ml_frames', 'number', [], []));
const nextFrames = (p, n = 2) => p.page.evaluate((n) => new Promise((ok) => {
  const step = () => (n-- > 0 ? requestAnimationFrame(step) : ok());
  step();
}), n);

async function until(p, what, test, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const d = await dump(p);
    if (test(d)) return d;
    if (Date.now() > end) {
      const seen = { turn: d.turn, currentPlayer: d.currentPlayer, menu: d.menu, tutorial: d.tutorial,
                     battleMenu: d.battleMenu && d.battleMenu.open, phase: d.battle && d.battle.phase,
                     log: (d.log || []).slice(-5) };
      throw new Error(`${p.name}: timed out waiting for ${what}; the game shows ${JSON.stringify(seen)}`);
    }
    await p.page.waitForTimeout(100);
  }
}

// Where a script's "press ..." target is, in CSS pixels.
async function locate(p, line) {
  const answer = await p.page.evaluate((l) => Module.ccall('ml_locate', 'string', ['string'], [l]), line);
  if (answer.startsWith('error')) throw new Error(`${p.name}: ${line}: ${answer}`);
  const [x, y] = answer.split(' ').map(Number);
  const scale = await p.page.evaluate(() => { const c = document.getElementById('canvas'); return c.width / c.clientWidth; });
  return { x: x / scale, y: y / scale };
}

async function touch(p, type, points) {
  await p.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((t, i) => ({ x: t.x, y: t.y, id: i })) });
}

async function tap(p, line) {
  const at = await locate(p, line);
  await touch(p, 'touchStart', [at]);
  await nextFrames(p);
  await touch(p, 'touchEnd', []);
  await nextFrames(p);
}

async function drag(p, from, to, steps = 12) {
  await touch(p, 'touchStart', [from]);
  await nextFrames(p);
  for (let i = 1; i <= steps; i++) {
    await touch(p, 'touchMove', [{ x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps }]);
    await nextFrames(p, 1);
  }
  await touch(p, 'touchEnd', []);
  await nextFrames(p);
}

async function pinch(p, centre, spreadFrom, spreadTo, steps = 12) {
  const fingers = (s) => [{ x: centre.x - s, y: centre.y }, { x: centre.x + s, y: centre.y }];
  await touch(p, 'touchStart', fingers(spreadFrom));
  await nextFrames(p);
  for (let i = 1; i <= steps; i++) {
    await touch(p, 'touchMove', fingers(spreadFrom + (spreadTo - spreadFrom) * i / steps));
    await nextFrames(p, 1);
  }
  await touch(p, 'touchEnd', []);
  await nextFrames(p);
}

async function shot(p, name) {
  const file = path.join(out, `${name}_${p.name}.png`);
  await p.page.screenshot({ path: file });
  console.log(`picture: ${file}`);
}

// Frames the game ran per second over `seconds`.
async function fps(p, seconds) {
  const f0 = await frames(p), t0 = Date.now();
  await p.page.waitForTimeout(seconds * 1000);
  return ((await frames(p)) - f0) / ((Date.now() - t0) / 1000);
}

// The page's memory: the JavaScript heap in use, the wasm memory (the game's own heap) and the
// files the page holds in memory (the packed data, the fetched music, the save), which sit in
// buffers outside the JavaScript heap's count.
async function memory(p) {
  const heap = await p.cdp.send('Runtime.getHeapUsage');
  const [wasm, files] = await p.page.evaluate(() => {
    let bytes = 0;
    const walk = (dir) => {
      for (const name of Module.FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const full = (dir === '/' ? '' : dir) + '/' + name;
        if (/^\/(dev|proc|tmp)$/.test(full)) continue;
        const st = Module.FS.stat(full);
        if (Module.FS.isDir(st.mode)) walk(full);
        else bytes += st.size;
      }
    };
    walk('/');
    return [Module.HEAP8.length, bytes];
  });
  const mb = (b) => +(b / 1048576).toFixed(1);
  return { jsHeapMB: mb(heap.usedSize), wasmMB: mb(wasm), filesMB: mb(files), totalMB: mb(heap.usedSize + wasm + files) };
}

// The loading screen stays up over a new campaign until its first screen's art is ready: a player
// waits for it to go before pressing anything on the map.
const loaded = (d) => !(d.levelManager && d.levelManager.loadScreenShown);

const ownArmyIn = (d, province) => d.armies.find((a) => a.owner === 1 && a.province === province);

async function play(p) {
  const firstFrame = await load(p);
  figures[`${p.name}_first_menu_frame_ms`] = Math.round(firstFrame);
  let d = await until(p, 'the menu', (d) => d.menu && d.menu.shown);
  check(d.menu.shown && !d.menu.continueShown, `${p.name}: the menu is up (${Math.round(firstFrame)} ms after navigation), no saved campaign yet`);
  await nextFrames(p, 10);
  await shot(p, 'menu');
  if (mode === 'smoke') return;

  await tap(p, 'press button NewGameButton');
  await until(p, 'the map choice', (d) => d.menu && d.menu.mapChoiceOpen);
  await tap(p, 'press button StartButton');
  d = await until(p, 'the campaign and its tutorial', (d) => d.turn !== undefined && d.tutorial && d.tutorial.open && loaded(d), 60000);
  const turn0 = d.turn;
  check(d.tutorial.open && d.currentPlayer === 1, `${p.name}: a new campaign started by taps opens its tutorial (turn ${d.turn}, the player's)`);
  await nextFrames(p, 30);
  await shot(p, 'tutorial');
  await tap(p, 'press button TutorialClose');
  d = await until(p, 'the tutorial to close', (d) => d.tutorial && !d.tutorial.open);
  check(true, `${p.name}: the tutorial closes by a tap`);

  // Zoomed out by a pinch, so that the march's provinces are on screen.
  const size = await p.page.viewportSize();
  const centre = { x: size.width / 2, y: size.height / 2 };
  const before = d.camera.size;
  await pinch(p, centre, size.height * 0.4, size.height * 0.08);
  d = await dump(p);
  check(d.camera.size > before, `${p.name}: pinching in zooms out (view ${before.toFixed(2)} -> ${d.camera.size.toFixed(2)})`);
  const zoomedOut = d.camera.size;
  await pinch(p, centre, size.height * 0.12, size.height * 0.15);
  d = await dump(p);
  check(d.camera.size < zoomedOut, `${p.name}: spreading two fingers zooms in (view ${zoomedOut.toFixed(2)} -> ${d.camera.size.toFixed(2)})`);

  const cam = d.camera;
  await drag(p, centre, { x: centre.x + size.width * 0.15, y: centre.y + size.height * 0.1 });
  d = await dump(p);
  check(d.camera.x !== cam.x || d.camera.y !== cam.y,
        `${p.name}: a one-finger drag moves the map (${cam.x.toFixed(2)},${cam.y.toFixed(2)} -> ${d.camera.x.toFixed(2)},${d.camera.y.toFixed(2)})`);
  await nextFrames(p, 30);
  await shot(p, 'map');
  figures[`${p.name}_map_fps`] = +(await fps(p, 3)).toFixed(1);

  // Select the army at home and march it next door.
  await tap(p, 'press army-in Kestmere');
  d = await until(p, 'the army to be selected', (d) => d.selectedArmy !== null, 5000);
  check(d.lines > 0, `${p.name}: a tap selects the army in Kestmere (${d.lines} lines to where it can go)`);
  await tap(p, 'press province Rhungate');
  d = await until(p, 'the march to Rhungate', (d) => ownArmyIn(d, 'Rhungate') && !ownArmyIn(d, 'Rhungate').marching, 15000);
  check(true, `${p.name}: a tap on Rhungate marches the army there`);

  await tap(p, 'press button EndTurn');
  d = await until(p, 'the next turn', (d) => d.turn === turn0 + 1 && d.currentPlayer === 1, 60000);
  check(true, `${p.name}: the end-turn button ends the turn (turn ${d.turn})`);

  // On to a computer's army: Lorvgate, then the battle at Kaelstead.
  await tap(p, 'press army-in Rhungate');
  await tap(p, 'press province Lorvgate');
  await until(p, 'the march to Lorvgate', (d) => ownArmyIn(d, 'Lorvgate') && !ownArmyIn(d, 'Lorvgate').marching, 15000);
  await tap(p, 'press button EndTurn');
  await until(p, 'the turn after', (d) => d.turn === turn0 + 2 && d.currentPlayer === 1, 60000);
  // The save of this turn's start is in IndexedDB once the page's copy is done.
  await p.page.waitForFunction(() => Module.mlSaves.copies > 0 && !Module.mlSaves.running && !Module.mlSaves.pending, null, { timeout: 20000 });
  const saved = await dump(p);
  await tap(p, 'press army-in Lorvgate');
  await tap(p, 'press province Kaelstead');
  d = await until(p, 'the pre-battle menu', (d) => d.battleMenu && d.battleMenu.open, 15000);
  check(true, `${p.name}: marching onto a computer's army opens the pre-battle menu`);
  await nextFrames(p, 20);
  await shot(p, 'prebattle');
  await tap(p, 'press button ManualBattle');
  await until(p, 'the battle', (d) => d.battle && d.battle.phase === 'fought', 20000);
  await p.page.waitForTimeout(1000);
  await tap(p, 'press button TacticTutorialClose');
  await p.page.waitForTimeout(500);
  await tap(p, 'press box 3');
  await tap(p, 'press arrow 2');
  await p.page.waitForTimeout(2500);
  d = await dump(p);
  check(d.battle.phase === 'fought' && d.battle.rows.my.reduce((a, b) => a + b, 0) > 0,
        `${p.name}: the battle is fought on its field, a soldier sent into it by taps`);
  await shot(p, 'battle');

  // A reload: the campaign saved at the start of that turn continues from the browser's store.
  await load(p);
  d = await until(p, 'the menu after the reload', (d) => d.menu && d.menu.shown);
  check(d.menu.continueShown, `${p.name}: after a reload the menu offers the saved campaign`);
  await tap(p, 'press button ContinueButton');
  d = await until(p, 'the continued campaign', (d) => d.turn !== undefined && loaded(d), 60000);
  const here = ownArmyIn(d, 'Lorvgate');
  check(d.turn === saved.turn && here && JSON.stringify(here.units) === JSON.stringify(ownArmyIn(saved, 'Lorvgate').units),
        `${p.name}: the continued campaign is the saved one (turn ${d.turn}, the army in Lorvgate)`);
  await nextFrames(p, 30);
  await shot(p, 'continued');
  figures[`${p.name}_memory_campaign`] = await memory(p);
}

// At the desktop benchmarks' window size (1280x720): the map and the crowded battle, to set
// beside the desktop program's figures.
async function measureAtDesktopSize(p) {
  figures[`${p.name}_first_menu_frame_ms`] = Math.round(await load(p));
  await until(p, 'the menu', (d) => d.menu && d.menu.shown);
  await tap(p, 'press button NewGameButton');
  await until(p, 'the map choice', (d) => d.menu && d.menu.mapChoiceOpen);
  await tap(p, 'press button StartButton');
  await until(p, 'the tutorial', (d) => d.tutorial && d.tutorial.open && loaded(d), 60000);
  await tap(p, 'press button TutorialClose');
  await until(p, 'the map', (d) => d.tutorial && !d.tutorial.open);
  await p.page.waitForTimeout(2000);
  figures[`${p.name}_map_fps`] = +(await fps(p, 3)).toFixed(1);
  figures[`${p.name}_memory_campaign`] = await memory(p);
  await crowdedBattle(p);
}

async function crowdedBattle(p) {
  // In a page of its own save folder, so the measured battle never touches the played campaign.
  await p.page.goto(base + '?arg=--data-dir&arg=/tmp/measure');
  await p.page.waitForFunction(() => window.Module && Module.mlFirstFrameMs !== undefined, null, { timeout: 60000 });
  const soldiers = await p.page.evaluate(() => Module.ccall('ml_crowded_battle', 'number', ['number'], [300]));
  check(soldiers >= 290, `${p.name}: a battle of ${soldiers} soldiers`);
  await p.page.waitForTimeout(4000);  // the art at its drawn sizes, the two sides met
  figures[`${p.name}_battle300_fps`] = +(await fps(p, 5)).toFixed(1);
  figures[`${p.name}_memory_battle300`] = await memory(p);
  await shot(p, 'battle300');
}

// The loading bar while the packed data comes in over a slowed network (3 MB/s), then the menu;
// and the request to turn a phone held upright.
async function loadingAndUpright() {
  const p = await openPage('phone', 780, 360, 3);
  try {
    await p.cdp.send('Network.enable');
    await p.cdp.send('Network.emulateNetworkConditions',
                     { offline: false, latency: 20, downloadThroughput: 3 * 1048576, uploadThroughput: 1048576 });
    await p.page.goto(base + query, { waitUntil: 'commit' });
    await p.page.waitForFunction(() => {
      const f = document.getElementById('fill');
      return f && parseFloat(f.style.width) >= 20;
    }, null, { timeout: 30000 });
    const status = await p.page.textContent('#status');
    check(/^Loading… [\d.]+ of [\d.]+ MB$/.test(status), `phone: the loading bar fills while the data comes in ("${status}")`);
    await shot(p, 'loading');
    await p.page.waitForFunction(() => window.Module && Module.mlFirstFrameMs !== undefined, null, { timeout: 60000 });
    check(await p.page.isHidden('#loading') && !(await p.page.isVisible('#turn')),
          'phone: the loading bar gives way to the menu, held sideways nothing asks to turn');
    await p.page.setViewportSize({ width: 360, height: 780 });
    await p.page.waitForTimeout(500);
    check(await p.page.isVisible('#turn'), 'phone held upright: the page asks to turn it');
    await shot(p, 'upright');
  } catch (e) {
    check(false, e.message);
  }
  check(p.problems.length === 0, `phone, loading: no errors in the page${p.problems.length ? ': ' + p.problems.join(' | ') : ''}`);
  await p.context.close();
}

const sizes = mode === 'smoke' ? [['phone', 780, 360, 3]]
                                : [['phone', 780, 360, 3], ['tablet', 1024, 768, 1], ['desktop', 1280, 720, 1]];
try {
  if (mode !== 'smoke') await loadingAndUpright();
  for (const [name, w, h, ratio] of sizes) {
    const p = await openPage(name, w, h, ratio);
    try {
      if (name === 'desktop') {
        await measureAtDesktopSize(p);
      } else {
        await play(p);
        if (mode !== 'smoke' && name === 'phone') await crowdedBattle(p);
      }
    } catch (e) {
      check(false, e.message);
    }
    check(p.problems.length === 0, `${name}: no errors in the page${p.problems.length ? ': ' + p.problems.join(' | ') : ''}`);
    await p.context.close();
  }
} finally {
  await browser.close();
  server.close();
}
await writeFile(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
console.log('figures: ' + JSON.stringify(figures));
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
