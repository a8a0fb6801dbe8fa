// The page in a real browser, held as a phone: Debian's chromium, headless, at 844 x 390 CSS pixels
// and a pixel ratio of 3, with touch. A player's first session taps through the interstitial, the
// privacy notice and the menus to level 0, skips its opening, walks the officer to the car with the
// stick, drives off on the GO pedal, goes home and quits; the page's own recording of that session
// replays headless to the same trace natively; the next visit finds the progress kept. Run by
// scripts/test once build/ and build-wasm/page/ are built:
//   node --test tests/web/page.test.mjs
// PATROL_CHROMIUM names the browser (else chromium on PATH); PATROL_PAGE_PICTURES=DIR keeps the
// pictures it takes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { servePage } from '../../web/serve.mjs';

const root = resolve(new URL('../..', import.meta.url).pathname);
const native = join(root, 'build', 'patrol');
const work = mkdtempSync(join(tmpdir(), 'patrol-page-'));
const pictures = process.env.PATROL_PAGE_PICTURES ?? work;
mkdirSync(pictures, { recursive: true });

function chromiumOnPath() {
  if (process.env.PATROL_CHROMIUM) return process.env.PATROL_CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(delimiter))
    for (const name of ['chromium', 'chromium-browser'])
      try {
        execFileSync(join(folder, name), ['--version'], { stdio: 'ignore' });
        return join(folder, name);
      } catch {}
  throw new Error('no chromium on PATH (Debian\'s package chromium; or set PATROL_CHROMIUM)');
}

// The game's timeline as the page prints it to the console, and the waits on it.
class Console {
  constructor(page) {
    this.lines = [];
    page.on('console', (message) => this.lines.push(message.text()));
    page.on('pageerror', (error) => this.lines.push('page error: ' + error.message));
  }
  mark() { return this.lines.length; }
  // The first line after `from` that matches, waited for up to `seconds` of wall time.
  async line(page, pattern, seconds, from = 0) {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      const found = this.lines.slice(from).find((l) => pattern.test(l));
      if (found) return found;
      if (Date.now() > until) assert.fail(`no line like ${pattern} within ${seconds} s; the page printed:\n` +
                                          this.lines.slice(-40).join('\n'));
      await page.waitForTimeout(50);
    }
  }
}

// Where the game draws `name` now ({x, y, width, height} in CSS pixels), or null.
async function whereIs(page, name) {
  const text = await page.evaluate((n) => Module.ccall('patrolWhereIs', 'string', ['string'], [n]), name);
  if (!text) return null;
  const [x, y, width, height] = text.split(' ').map(Number);
  return { x, y, width, height, centre: { x: x + width / 2, y: y + height / 2 } };
}

// Fingers on the screen, each a touch point of its own, through the browser's own touch input.
class Fingers {
  constructor(session) { this.session = session; this.down = new Map(); }
  async send(type) {
    const touchPoints = [...this.down].map(([id, at]) => ({ id, x: at.x, y: at.y, radiusX: 4, radiusY: 4 }));
    await this.session.send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async press(id, at) { this.down.set(id, at); await this.send('touchStart'); }
  async move(id, at) { this.down.set(id, at); await this.send('touchMove'); }
  async lift(id) {
    this.down.delete(id);
    await this.send(this.down.size ? 'touchMove' : 'touchEnd');
  }
  async tap(at) { await this.press(99, at); await this.lift(99); }
}

// Where `name` is once it is on the screen, closing the full-screen ads that come up before it as a
// player would (when an ad has loaded in time is the ad network's, on the page's own clock).
async function reach(page, fingers, name, seconds = 10) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const rect = await whereIs(page, name);
    if (rect) return rect;
    const ad = name !== 'ad close' && await whereIs(page, 'ad close');
    if (ad) await fingers.tap(ad.centre);
    if (Date.now() > until) {
      await page.screenshot({ path: join(pictures, 'not-shown.png') });
      writeFileSync(join(pictures, 'not-shown.scenario'), await readFile(page, '/patrol/session.scenario'));
      assert.fail(`${name} is not on the screen within ${seconds} s (the screen: ${join(pictures, 'not-shown.png')}; ` +
                  `the session so far, which replays headless: ${join(pictures, 'not-shown.scenario')})`);
    }
    await page.waitForTimeout(50);
  }
}

async function tapOn(page, fingers, name, seconds = 10) {
  const rect = await reach(page, fingers, name, seconds);
  await fingers.tap(rect.centre);
  await page.waitForTimeout(150); // a person's taps come a few frames apart
  return rect;
}

