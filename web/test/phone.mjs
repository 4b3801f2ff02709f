// The page in Debian's chromium, headless, as a phone: landscape 915x412 CSS pixels at a device
// pixel ratio of 2.6, touch and mobile. Taps go through Input.dispatchTouchEvent at the middle
// of the buttons' rectangles, which the desktop's game lays out at the canvas's size; what the
// game does is read from its trace on the console (?trace).
//
// Usage: node phone.mjs PAGE_DIR SCENARIO_DIR DESKTOP_COALHAUL SHOTS_DIR [SCENARIO...]
//   PAGE_DIR: build-web/web; SCENARIO_DIR: tests/scenarios (served at /scenarios/);
//   DESKTOP_COALHAUL: the desktop's build/coalhaul, for the rectangles and the traces to match;
//   SHOTS_DIR: where the screenshots go. The scenarios to compare default to a handful.
// Environment: CHROME (default /usr/bin/chromium).
import puppeteer from 'puppeteer-core';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const [pageDir, scenarioDir, desktop, shots, ...picked] = process.argv.slice(2);
if (!shots) {
  console.error('usage: node phone.mjs PAGE_DIR SCENARIO_DIR DESKTOP_COALHAUL SHOTS_DIR [SCENARIO...]');
  process.exit(2);
}
const chrome = process.env.CHROME || '/usr/bin/chromium';
const scenarios = picked.length ? picked : ['menu_first_launch', 'input_pointer', 'route_city', 'foot_truck',
  'front_loading_frames', 'lab_countdown', 'ads_offline', 'runner_store', 'flow_next_level', 'excavator_dig'];
fs.mkdirSync(shots, { recursive: true });

// ---- a static server for the page and the scenarios: no special headers, as any host
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.scn': 'text/plain' };
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://x');
  let file = decodeURIComponent(url.pathname);
  const root = file.startsWith('/scenarios/') ? scenarioDir : pageDir;
  if (file.startsWith('/scenarios/')) file = file.slice('/scenarios'.length);
  if (file.endsWith('/')) file += 'index.html';
  const full = path.join(root, path.normalize(file));
  fs.readFile(full, (err, body) => {
    if (err) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(full)] || 'application/octet-stream' });
    res.end(body);
  });
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const origin = `http://127.0.0.1:${server.address().port}`;

// ---- checks
const results = [];
function check(ok, what, detail = '') {
  results.push({ ok: !!ok, what });
  console.log(`${ok ? 'PASS' : 'FAIL'}: ${what}${detail ? ' (' + detail + ')' : ''}`);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- the desktop: rectangles of buttons and traces
function desktopRun(script, extra = []) {
  const r = spawnSync(desktop, ['scenario', ...extra, '-'], { input: script, encoding: 'utf8' });
  return { out: r.stdout, status: r.status };
}
function rects(size, steps, names) {
  const script = [`size ${size.w} ${size.h}`, 'start', ...steps,
    ...names.map((n) => (n.startsWith('button ') ? `show ${n}.rect` : `show ${n}.rect`))].join('\n') + '\n';
  const out = desktopRun(script).out;
  const found = {};
  for (const n of names) {
    const m = new RegExp(`show ${n.replace(/[.[\]]/g, '\\$&')}\\.rect = \\w+ x=(-?\\d+) y=(-?\\d+) w=(\\d+) h=(\\d+)`).exec(out);
    if (m) found[n] = { x: +m[1], y: +m[2], w: +m[3], h: +m[4] };
  }
  return found;
}

// ---- the phone
const args = ['--hide-scrollbars', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'coalhaul-phone-'));
const browser = await puppeteer.launch({ executablePath: chrome, headless: true, userDataDir: profile, args });
const phone = { width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true, isLandscape: true };
const agent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
  'Chrome/156.0.0.0 Mobile Safari/537.36';

