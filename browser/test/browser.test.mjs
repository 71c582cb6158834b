// The browser build in headless Chromium at a phone's size, played by touch as a person would, and the same
// scripted run in the page, in node and natively giving the same snapshots.
// Environment: HORDE_WEB_DIR (build/web), HORDE_NATIVE (a native horde binary, optional), HORDE_CHROMIUM
// (default: chromium on PATH).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { decodePng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const webDir = path.resolve(process.env.HORDE_WEB_DIR || path.join(repo, 'build', 'web'));
const contentDir = path.join(repo, 'content');
const scriptText = fs.readFileSync(path.join(here, 'same-run.script'), 'utf8');
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const design = { width: 1080, height: 1920 };

function findChromium() {
  if (process.env.HORDE_CHROMIUM) return process.env.HORDE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', 'command -v "$0"', name], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  throw new Error('no chromium on PATH (set HORDE_CHROMIUM)');
}

// The page's files as a plain static server would send them, on a free loopback port.
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};
let server, origin, browser, profile;

before(async () => {
  for (const file of ['horde.html', 'horde.js', 'horde.wasm', 'horde.data', 'sw.js', 'manifest.webmanifest'])
    assert.ok(fs.existsSync(path.join(webDir, file)), `${file} missing in ${webDir}: build it with ./web`);
  server = http.createServer((request, response) => {
    const name = path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^[/\\]+/, '');
    const file = path.join(webDir, name);
    if (!file.startsWith(webDir + path.sep)) { response.writeHead(403); response.end(); return; }
    fs.readFile(file, (error, body) => {
      if (error) { response.writeHead(404); response.end(); return; }
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      response.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'horde-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  // Chromium refuses to start as root with its sandbox; a user's run keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, userDataDir: profile, args });
});

after(async () => {
  await browser?.close();
  server?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// A page of its own browser context (a fresh IndexedDB) unless one is given.
async function openPage({ viewport = phone, hordeArguments, hordeFiles, context } = {}) {
  const page = await (context || (await browser.createBrowserContext())).newPage();
  await page.bringToFront();
  const errors = [];
  const log = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
    log.push(message.text());
  });
  page.log = log;
  await page.emulate({ viewport, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) Mobile Safari/537.36' });
  if (hordeArguments) {
    await page.evaluateOnNewDocument((a, f) => { window.hordeArguments = a; window.hordeFiles = f; },
      hordeArguments, hordeFiles || {});
  }
  page.setDefaultTimeout(120000);
  page.errors = errors;
  return page;
}

async function waitForGame(page, started) {
  await page.goto(`${origin}/horde.html`);
  await page.waitForFunction(() => window.Module && window.Module.hordeFirstFrame, { timeout: 60000 });
  started.ms = await page.evaluate(() => Math.round(Module.hordeFirstFrame));
  await page.waitForFunction(() => JSON.parse(Module.ccall('horde_snapshot', 'string', [], [])).frame > 5);
}

const snapshot = async (page) => JSON.parse(await page.evaluate(() => Module.ccall('horde_snapshot', 'string', [], [])));

// Design pixels (origin bottom left) to the page's CSS pixels, by the letterbox: the design screen scaled to
// fit the canvas, centred, bars on the sides left over.
function toCss(viewport, [x, y]) {
  const scale = Math.min(viewport.width / design.width, viewport.height / design.height);
  const left = (viewport.width - design.width * scale) / 2;
  const top = (viewport.height - design.height * scale) / 2;
  return { x: left + x * scale, y: top + (design.height - y) * scale };
}

async function locate(page, target) {
  const text = await page.evaluate((t) => Module.ccall('horde_locate', 'string', ['string'], [t]), target);
  assert.ok(text, `${target} is not on the screen`);
  return toCss(phone, text.split(' ').map(Number));
}

const frames = (page, n) => page.evaluate((count) => new Promise((resolve) => {
  let left = count;
  const step = () => (--left <= 0 ? resolve() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), n);

// Software WebGL at the phone's pixel ratio plays a few frames a second, each of at most 1/20 s of game
// time: the waits are counted in frames, and kept short.
async function tap(page, target) {
  const at = await locate(page, target);
  await page.touchscreen.touchStart(at.x, at.y);
  await frames(page, 2);
  await page.touchscreen.touchEnd();
  await frames(page, 8);
}

async function drag(page, from, to) {
  const a = await locate(page, from);
  const b = await locate(page, to);
  await page.touchscreen.touchStart(a.x, a.y);
  await frames(page, 2);
  for (let i = 1; i <= 8; ++i) {
    await page.touchscreen.touchMove(a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8);
    await frames(page, 1);
  }
  await page.touchscreen.touchEnd();
  await frames(page, 8);
}

async function shot(page, name) {
  fs.mkdirSync(path.join(webDir, 'test-shots'), { recursive: true });
  const file = path.join(webDir, 'test-shots', `${name}.png`);
  await page.screenshot({ path: file });
  return decodePng(fs.readFileSync(file));
}

// The mean colour of a small square around a CSS point of a screenshot taken at the phone's pixel ratio.
function colourAt(picture, at, radius = 6) {
  const cx = Math.round(at.x * phone.deviceScaleFactor), cy = Math.round(at.y * phone.deviceScaleFactor);
  const sum = [0, 0, 0];
  let n = 0;
  for (let y = cy - radius; y <= cy + radius; ++y)
    for (let x = cx - radius; x <= cx + radius; ++x) {
      const i = (y * picture.width + x) * 4;
      for (let c = 0; c < 3; ++c) sum[c] += picture.data[i + c];
      ++n;
    }
  return sum.map((v) => v / n);
}

function distinctColours(picture) {
  const seen = new Set();
  for (let i = 0; i < picture.data.length; i += 4 * 97)
    seen.add((picture.data[i] >> 4) << 8 | (picture.data[i + 1] >> 4) << 4 | picture.data[i + 2] >> 4);
  return seen.size;
}

const isGreen = ([r, g, b]) => g > 120 && g > r + 40 && g > b + 40;

test('a player on a phone accepts, buys, merges and runs by touch, and a reload keeps the progress', async (t) => {
  const page = await openPage();
  t.after(() => page.browserContext().close());
  const started = {};
  await waitForGame(page, started);
  console.log(`first frame shown ${started.ms} ms after the page was asked for`);
  const canvasSize = await page.evaluate(() => [canvas.width, canvas.height]);
  assert.deepEqual(canvasSize, [phone.width * 3, phone.height * 3], 'the canvas draws at the device pixel ratio');

  const policy = await shot(page, 'policy');
  assert.ok(distinctColours(policy) > 20, 'the page shows a picture, not a blank screen');
  // Letterbox bars above and below the portrait picture on this taller screen.
  const bar = colourAt(policy, { x: phone.width / 2, y: 10 });
  assert.ok(bar.every((c) => c < 16), `black bar at the top, got ${bar}`);
  const accept = await locate(page, 'button:policy_accept');
  assert.ok(isGreen(colourAt(policy, accept)), 'the accept button is drawn where the layout puts it');
  await tap(page, 'button:policy_accept');
  await tap(page, 'button:tap_to_play');

  const board = await shot(page, 'board');
  const buy = await locate(page, 'button:buy');
  assert.ok(isGreen(colourAt(board, { x: buy.x + 20, y: buy.y + 14 })), 'the buy button is drawn under its place');
  const money0 = (await snapshot(page)).money;
  await tap(page, 'button:buy');
  let state = await snapshot(page);
  assert.ok(state.money < money0, 'buying costs money');
  assert.equal(state.cells.filter((c) => c.occupied).length, 2, 'the bought infested sits on the board');
  await drag(page, 'cell:2', 'cell:0');
  state = await snapshot(page);
  assert.equal(state.cells[0].type, 1, 'two of a type merged into the next type by a touch drag');
  assert.equal(state.cells.filter((c) => c.occupied).length, 1);

  // The lesson asks for one more before the start. The squad is saved as it starts; those it turns on the road
  // join it for good only when the level is won.
  await tap(page, 'button:buy');
  const squadAtStart = (await snapshot(page)).squad;
  await tap(page, 'button:start');
  const centre = toCss(phone, [design.width / 2, design.height / 2]);
  const ahead = toCss(phone, [design.width / 2, design.height / 2 + 150]);
  await page.touchscreen.touchStart(centre.x, centre.y);
  await frames(page, 2);
  await page.touchscreen.touchMove(ahead.x, ahead.y);
  const anchorBefore = (await snapshot(page)).unit.anchor[2];
  await frames(page, 40);
  state = await snapshot(page);
  await page.touchscreen.touchEnd();
  assert.equal(state.level.started, true, 'the run started from the start button');
  assert.ok(state.unit.members >= 1, `the horde is on the road: ${JSON.stringify(state.unit)} ${JSON.stringify(state.level)}`);
  assert.ok(state.unit.anchor[2] > anchorBefore + 3, `the horde moved ahead (${anchorBefore} -> ${state.unit.anchor[2]})`);
  const run = await shot(page, 'run');
  assert.ok(distinctColours(run) > 20, 'the run is drawn');
  let changed = 0;
  for (let i = 0; i < run.data.length; i += 4 * 101) if (Math.abs(run.data[i + 1] - board.data[i + 1]) > 24) ++changed;
  assert.ok(changed > run.data.length / (4 * 101) / 10, 'the run looks unlike the board');

  // Hidden, the game stops and saves; shown, it goes on; then the page goes away and comes back. Headless
  // Chromium never hides a page by itself, so the page is told the way a browser tells it.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const persisted = await page.evaluate(() => Module.hordePersisted || 0);
  await setHidden(true);
  await page.waitForFunction((n) => (Module.hordePersisted || 0) > n, {}, persisted);
  const hiddenFrame = (await snapshot(page)).frame;
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.equal((await snapshot(page)).frame, hiddenFrame, 'a hidden page plays no frames');
  await setHidden(false);
  await page.waitForFunction((f) => JSON.parse(Module.ccall('horde_snapshot', 'string', [], [])).frame > f + 2,
    { timeout: 60000 }, hiddenFrame);
  // A page going away is hidden first; what it had then is what the next visit finds (the level itself starts
  // again, as after a quit on the desktop).
  const again = await page.evaluate(() => Module.hordePersisted);
  await setHidden(true);
  await page.waitForFunction((n) => Module.hordePersisted > n, {}, again);
  const kept = await snapshot(page);

  await waitForGame(page, {});
  const reloaded = await snapshot(page);
  assert.equal(reloaded.money, kept.money, 'money is kept');
  assert.equal(reloaded.player_level, kept.player_level, 'the level is kept');
  assert.deepEqual(reloaded.squad, squadAtStart, 'the squad is kept');
  assert.equal(reloaded.tutorial.done, kept.tutorial.done);
  assert.equal(reloaded.windows.policies_accepted, true, 'the policies stay accepted');
  assert.equal(reloaded.windows.policy_popup, false);
  assert.deepEqual(page.errors, []);
});

test('the same seed and script give the same snapshots in the page, in node and natively', async () => {
  const seed = '7';
  let page;
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'horde-web-same-'));
  try {
    fs.writeFileSync(path.join(work, 'first.script'), scriptText);
    const flags = (dir) => ['--headless', '--seed', seed, '--content', contentDir, '--prefs', path.join(dir, 'prefs.sqlite3'),
      '--script', path.join(work, 'first.script'), '--snapshot', path.join(dir, 'end.json')];
    const runs = { node: path.join(work, 'node') };
    fs.mkdirSync(runs.node);
    execFileSync('node', ['--no-experimental-fetch', path.join(webDir, 'browser', 'horde_node.js'), ...flags(runs.node)],
      { cwd: runs.node, stdio: ['ignore', 'ignore', 'pipe'] });
    if (process.env.HORDE_NATIVE) {
      runs.native = path.join(work, 'native');
      fs.mkdirSync(runs.native);
      execFileSync(process.env.HORDE_NATIVE, flags(runs.native), { cwd: runs.native, stdio: ['ignore', 'ignore', 'pipe'] });
    }

    const small = { width: 135, height: 240, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
    page = await openPage({
      viewport: small,
      hordeArguments: ['--seed', seed, '--script', '/tmp/first.script', '--snapshot', '/tmp/end.json'],
      hordeFiles: { '/tmp/first.script': scriptText },
    });
    await page.goto(`${origin}/horde.html`);
    await page.waitForFunction(() => window.Module && window.Module.ended !== null && window.Module.ended !== undefined,
      { timeout: 240000, polling: 500 });
    assert.equal(await page.evaluate(() => Module.ended), 0,
      `the scripted run ended normally; the page said:\n${page.log.slice(-10).join('\n')}`);
    for (const name of ['merged.json', 'run.json', 'end.json']) {
      const inPage = await page.evaluate((f) => FS.readFile('/tmp/' + f, { encoding: 'utf8' }), name);
      for (const [where, dir] of Object.entries(runs))
        assert.equal(inPage, fs.readFileSync(path.join(dir, name), 'utf8'), `${name}: the page and ${where} agree`);
    }
  } finally {
    await page?.browserContext().close();
    fs.rmSync(work, { recursive: true, force: true });
  }
});

test('a browser without WebAssembly or WebGL 2 is told so instead of showing a blank page', async () => {
  const cases = [
    { name: 'no WebAssembly', hide: () => { delete window.WebAssembly; }, says: /WebAssembly/ },
    {
      name: 'no WebGL 2',
      hide: () => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
        };
      },
      says: /WebGL 2/,
    },
  ];
  for (const { name, hide, says } of cases) {
    const page = await openPage();
    try {
      await page.evaluateOnNewDocument(hide);
      await page.goto(`${origin}/horde.html`);
      const message = await page.$eval('#message', (m) => m.textContent);
      assert.match(message, says, name);
      assert.equal(await page.$eval('#cover', (c) => getComputedStyle(c).display), 'flex', `${name}: the message shows`);
      assert.equal(await page.evaluate(() => typeof window.Module), 'undefined', `${name}: the game is not loaded`);
    } finally {
      await page.browserContext().close();
    }
  }
});