// Where an object stands in the world ({x, z, right, ahead}: its own axes along the ground), or null
// when it is not in the scene or hidden.
async function placeOf(page, path) {
  const text = await page.evaluate((p) => Module.ccall('patrolPlaceOf', 'string', ['string'], [p]), path);
  if (!text) return null;
  const [x, , z, rightX, rightZ, aheadX, aheadZ] = text.split(' ').map(Number);
  return { x, z, right: { x: rightX, z: rightZ }, ahead: { x: aheadX, z: aheadZ } };
}

// Walks the officer onto the trigger `target` with a thumb on the stick, as a player who looks where
// he goes: the stick pushed at it in the view's own axes, again every few frames, until the trigger
// has gone (it hides once reached), within 15 s of game time.
async function walkTo(page, fingers, stick, target) {
  const goal = await placeOf(page, target);
  assert.ok(goal, `${target} is in the scene`);
  const until = (await gameTime(page)) + 15;
  const along = (d, axis) => (d.x * axis.x + d.z * axis.z) / (Math.hypot(axis.x, axis.z) || 1);
  await fingers.press(1, stick.centre);
  while (await placeOf(page, target)) {
    if ((await gameTime(page)) > until) {
      await page.screenshot({ path: join(pictures, 'not-reached.png') });
      assert.fail(`the officer did not reach ${target} (the screen: ${join(pictures, 'not-reached.png')})`);
    }
    const officer = await placeOf(page, 'Posman');
    const view = await placeOf(page, 'Posman/FirstPersonCamera');
    if (officer && view) {
      const toGoal = { x: goal.x - officer.x, z: goal.z - officer.z };
      const length = Math.hypot(toGoal.x, toGoal.z) || 1;
      const side = along(toGoal, view.right) / length, ahead = along(toGoal, view.ahead) / length;
      await fingers.move(1, { x: stick.centre.x + side * stick.width * 0.3, y: stick.centre.y - ahead * stick.height * 0.3 });
    }
    await page.waitForTimeout(50);
  }
  await fingers.lift(1);
}

// Game time played since the session began: the sum of the recording's frames.
async function gameTime(page) {
  return (await readFile(page, '/patrol/session.scenario')).toString().split('\n')
    .filter((l) => l.startsWith('frame ')).reduce((sum, l) => sum + Number(l.slice(6)), 0);
}

// Lets `seconds` of game time pass, or less once `done` answers.
async function gamePlays(page, seconds, done = async () => false) {
  const until = (await gameTime(page)) + seconds;
  while ((await gameTime(page)) < until && !(await done())) await page.waitForTimeout(30);
}

async function readFile(page, path) {
  const bytes = await page.evaluate((p) => Array.from(Module.FS.readFile(p)), path);
  return Buffer.from(bytes);
}

// Waits until the page's saves are in IndexedDB: written once since `writes`, none waiting.
async function saved(page, writes, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const storage = await page.evaluate(() => {
      const s = Module.patrolStorage;
      return { writes: s.writes, busy: s.writing || s.again || s.timer !== 0 };
    });
    if (storage.writes > writes && !storage.busy) return storage.writes;
    if (Date.now() > until) assert.fail(`the saves were not written to IndexedDB within ${seconds} s`);
    await page.waitForTimeout(100);
  }
}

function prefsList(data) {
  return execFileSync(native, ['prefs', '--data-dir', data, 'list'], { encoding: 'utf8' });
}

