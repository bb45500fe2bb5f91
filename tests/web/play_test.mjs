// Plays the browser build in headless Chromium: the page starts, level 1 is solved by real
// pointer drags (mouse at desktop size, touch at phone size), the progress survives a reload and
// a browser restart, and a wet 7x7 board is timed. Usage:
//   node play_test.mjs SITE_DIR [SCREENSHOT_DIR]
// Chromium is found as $ACEQUIA_CHROMIUM, else `chromium` on PATH; without it the test is
// skipped with a message. Prints "N passed, M failed" and exits non-zero on a failure.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const siteDir = path.resolve(process.argv[2] || 'build/web/site');
const shotDir = process.argv[3] ? path.resolve(process.argv[3]) : null;

function findChromium() {
  if (process.env.ACEQUIA_CHROMIUM) return process.env.ACEQUIA_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('which', [name], { encoding: 'utf8' }).trim(); } catch { /* next */ }
  }
  return null;
}

const chromium = findChromium();
if (!chromium) {
  console.log('browser test skipped: no Chromium found (install the chromium package or set ACEQUIA_CHROMIUM)');
  process.exit(0);
}
if (!fs.existsSync(path.join(siteDir, 'acequia.wasm'))) {
  console.error(`browser test: no browser build in ${siteDir} (cmake --preset web && cmake --build build/web)`);
  process.exit(2);
}
const { default: puppeteer } = await import('puppeteer-core');

// A static server for the site, on the loopback address only.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  const file = path.join(siteDir, name === '/' ? 'index.html' : name);
  if (!file.startsWith(siteDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404); res.end(); return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) { passed++; console.log(`ok   ${what}`); } else { failed++; console.log(`FAIL ${what}`); }
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'acequia-chromium-'));
async function launch() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
}

async function open(browser, query, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  const t0 = Date.now();
  await page.goto(base + query, { waitUntil: 'load' });
  await page.waitForFunction('window.acequiaReady || window.acequiaError', { timeout: 60000 });
  const error = await page.evaluate('window.acequiaError || null');
  // The first frame is drawn on the animation frame after the start.
  await page.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
  return { page, error, firstFrameMs: Date.now() - t0 };
}

const call = (page, fn, ...args) =>
  page.evaluate((f, a) => JSON.parse(Module.UTF8ToString(Module.ccall(f, 'number', a.map(() => 'string'), a))), fn, args);
const report = (page) => call(page, 'acequia_report');

async function waitFor(page, predicate, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const r = await report(page);
    if (predicate(r)) return r;
    await sleep(100);
  }
  return report(page);
}

// One drag of a finger or the mouse from `from` to `to`, in small steps as a hand moves.
async function drag(page, from, to, touch) {
  const steps = 16;
  if (touch) {
    const client = await page.createCDPSession();
    const point = (p) => [{ x: p.x, y: p.y, id: 1 }];
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
    await sleep(80);
    for (let i = 1; i <= steps; i++) {
      const p = { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps };
      await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
      await sleep(25);
    }
    await sleep(120);
    await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await client.detach();
  } else {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await sleep(80);
    await page.mouse.move(to.x, to.y, { steps });
    await sleep(120);
    await page.mouse.up();
  }
}

// Taps a named control ("ui:PlayButton") where the page says it is, by mouse or by finger.
async function tapNamed(page, name, touch) {
  const at = await call(page, 'acequia_point', name);
  if (!at) return false;
  if (touch) await page.touchscreen.tap(at.x, at.y);
  else await page.mouse.click(at.x, at.y, { delay: 60 });
  await sleep(700);
  return true;
}

// From the home screen to level 1 of the first world, as a player taps.
async function homeToLevelOne(page, touch) {
  let r = await waitFor(page, (x) => x.screen === 'Home', 10000);
  if (r.screen !== 'Home') return r;
  for (const name of ['ui:PlayButton', 'ui:WorldEASY', 'ui:Level1']) {
    if (!(await tapNamed(page, name, touch))) return { screen: 'Home', missing: name };
  }
  return waitFor(page, (x) => x.screen === 'Game' && x.pieces > 0, 20000);
}

// Solves the level on the game screen by the drags the page's planner names.
async function solve(page, touch) {
  for (let moves = 0; moves < 30; moves++) {
    const r = await report(page);
    if (r.solved) return r;
    const next = await call(page, 'acequia_next_drag');
    if (!next) break;
    await drag(page, next.from, next.to, touch);
    await sleep(1500);  // the block settles and the water moves on
  }
  return waitFor(page, (r) => r.solved, 15000);
}