async function open(url, log) {
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent: agent });
  page.on('console', (m) => log.push({ type: m.type(), text: m.text(), at: Date.now() }));
  page.on('pageerror', (e) => log.push({ type: 'pageerror', text: 'PAGEERROR ' + e.message, at: Date.now() }));
  await page.goto(url, { waitUntil: 'load' });
  return page;
}
const lines = (log) => log.filter((l) => l.type === 'log').map((l) => l.text);
async function waitFor(log, re, ms = 20000, from = 0) {
  const t0 = Date.now();
  for (;;) {
    const hit = log.slice(from).find((l) => l.type === 'log' && re.test(l.text));
    if (hit) return hit;
    if (Date.now() - t0 > ms) return null;
    await sleep(50);
  }
}
// The game's drawable pixels to the page's CSS pixels.
let scale = 2.6;
const mid = (r) => ({ x: (r.x + r.w / 2) / scale, y: (r.y + r.h / 2) / scale });
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
}
async function tap(cdp, r) {
  const p = mid(r);
  await touch(cdp, 'touchStart', [{ x: p.x, y: p.y, id: 1 }]);
  await sleep(80);
  await touch(cdp, 'touchEnd', []);
  await sleep(150);
}
async function audio(page) {
  return page.evaluate(async () => {
    const s = Module.SDL2;
    if (!s || !s.audioContext) return { state: 'none', peak: 0 };
    const state = s.audioContext.state;
    if (!s.audio || !s.audio.scriptProcessorNode) return { state, peak: 0 };
    const an = s.audioContext.createAnalyser();
    an.fftSize = 2048;
    s.audio.scriptProcessorNode.connect(an);
    const buf = new Float32Array(an.fftSize);
    let peak = 0;
    for (let i = 0; i < 10; i++) {
      await new Promise((r) => setTimeout(r, 60));
      an.getFloatTimeDomainData(buf);
      for (const v of buf) peak = Math.max(peak, Math.abs(v));
    }
    s.audio.scriptProcessorNode.disconnect(an);
    return { state, peak };
  });
}
async function shot(page, name) {
  const file = path.join(shots, name + '.png');
  await page.screenshot({ path: file });
  return file;
}
// The share of the bytes that differ between two screenshots of the same size (a rough "did the
// picture change", the PNGs compared as they are).
function differs(a, b) {
  const x = fs.readFileSync(a), y = fs.readFileSync(b);
  return x.length !== y.length || !x.equals(y);
}

// ===== 1. A first visit: loading, the menu, the privacy panel and Play by touch, sound
const log = [];
const t0 = Date.now();
let page = await open(`${origin}/?trace`, log);
const menu = await waitFor(log, /^\d+ scene 1 "Main menu"$/, 60000);
check(menu, 'the main menu comes up', menu ? `${menu.at - t0} ms from the navigation` : 'not within 60 s');
const firstSeen = await page.evaluate(() => ({
  loading: getComputedStyle(document.getElementById('loading')).display,
  fill: document.getElementById('fill').style.width,
  css: [Module.canvas.clientWidth, Module.canvas.clientHeight],
  px: [Module.canvas.width, Module.canvas.height],
  dpr: devicePixelRatio,
}));
check(firstSeen.loading === 'none' && parseFloat(firstSeen.fill) >= 99.9, 'the loading progress ran to its end and went',
  `bar ${firstSeen.fill}, cover ${firstSeen.loading}`);
check(firstSeen.css[0] === 915 && firstSeen.css[1] === 412 &&
  Math.abs(firstSeen.px[0] - 915 * firstSeen.dpr) <= 2 && Math.abs(firstSeen.px[1] - 412 * firstSeen.dpr) <= 2,
  'the canvas fills the page at the pixel ratio', `css ${firstSeen.css}, pixels ${firstSeen.px}, ratio ${firstSeen.dpr}`);
scale = firstSeen.px[0] / firstSeen.css[0];
const size = { w: firstSeen.px[0], h: firstSeen.px[1] };
check(!log.some((l) => l.type === 'pageerror' || /^error /.test(l.text)), 'no page error', '');
const before = await audio(page);
check(before.state === 'suspended', 'no sound before a gesture', before.state);
await sleep(500);
await shot(page, 'phone-1-privacy');

const menuRects = rects(size, ['until scene 1 within 6', 'frames 1'],
  ['button MainMenu.OnClick_PlayBtn', 'button PrivacyPolicy.OnDisablePolicy']);
const cdp = await page.createCDPSession();
let from = log.length;
await tap(cdp, menuRects['button MainMenu.OnClick_PlayBtn']);
await sleep(800);
check(!lines(log.slice(from)).some((l) => /sound play MainMenu.playBtn|scene 2 /.test(l)),
  'the privacy panel takes a tap on Play under it');