test('a phone plays the page: consent, menus, level 0 by touch, a recording that replays, progress kept', async () => {
  process.on('exit', () => rmSync(work, { recursive: true, force: true }));
  const server = await servePage(join(root, 'build-wasm', 'page'));
  const root_ = process.getuid?.() === 0;
  const browser = await chromium.launch({
    executablePath: chromiumOnPath(),
    headless: true,
    chromiumSandbox: !root_, // a root user's chromium only starts without its sandbox
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           ],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
                                               hasTouch: true, isMobile: true });
    const page = await context.newPage();
    const fingers = new Fingers(await context.newCDPSession(page));
    const log = new Console(page);
    const started = Date.now();
    await page.goto(server.url);

    // The splash, its interstitial, then the main menu; the canvas fills the screen at the pixel ratio.
    await log.line(page, /scene\s+loaded "MainMenu"/, 60);
    const toMenu = (Date.now() - started) / 1000;
    assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [844 * 3, 390 * 3]);
    // A phone's browser holds a page's sound until the player touches it; this one plays at once,
    // so it is held here as a phone would.
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    await tapOn(page, fingers, 'ad close');
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'running', 'the first tap starts the sound');
    assert.ok(await page.evaluate(() => document.fullscreenElement !== null), 'the first tap goes fullscreen');

    await tapOn(page, fingers, 'Canvas/Privacy/Accept');
    await tapOn(page, fingers, 'Canvas/Home/Play');
    await tapOn(page, fingers, 'Canvas/Vehicles/Owned/Mode');
    await tapOn(page, fingers, 'Canvas/Levels/Level0');
    await log.line(page, /scene\s+loaded "Gameplay"/, 20);
    await tapOn(page, fingers, 'SkipButtons/Skip0', 20);
    await page.screenshot({ path: join(pictures, 'level0-on-foot.png') });

    // On foot, a thumb on the stick: to the station to report in, then to the car, where the officer
    // gets in.
    const stick = await reach(page, fingers, 'control stick');
    await walkTo(page, fingers, stick, 'Level0/Content/Briefing');
    await walkTo(page, fingers, stick, 'Level0/Content/GetIn');
    // At the wheel: the engine started, then the GO pedal held with one thumb.
    await tapOn(page, fingers, 'DrivingControls/EngineStart', 30);
    const pedal = await reach(page, fingers, 'control GO');
    await fingers.press(2, pedal.centre);
    await gamePlays(page, 3);
    // A second thumb steers right while the first holds the pedal.
    await fingers.press(3, (await reach(page, fingers, 'control >')).centre);
    await gamePlays(page, 0.5);
    await page.screenshot({ path: join(pictures, 'level0-driving.png') });
    await fingers.lift(3);
    await fingers.lift(2);
    const played = (await readFile(page, '/patrol/session.scenario')).toString();
    assert.match(played, /\naxis Vertical [^\n]+\n[^]*\naxis Throttle 1\n(frame [^\n]+\n)+axis Steer 1\n/,
                 'walked by the stick, then the pedal held and the steering by a second finger');

    // Home, and out of the game: its account is written whole.
    await tapOn(page, fingers, 'Hud/Pause');
    await tapOn(page, fingers, 'Panels/Pause/Home');
    await log.line(page, /scene\s+loaded "MainMenu"/, 20, log.mark());
    const quitting = log.mark();
    await tapOn(page, fingers, 'Canvas/Home/Exit');
    await tapOn(page, fingers, 'Canvas/ExitConfirm/Yes');
    await log.line(page, /play: the session is in \/patrol\/session\.scenario/, 10, quitting);
    const recording = await readFile(page, '/patrol/session.scenario');
    const pageTrace = (await readFile(page, '/patrol/trace.jsonl')).toString();
    const writes = await saved(page, 0, 10);
    const firstStore = join(work, 'first');
    mkdirSync(firstStore);
    writeFileSync(join(firstStore, 'preferences.sqlite3'), await readFile(page, '/patrol/data/preferences.sqlite3'));

    // The recording replays headless, natively, to the page's own trace.
    writeFileSync(join(work, 'session.scenario'), recording);
    const header = recording.toString().match(/^# +patrol run (.*) --script FILE$/m);
    assert.ok(header, 'the recording names the command that replays it');
    const options = header[1].replace(/--content \S+/, `--content ${join(root, 'content')}`).split(' ');
    const replayed = join(work, 'replayed.jsonl');
    try {
      execFileSync(native, ['run', ...options, '--data-dir', join(work, 'replay-data'), '--script',
                            join(work, 'session.scenario'), '--trace', replayed, '--quiet'],
                   { env: { ...process.env, XDG_CACHE_HOME: join(work, 'replay-cache') }, stdio: 'pipe' });
    } catch (failed) {
      assert.fail(`the replay failed: ${failed.stderr}`);
    }
    const events = (trace) => trace.trimEnd().split('\n').slice(1).filter((l) => !l.includes('"kind":"end"'));
    const onPage = events(pageTrace), onReplay = events(readFileSync(replayed, 'utf8'));
    assert.ok(onPage.some((l) => l.includes('loaded \\"Gameplay\\"')), 'the page traced the session into level 0');
    assert.deepEqual(onReplay, onPage);

    // The next visit: the saves come back from IndexedDB, so the privacy notice is not asked again.
    const visiting = log.mark();
    await page.reload();
    const opened = await log.line(page, /store\s+opened with \d+ keys/, 60, visiting);
    await log.line(page, /scene\s+loaded "MainMenu"/, 60, visiting);
    await tapOn(page, fingers, 'ad close', 10);
    await reach(page, fingers, 'Canvas/Home/Play');
    assert.equal(await whereIs(page, 'Canvas/Privacy/Accept'), null, 'the privacy notice was answered before');
    const kept = prefsList(firstStore);
    assert.match(kept, /privacy/);
    assert.match(opened, new RegExp(`opened with ${kept.trim().split('\n').length} keys`));
    await page.screenshot({ path: join(pictures, 'second-visit.png') });
    console.log(`pictures in ${pictures}; main menu after ${toMenu.toFixed(1)} s`);
  } finally {
    await browser.close();
    server.close();
  }
});
