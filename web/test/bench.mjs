// Figures of the page: its files gzipped, the time from the navigation to the main menu, and
// the frames drawn per second in each scene in Debian's headless chromium (WebGL in software,
// SwiftShader) as a phone (915x412 at a pixel ratio of 2.6) and at the desktop's 1280x720 at a
// ratio of 1, against the desktop's own figures from its render bench in the same run.
//
// Usage: node bench.mjs PAGE_DIR [RENDER_BENCH] [RUNS]
//   RENDER_BENCH: the desktop's build/bench/coal_render_bench (run off screen); RUNS default 3.
import puppeteer from 'puppeteer-core';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const [pageDir, renderBench, runsArg] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: node bench.mjs PAGE_DIR [RENDER_BENCH] [RUNS]');
  process.exit(2);
}
const runs = Number(runsArg || 3);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- the files, gzipped as a static host would send them
let raw = 0, packed = 0;
for (const f of fs.readdirSync(pageDir)) {
  const body = fs.readFileSync(path.join(pageDir, f));
  const gz = zlib.gzipSync(body, { level: 9 }).length;
  raw += body.length;
  packed += gz;
  console.log(`file ${f}: ${body.length} bytes, ${gz} gzipped`);
}
console.log(`files: ${raw} bytes, ${packed} gzipped (${(packed / 1048576).toFixed(2)} MB)`);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  let file = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  if (file.endsWith('/')) file += 'index.html';
  fs.readFile(path.join(pageDir, path.normalize(file)), (err, body) => {
    if (err) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(body);
  });
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const origin = `http://127.0.0.1:${server.address().port}`;
const args = ['--hide-scrollbars', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');

const spread = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return `median ${s[Math.floor(s.length / 2)].toFixed(1)}, ${s[0].toFixed(1)}-${s[s.length - 1].toFixed(1)}`;
};

async function fps(page, ms) {
  return page.evaluate(async (ms) => {
    let n = 0;
    const t0 = performance.now();
    await new Promise((done) => {
      const tick = () => { n++; if (performance.now() - t0 < ms) requestAnimationFrame(tick); else done(); };
      requestAnimationFrame(tick);
    });
    return (n * 1000) / (performance.now() - t0);
  }, ms);
}

// One visit: the time to the menu, then each scene's frames per second. The scenes are reached
// by the game's own buttons, pressed at the rectangles the menu has at this size (found by the
// page's game itself: the same layout as the desktop's).
async function visit(browser, viewport) {
  const page = await browser.newPage();
  await page.emulate({ viewport, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  const t0 = Date.now();
  await page.goto(`${origin}/?trace`, { waitUntil: 'load' });
  const seen = async (re, ms) => {
    const t = Date.now();
    while (Date.now() - t < ms) {
      if (log.some((l) => re.test(l))) return Date.now();
      await sleep(20);
    }
    return 0;
  };
  const splashAt = await seen(/ scene 0 "Splash"$/, 60000);
  const out = { splash: await fps(page, 2000) };
  const menuAt = await seen(/ scene 1 "Main menu"$/, 60000);
  out.toMenu = menuAt - t0;
  out.toSplash = splashAt - t0;
  await sleep(500);
  out.menu = await fps(page, 3000);
  // Accept the privacy panel and press Play: taps at the buttons' middles, as shares of the
  // canvas (the interface scales with it).
  const cdp = await page.createCDPSession();
  const tapAt = async (fx, fy) => {
    const x = viewport.width * fx, y = viewport.height * fy;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
    await sleep(80);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(300);
  };
  // The accept button's and the play button's middles as shares of the canvas (1280x720: (640, 540), (640, 373)).
  await tapAt(0.5, 0.75);
  await tapAt(0.5, 0.518);
  await seen(/ scene 2 "Loading"$/, 10000);
  out.loading = await fps(page, 1500);
  await seen(/ scene 3 "Level selection"$/, 60000);
  await sleep(800);
  out.levels = await fps(page, 3000);
  // The first level's card (1280x720: 233..607 across; the phone's canvas: 585..1140 of 2378).
  await tapAt(0.36, 0.5);
  out.levelLoaded = !!(await seen(/ scene 4 "Outer scene"$/, 60000));
  await sleep(1500);
  out.level = await fps(page, 4000);
  await page.close();
  return out;
}

const results = { phone: [], desk: [] };
for (let i = 0; i < runs; i++) {
  for (const [name, viewport] of [
    ['phone', { width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true, isLandscape: true }],
    ['desk', { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true }],
  ]) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'coalhaul-bench-'));
    const browser = await puppeteer.launch({ executablePath: process.env.CHROME || '/usr/bin/chromium',
      headless: true, userDataDir: profile, args });
    const r = await visit(browser, viewport);
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    console.log(`run ${i + 1} ${name}: ${JSON.stringify(r, (k, v) => (typeof v === 'number' ? +v.toFixed(1) : v))}`);
    results[name].push(r);
  }
}
for (const name of ['phone', 'desk']) {
  const rs = results[name];
  console.log(`${name}: load to splash ms ${spread(rs.map((r) => r.toSplash))}; load to menu ms ${spread(rs.map((r) => r.toMenu))}`);
  for (const scene of ['splash', 'menu', 'loading', 'levels', 'level'])
    console.log(`${name}: ${scene} fps ${spread(rs.map((r) => r[scene]))}`);
}

// ---- the desktop's own, in the same run
if (renderBench) {
  const r = spawnSync(renderBench, ['--benchmark_format=json'], {
    encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' } });
  try {
    for (const b of JSON.parse(r.stdout).benchmarks)
      console.log(`desktop ${b.name}: fps ${b.fps !== undefined ? b.fps.toFixed(1) : '?'} (1280x720, Mesa llvmpipe)`);
  } catch (e) {
    console.log('desktop render bench gave no figures: ' + (r.stderr || '').split('\n')[0]);
  }
}
server.close();