from = log.length;
await tap(cdp, menuRects['button PrivacyPolicy.OnDisablePolicy']);
const consent = await waitFor(log, / store ConsentSet=1$/, 5000, from);
check(consent, 'a tap on Accept closes the panel; the consent is traced once kept', consent ? consent.text : '');
await sleep(300);
const after = await audio(page);
check(after.state === 'running' && after.peak > 0.001, 'the music plays after the first tap',
  `${after.state}, peak ${after.peak.toFixed(4)}`);
await shot(page, 'phone-2-menu');

from = log.length;
await tap(cdp, menuRects['button MainMenu.OnClick_PlayBtn']);
const loading = await waitFor(log, / scene 2 "Loading"$/, 5000, from);
const selection = await waitFor(log, / scene 3 "Level selection"$/, 30000, from);
check(loading && selection, 'Play by touch: the loading screen, then the level selection');
await sleep(1000);
await shot(page, 'phone-3-levels');

// ===== 2. The first level on foot: the walk stick, dragging the view, the back gesture
const levelRects = rects(size, ['until scene 1 within 6', 'frames 1', 'press PrivacyPolicy.OnDisablePolicy',
  'press MainMenu.OnClick_PlayBtn', 'until scene 3 within 30', 'frames 1'], ['LevelSelection.levels[0]', 'LevelSelection.levels[1]']);
from = log.length;
await tap(cdp, levelRects['LevelSelection.levels[0]']);
const level = await waitFor(log, / scene 4 "Outer scene"$/, 30000, from);
check(level, 'a tap on the first level starts it', level ? level.text : '');
// The opening cut-scene, then the panel that says how to play, then the player on foot.
const ready = await waitFor(log, / log INSTRUCTION IS BEING TURNED OFF$/, 180000, from);
check(ready, 'the level hands over to the player', ready ? `${ready.at - level.at} ms after it loaded` : '');
await sleep(500);
const still = await shot(page, 'phone-4-foot');
// A thumb on the walk stick, pushed forward for a second and a half.
const stick = { x: (size.h * 0.13 * 1.7) / scale, y: (size.h - size.h * 0.13 * 1.7) / scale };
await touch(cdp, 'touchStart', [{ x: stick.x, y: stick.y, id: 3 }]);
for (let i = 1; i <= 5; i++) {
  await touch(cdp, 'touchMove', [{ x: stick.x, y: stick.y - i * 10, id: 3 }]);
  await sleep(30);
}
await sleep(1500);
const walking = await shot(page, 'phone-5-walking');
await touch(cdp, 'touchEnd', []);
check(differs(still, walking), 'the walk stick walks the player on foot');
// A drag over the world turns the view.
await sleep(300);
const facing = await shot(page, 'phone-6-before-turn');
await touch(cdp, 'touchStart', [{ x: 600, y: 200, id: 4 }]);
for (let i = 1; i <= 8; i++) {
  await touch(cdp, 'touchMove', [{ x: 600 - i * 25, y: 200, id: 4 }]);
  await sleep(20);
}
await touch(cdp, 'touchEnd', []);
await sleep(400);
const turned = await shot(page, 'phone-7-turned');
check(differs(facing, turned), 'a drag over the world turns the view');
// The back gesture is the game's back: the pause panel.
from = log.length;
await page.evaluate(() => history.back());
const paused = await waitFor(log, / timescale 0$/, 5000, from);
check(paused, 'the back gesture pauses the level', paused ? paused.text : '');
await sleep(300);
await shot(page, 'phone-8-paused');
check(page.url().startsWith(origin), 'the back gesture stays on the page', page.url());

// ===== 3. A reload: the store kept in IndexedDB
await sleep(1000);
log.length = 0;
await page.reload({ waitUntil: 'load' });
const again = await waitFor(log, /^\d+ scene 1 "Main menu"$/, 60000);
await sleep(1500);
const relaunch = lines(log);
check(again && !relaunch.some((l) => / store (Vibration|Sound|Music|StartPolicy)=/.test(l)),
  'after a reload the settings are found kept (no first-launch writes)', again ? '' : 'no menu');
from = log.length;
const c2 = await page.createCDPSession();
await tap(c2, menuRects['button MainMenu.OnClick_PlayBtn']);
check(await waitFor(log, / scene 2 "Loading"$/, 5000, from), 'no privacy panel on the second visit: Play goes straight on');
await waitFor(log, / scene 3 "Level selection"$/, 30000, from);