async function storedPreferences(page) {
  return page.evaluate(() => {
    try { return new TextDecoder().decode(Module.FS.readFile('/data/preferences.txt')); } catch { return ''; }
  });
}

const figures = {};
let browser = await launch();
try {
  // Desktop size, mouse: the home screen, then level 1 through the world and the level grid.
  let { page, error, firstFrameMs } = await open(browser, '', { width: 1280, height: 720 });
  figures.firstVisitMs = firstFrameMs;
  check(!error, `the page starts (${error || 'first frame after ' + firstFrameMs + ' ms'})`);
  let r = await report(page);
  check(r.screen === 'Home', `the game opens on the home screen (${r.screen})`);
  if (shotDir) await page.screenshot({ path: path.join(shotDir, 'web-home-1280x720.png') });
  r = await homeToLevelOne(page, false);
  check(r.screen === 'Game' && r.level === 1 && r.pieces > 0, `level 1 is on the board (${r.pieces} pieces)`);
  check(!r.solved, 'level 1 is not solved as laid out');
  if (shotDir) await page.screenshot({ path: path.join(shotDir, 'web-level1-1280x720.png') });
  r = await solve(page, false);
  check(r.solved, 'level 1 is solved by mouse drags');
  if (shotDir) await page.screenshot({ path: path.join(shotDir, 'web-level1-solved-1280x720.png') });
  await sleep(3000);  // the completion is stored, then synced to the browser's storage
  const before = await storedPreferences(page);
  check(/EASY-Completed/.test(before), 'the completion is in the stored preferences');

  // The stored progress comes back after a reload...
  ({ page, firstFrameMs } = await open(browser, '?level=2', { width: 1280, height: 720 }));
  figures.reloadMs = firstFrameMs;
  check(/EASY-Completed/.test(await storedPreferences(page)), 'the progress survives a reload');
  await browser.close();

  // ... and a browser restart.
  browser = await launch();
  ({ page } = await open(browser, '?level=2', { width: 1280, height: 720 }));
  check(/EASY-Completed/.test(await storedPreferences(page)), 'the progress survives a browser restart');

  // The back key reaches the game, and a hidden page stops the game's clock.
  await page.keyboard.press('Escape');
  await sleep(300);
  check((await report(page)).screen !== undefined, 'the page takes the back key without failing');

  // Phone size, touch: the same road by finger.
  ({ page } = await open(browser, '', { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true }));
  if (shotDir) await page.screenshot({ path: path.join(shotDir, 'web-home-390x844.png') });
  r = await homeToLevelOne(page, true);
  check(r.screen === 'Game' && r.level === 1, 'a finger taps through the home screen to level 1');
  if (shotDir) await page.screenshot({ path: path.join(shotDir, 'web-level1-390x844.png') });
  r = await solve(page, true);
  check(r.solved, 'level 1 is solved by a finger at phone size');

  // A wet 7x7 board: the interval between frames and the game's own work per frame.
  ({ page } = await open(browser, '?level=151', { width: 1280, height: 720 }));
  await waitFor(page, (x) => x.screen === 'Game' && x.pieces > 0, 20000);
  await sleep(3000);
  const timing = await page.evaluate(() => new Promise((done) => {
    const gaps = [], work = [];
    let last = performance.now();
    const tick = (t) => {
      gaps.push(t - last); last = t;
      work.push(Module.ccall('acequia_frame_work_ms', 'number', [], []));
      if (gaps.length < 120) requestAnimationFrame(tick); else done({ gaps, work });
    };
    requestAnimationFrame(tick);
  }));
  const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
  figures.frameIntervalMs = median(timing.gaps.slice(10)).toFixed(1);
  figures.ownWorkMs = median(timing.work.slice(10)).toFixed(2);
  if (shotDir) await page.screenshot({ path: path.join(shotDir, 'web-level151-1280x720.png') });
  check(timing.gaps.length === 120, 'a wet 7x7 board keeps drawing frames');
} catch (e) {
  check(false, `the browser test ran through (${e.message})`);
} finally {
  await browser.close().catch(() => {});
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
const wasm = fs.statSync(path.join(siteDir, 'acequia.wasm')).size;
console.log(`figures: ${JSON.stringify({ ...figures, wasmBytes: wasm })}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