// ===== 4. A driving level driven by touching the pedals. The second level is unlocked in the
// kept store (a store the desktop's game wrote), as finishing the first would.
const seed = path.join(profile, 'seed.db');
const seeded = desktopRun('store LevelUnlocked=1 ConsentSet=1 Vibration=2 Sound=2 Music=2 StartPolicy=100\nstart\nuntil scene 1 within 6\n',
  ['--store', seed]);
check(seeded.status === 0 && fs.existsSync(seed), 'the desktop wrote a store with the second level unlocked');
const bytes = [...fs.readFileSync(seed)];
await page.evaluate(async (b) => {
  for (const f of ['/kept/settings.db-wal', '/kept/settings.db-shm']) try { FS.unlink(f); } catch (e) { /* none */ }
  FS.writeFile('/kept/settings.db', new Uint8Array(b));
  await new Promise((r) => FS.syncfs(false, r));
}, bytes);
log.length = 0;
await page.reload({ waitUntil: 'load' });
await waitFor(log, /^\d+ scene 1 "Main menu"$/, 60000);
await sleep(500);
const c3 = await page.createCDPSession();
from = log.length;
await tap(c3, menuRects['button MainMenu.OnClick_PlayBtn']);
await waitFor(log, / scene 3 "Level selection"$/, 30000, from);
await sleep(800);
from = log.length;
await tap(c3, levelRects['LevelSelection.levels[1]']);
const driving = await waitFor(log, / scene 4 "Outer scene"$/, 30000, from);
check(driving, 'a tap on the second level starts it', driving ? driving.text : '');
await waitFor(log, / log INSTRUCTION IS BEING TURNED OFF$/, 180000, from);
await sleep(300);
const pedals = rects(size, ['set LevelSelection.levelNumber 1', 'load 4', 'until scene 4', 'wait 3.1'],
  ['button DrivingControls.AcceleratorDown']);
const gas = mid(pedals['button DrivingControls.AcceleratorDown']);
// A thumb on the accelerator, held: the road runs straight to the level's end.
await touch(c3, 'touchStart', [{ x: gas.x, y: gas.y, id: 5 }]);
await sleep(3000);
await shot(page, 'phone-9-driving');
// Slow: the page draws every frame in software here, and the game slows with it.
const done = await waitFor(log, / sound play GameController.levelComplete$/, 240000, from);
await touch(c3, 'touchEnd', []);
check(done, 'holding the accelerator drives the level to its end', done ? done.text : 'not within 240 s');
await sleep(1500);
await shot(page, 'phone-10-complete');
await page.close();

// ===== 5. Held upright: the page asks to turn the phone
{
  const plog = [];
  const pp = await browser.newPage();
  await pp.emulate({ viewport: { ...phone, width: 412, height: 915, isLandscape: false }, userAgent: agent });
  pp.on('console', (m) => plog.push({ type: m.type(), text: m.text(), at: Date.now() }));
  await pp.goto(`${origin}/`, { waitUntil: 'load' });
  await sleep(1500);
  const turn = await pp.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  check(turn === 'flex', 'held upright, the page asks to turn the phone', turn);
  await shot(pp, 'phone-11-upright');
  await pp.close();
}

// ===== 6. Scenarios in the page: the same trace as the desktop's, line for line
for (const name of scenarios) {
  const file = path.join(scenarioDir, name + '.scn');
  const want = desktopRun(fs.readFileSync(file, 'utf8'));
  // The desktop reads the script from standard input as "-": the trace is the same.
  const expected = want.out.split('\n').filter((l) => l !== '').concat(`exit ${want.status}`);
  const slog = [];
  const sp = await open(`${origin}/?scenario=/scenarios/${name}.scn`, slog);
  await waitFor(slog, /^exit \d+$/, 120000);
  const got = lines(slog);
  const same = got.length === expected.length && got.every((l, i) => l === expected[i]);
  let where = '';
  if (!same) {
    const i = got.findIndex((l, k) => l !== expected[k]);
    where = `first difference at line ${i + 1}: page "${got[i]}", desktop "${expected[i]}"`;
  }
  check(same, `scenario ${name}: the page's trace is the desktop's`, same ? `${got.length} lines` : where);
  await sp.close();
}

await browser.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });
const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed; screenshots in ${shots}`);
process.exit(failed ? 1 : 0);
