// The page in a real browser: drives Debian's chromium (headless) over the
// DevTools protocol on a pipe (--remote-debugging-pipe: the browser reads
// commands on fd 3 and writes answers on fd 4, each a JSON text ended by a
// NUL byte). Node's own modules only, no npm packages.
//
//   node tests/web/browser_test.mjs --page URL --damaged URL --out DIR [--checks show,start,dev,damaged]
//   node tests/web/browser_test.mjs --timing --page URL --out DIR --native BUILD/vormark-capture --timing-fps N
//
// Checks, each printed as PASS or FAIL (status 1 if any failed):
//   show      "Run Demo" clicked like a viewer would: the loading screen and
//             part 1 are on the canvas (screenshots not black, saved in
//             DIR), the program's frame loop runs (its frame counter
//             advances), the console shows the first "SYNC!" lines, the
//             sound device's callbacks run, Escape brings the form back, and
//             a second run from the form can be ended while it loads
//   start     the address's #part=6 chooses part 6 in the form and the run
//             starts there (the program's part counter, a lit picture, the
//             "Seek:" line); #t=400, past the show's end, stops the run
//             with a clear message and status 2
//   damaged   a page whose data.pak is damaged shows the program's error
//             text instead of a blank canvas
//   dev       #part=6&dev: Space pauses the show ("Paused at" on the
//             console), F5 loads the content again inside the page (the
//             "Reload:" line; the page itself is not reloaded) and the show
//             is back in part 6 with a lit picture; Escape ends it
// Every check waits for what it expects with a generous limit: a busy
// machine makes it slower, only a page that stalls or breaks fails it.
//
// --timing (bench/web_timing.sh) measures instead of checking: the program's
// own per-part frame times at 640x480 (a timing run on its virtual clock,
// after a first run that warms the browser's optimising compiler) beside the
// native build's (vormark-capture --stats at the same fps, run just before
// and just after, averaged), as a table with their ratios. Both sides are
// wall-clock times that a busy machine bends, so the figures are reported,
// never judged: the status is 1 only if the page or the native renderer did
// not run at all.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { decodePng } from './png.mjs';

// --timing stands alone; every other option takes a value.
const args = {};
const argv = process.argv.slice(2);
const timingMode = argv.includes('--timing');
const valued = argv.filter((a) => a !== '--timing');
for (let i = 0; i < valued.length; i += 2) args[valued[i].replace(/^--/, '')] = valued[i + 1];
for (const need of timingMode ? ['page', 'out', 'native', 'timing-fps'] : ['page', 'damaged', 'out'])
  if (!args[need]) { console.error(`browser_test: --${need} is missing`); process.exit(2); }
fs.mkdirSync(args.out, { recursive: true });

let failures = 0;
const pass = (name, text) => console.log(`PASS ${name}: ${text}`);
const fail = (name, text) => { failures++; console.log(`FAIL ${name}: ${text}`); };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The share of pixels with a channel above 40, and the mean brightness.
function brightness(png) {
  let lit = 0, sum = 0;
  const n = png.width * png.height;
  for (let i = 0; i < n; i++) {
    const r = png.data[i * png.bpp], g = png.data[i * png.bpp + 1], b = png.data[i * png.bpp + 2];
    if (Math.max(r, g, b) > 40) lit++;
    sum += (r + g + b) / 3;
  }
  return { lit: lit / n, mean: sum / n };
}

// ---- the browser and its protocol ----------------------------------------

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vormark-chromium-'));
const browser = spawn('chromium', [
  '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  `--user-data-dir=${profile}`, '--remote-debugging-pipe', '--window-size=1024,768',
  'about:blank',
], { stdio: ['ignore', 'ignore', fs.openSync(path.join(args.out, 'chromium.log'), 'w'), 'pipe', 'pipe'] });

const pending = new Map();
const listeners = [];
let nextId = 0, inBuf = Buffer.alloc(0);
browser.stdio[4].on('data', (chunk) => {
  inBuf = Buffer.concat([inBuf, chunk]);
  for (let end; (end = inBuf.indexOf(0)) >= 0;) {
    const msg = JSON.parse(inBuf.subarray(0, end).toString('utf8'));
    inBuf = inBuf.subarray(end + 1);
    if (msg.id !== undefined && pending.has(msg.id)) {
      const p = pending.get(msg.id);
      pending.delete(msg.id);
      if (msg.error) p.reject(new Error(`${p.method}: ${msg.error.message}`));
      else p.resolve(msg.result);
    } else for (const l of listeners) l(msg);
  }
});
browser.on('exit', (code, signal) => {
  for (const p of pending.values()) p.reject(new Error(`chromium ended (${code ?? signal})`));
  pending.clear();
});

function send(method, params = {}, sessionId = undefined) {
  const id = ++nextId;
  browser.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject, method }));
}

let session = null;
const consoleLines = [];
listeners.push((msg) => {
  if (msg.sessionId !== session) return;
  if (msg.method === 'Runtime.consoleAPICalled')
    consoleLines.push(msg.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
  if (msg.method === 'Runtime.exceptionThrown')
    consoleLines.push(`exception: ${msg.params.exceptionDetails.exception?.description ?? msg.params.exceptionDetails.text}`);
});
const cmd = (method, params) => send(method, params, session);

async function evaluate(expression) {
  const r = await cmd('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
  return r.result.value;
}

async function waitFor(expression, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await evaluate(expression);
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out after ${ms / 1000} s waiting for ${what}`);
    await sleep(20);
  }
}

async function open(url) {
  consoleLines.length = 0;
  await cmd('Page.navigate', { url });
  await waitFor("document.readyState === 'complete' && typeof VormarkModule === 'function' && !!window.vormarkPage", 120000, `the page ${url}`);
}

async function click(selector) {
  const r = await evaluate(`(() => { const b = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return { x: b.x + b.width / 2, y: b.y + b.height / 2 }; })()`);
  await cmd('Input.dispatchMouseEvent', { type: 'mouseMoved', x: r.x, y: r.y });
  await cmd('Input.dispatchMouseEvent', { type: 'mousePressed', x: r.x, y: r.y, button: 'left', clickCount: 1 });
  await cmd('Input.dispatchMouseEvent', { type: 'mouseReleased', x: r.x, y: r.y, button: 'left', clickCount: 1 });
}

// A key pressed and released: its name (the DOM's key), its virtual key
// code and, where the two differ, its DOM code ('Space' for ' ').
async function key(name, keyCode, code = name) {
  for (const type of ['rawKeyDown', 'keyUp'])
    await cmd('Input.dispatchKeyEvent', { type, key: name, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
}

// A screenshot of the canvas (or of the whole page), decoded and saved.
async function shot(file, ofCanvas = true) {
  let clip;
  if (ofCanvas) {
    clip = await evaluate(`(() => { const b = document.getElementById('canvas').getBoundingClientRect();
      return { x: b.x, y: b.y, width: b.width, height: b.height, scale: 1 }; })()`);
  }
  const r = await cmd('Page.captureScreenshot', clip ? { format: 'png', clip } : { format: 'png' });
  const bytes = Buffer.from(r.data, 'base64');
  if (file) fs.writeFileSync(path.join(args.out, file), bytes);
  return { bytes, png: decodePng(bytes) };
}

const demo = (fn) => `(window.vormarkPage.instance ? window.vormarkPage.instance._vormark_${fn}() : -1)`;
const visible = (id) => `!document.getElementById('${id}').hidden`;

// ---- the checks ----------------------------------------------------------

async function showCheck() {
  await open(args.page);
  await shot('form.png', false);
  await click('#run-demo');

  // The loading screen: the loading image from the first step, up during the
  // parts' loading and the fade (stages 1 and 2).
  const stage = await waitFor(`(() => { const s = ${demo('stage')}; return s >= 1 ? s : 0; })()`, 120000, 'the loading stage');
  if (stage > 2) fail('loading screen', `the loading screen was gone before it could be seen (stage ${stage})`);
  else {
    const b = brightness((await shot('loading.png')).png);
    if (b.lit > 0.05) pass('loading screen', `${(100 * b.lit).toFixed(1)} % of the canvas lit, mean ${b.mean.toFixed(1)} (loading.png)`);
    else fail('loading screen', `black: ${(100 * b.lit).toFixed(2)} % lit (loading.png)`);
  }

  // Loading and the fade take a few seconds here and much longer on a busy
  // machine: the limit only catches a run that never gets there.
  await waitFor(`${demo('part')} >= 1`, 300000, 'part 1');

  // Part 1 shows its emblem in flashes on the beat: the brightest of the
  // screenshots taken while it lasts (at least three seconds of them, then
  // up to the first well lit one).
  let best = null;
  const started = Date.now(), limit = started + 120000;
  while (Date.now() < limit && (await evaluate(demo('part'))) === 1) {
    const s = await shot(null);
    const b = brightness(s.png);
    if (!best || b.lit > best.b.lit) best = { s, b };
    if (b.lit > 0.02 && Date.now() > started + 3000) break;
    await sleep(100);
  }
  if (best) fs.writeFileSync(path.join(args.out, 'part1.png'), best.s.bytes);
  if (best && best.b.lit > 0.005)
    pass('part 1', `${(100 * best.b.lit).toFixed(2)} % of the canvas lit at best, mean ${best.b.mean.toFixed(1)} (part1.png)`);
  else fail('part 1', best ? `black: ${(100 * best.b.lit).toFixed(3)} % lit at best (part1.png)` : 'part 1 was over before a screenshot');

  // The frame loop runs: the program's frame counter goes on advancing (by
  // 30 frames), and the sound device's callbacks go on too. Waited for, not
  // timed: a slow machine takes longer, a stalled loop never gets there. The
  // rate seen is printed for the reader only.
  const sample = `({ frames: ${demo('frames')}, ms: performance.now(), audio: ${demo('audio_callbacks')} })`;
  const t0 = await evaluate(sample);
  let t1 = t0;
  const loopLimit = Date.now() + 120000;
  while (Date.now() < loopLimit) {
    t1 = await evaluate(sample);
    if (t1.frames >= t0.frames + 30 && t1.audio > t0.audio) break;
    await sleep(100);
  }
  const seen = `${t1.frames - t0.frames} frames in ${((t1.ms - t0.ms) / 1000).toFixed(2)} s`;
  if (t0.frames > 0 && t1.frames >= t0.frames + 30) pass('frame loop', `the frame counter advances: ${seen}`);
  else fail('frame loop', `the frame counter stalled: ${t0.frames} then ${t1.frames} (${seen})`);

  // The first "SYNC!" lines: the one that started part 1 and the beats that
  // follow it.
  const syncLines = () => consoleLines.filter((l) => /^SYNC!\s+-?\d+$/.test(l));
  const syncLimit = Date.now() + 120000;
  while (syncLines().length < 2 && Date.now() < syncLimit && (await evaluate(demo('part'))) >= 1) await sleep(100);
  const syncs = syncLines();
  if (syncs.length >= 2) pass('syncs', `${syncs.length} "SYNC!" lines on the console, first: ${syncs.slice(0, 4).join(', ')}`);
  else fail('syncs', `${syncs.length} "SYNC!" lines on the console`);

  if (t1.audio > t0.audio && t0.audio > 0) pass('audio', `${t1.audio} audio callbacks, ${t1.audio - t0.audio} while the frames were counted`);
  else fail('audio', `audio callbacks ${t0.audio} then ${t1.audio}`);

  await key('Escape', 27);
  try {
    await waitFor(`${visible('setup')} && !window.vormarkPage.instance && window.vormarkPage.lastRun && window.vormarkPage.lastRun.status === 0`, 60000, 'the form after Escape');
    await shot('form-after-escape.png', false);
    pass('escape', 'Escape ended the show and brought the form back');
  } catch (e) {
    fail('escape', e.message);
    return;
  }

  // Again, from the form: a fresh run, ended by Escape while it loads.
  try {
    await click('#run-demo');
    await waitFor(`${demo('stage')} >= 1`, 120000, 'the second run');
    await key('Escape', 27);
    await waitFor(`${visible('setup')} && !window.vormarkPage.instance && window.vormarkPage.lastRun && window.vormarkPage.lastRun.status === 0`, 60000, 'the form after Escape while loading');
    pass('run again', 'a second run started from the form, and Escape while it loaded brought the form back');
  } catch (e) {
    fail('run again', e.message);
  }
}

// The address says where to start: #part=6 preselects part 6 in the form
// and the run's first frames are part 6's (the program's part counter, and a
// lit picture); #t= past the show's end stops the run with a clear message.
async function startCheck() {
  await open(args.page.replace(/#.*$/, '') + '#part=6');
  const chosen = await evaluate("document.getElementById('start').value");
  if (chosen === 'part=6') pass('address #part=6', 'the form offers part 6 as the start');
  else fail('address #part=6', `the form's start is '${chosen}'`);
  await click('#run-demo');
  try {
    await waitFor(`${demo('stage')} === 4 && ${demo('frames')} >= 10`, 300000, 'the show after loading');
    const part = await evaluate(demo('part'));
    const b = brightness((await shot('part6.png')).png);
    if (part === 6 && b.lit > 0.05) pass('start at part 6', `the show runs in part ${part}, ${(100 * b.lit).toFixed(1)} % lit (part6.png)`);
    else fail('start at part 6', `part ${part}, ${(100 * b.lit).toFixed(2)} % lit (part6.png)`);
    const seek = consoleLines.find((l) => /^Seek: /.test(l));
    if (seek && / part 6 wobble /.test(seek)) pass('seek line', seek);
    else fail('seek line', `no "Seek: ... part 6 wobble" line: ${seek}`);
  } catch (e) {
    fail('start at part 6', e.message);
  }
  await key('Escape', 27);
  await waitFor(`${visible('setup')} && !window.vormarkPage.instance`, 60000, 'the form after Escape');

  await open(args.page.replace(/#.*$/, '') + '#t=400');
  await click('#run-demo');
  try {
    await waitFor(visible('failure'), 300000, 'the message for a start past the end');
    const text = await evaluate("document.getElementById('failure-text').textContent");
    await shot('past-end.png', false);
    if (/the show ends before 400\.000 s/.test(text) && /exit status 2/.test(text))
      pass('address #t=400', 'the run stops with "the show ends before 400.000 s" and status 2 (past-end.png)');
    else fail('address #t=400', `the message is: ${text}`);
  } catch (e) {
    fail('address #t=400', e.message);
  }
}

// The development keys in the page: pause, then F5, which loads every part's
// content and the music again inside the running program and comes back to
// the same moment. The page must not take F5 as its own reload: a mark left
// on the window must still be there.
async function devCheck() {
  // A page loaded afresh: after the previous check the page shows its
  // failure text, and a change of the address's hash alone keeps it.
  await cmd('Page.navigate', { url: 'about:blank' });
  await waitFor("location.href === 'about:blank'", 60000, 'a blank page');
  await open(args.page.replace(/#.*$/, '') + '#part=6&dev');
  const devOn = await evaluate("document.getElementById('dev').checked");
  if (devOn) pass('address #dev', 'the form has the development keys switched on');
  else fail('address #dev', 'the form did not switch the development keys on');
  await click('#run-demo');
  await waitFor(`${demo('stage')} === 4 && ${demo('frames')} >= 10`, 300000, 'the show after loading');
  await evaluate('window.vormarkDevMark = 1');
  // The first console line matching re, waited for up to ms; null if none came.
  const lineWithin = async (re, ms) => {
    const end = Date.now() + ms;
    for (;;) {
      const line = consoleLines.find((l) => re.test(l));
      if (line || Date.now() > end) return line ?? null;
      await sleep(50);
    }
  };
  await key(' ', 32, 'Space');
  try {
    const paused = await lineWithin(/^Paused at /, 60000);
    if (paused) pass('dev pause', paused);
    else throw new Error('Space did not pause: no "Paused at" line');
    await key('F5', 116);
    const reload = await lineWithin(/^Reload: /, 300000);
    const mark = await evaluate('window.vormarkDevMark === 1');
    if (reload && mark) pass('dev F5', `${reload}; the page itself was not reloaded`);
    else throw new Error(reload ? 'the browser reloaded the page' : 'F5 did not reload the content: no "Reload:" line');
    // Space again resumes: the show goes on from the moment it was paused at.
    await key(' ', 32, 'Space');
    await lineWithin(/^Resumed at /, 60000);
    const before = await evaluate(demo('frames'));
    await waitFor(`${demo('frames')} >= ${before + 10}`, 120000, 'frames after the reload');
    const part = await evaluate(demo('part'));
    const b = brightness((await shot('dev-after-reload.png')).png);
    if (part === 6 && b.lit > 0.05)
      pass('dev after F5', `the show goes on in part ${part}, ${(100 * b.lit).toFixed(1)} % lit (dev-after-reload.png)`);
    else fail('dev after F5', `part ${part}, ${(100 * b.lit).toFixed(2)} % lit (dev-after-reload.png)`);
  } catch (e) {
    fail('dev keys', e.message);
  }
  await key('Escape', 27);
  await waitFor(`${visible('setup')} && !window.vormarkPage.instance`, 60000, 'the form after Escape');
}

async function damagedCheck() {
  await open(args.damaged);
  await click('#run-demo');
  try {
    await waitFor(visible('failure'), 180000, 'the error text');
    const text = await evaluate("document.getElementById('failure-text').textContent");
    await shot('damaged.png', false);
    if (/data\.pak cannot be opened|Error in XML|damaged/.test(text))
      pass('damaged pack', `the page shows: ${text.split('\n').filter((l) => l.trim()).slice(-3).join(' | ')}`);
    else fail('damaged pack', `the error text does not say what went wrong: ${text}`);
  } catch (e) {
    fail('damaged pack', e.message);
  }
}

// The native offline renderer's per-part means at the same size and virtual
// frame rate (vormark-capture --stats, run in its own folder).
function nativeStats(fps, file) {
  const capture = path.resolve(args.native);
  const r = spawnSync(capture, ['--size', '640x480', '--fps', String(fps), '--stats'],
    { cwd: path.dirname(capture), encoding: 'utf8', maxBuffer: 1 << 26 });
  if (r.status !== 0) throw new Error(`${capture} --stats failed (status ${r.status})`);
  fs.writeFileSync(path.join(args.out, file), r.stdout);
  const parts = {};
  for (const line of r.stdout.split('\n')) {
    const m = /^part (\d+) (\S+)\s+frames (\d+) ms_mean ([\d.]+)/.exec(line);
    if (m) parts[m[1]] = { name: m[2], frames: Number(m[3]), ms: Number(m[4]) };
  }
  return parts;
}

// The timing table (--timing): figures to read, never judged.
async function timingBench() {
  const fpsArg = Number(args['timing-fps']);
  const timingRun = async (what, fps) => {
    const started = await evaluate(`window.vormarkPage.run({ width: 640, height: 480, sound: false, fullscreen: false, timingFps: ${fps} })`);
    if (!started) throw new Error(`the ${what} did not start`);
    await waitFor('window.vormarkPage.lastRun', 1200000, `the end of the ${what}`);
    return evaluate('window.vormarkPage.lastRun');
  };
  await open(args.page);
  // A fresh module runs V8's baseline code until its functions have been
  // optimised: a first run, at 5 frames a second, warms it (the page keeps
  // the compiled module), the second is measured.
  const warm = await timingRun('warm-up run', 5);
  console.log(`warm-up run: part means ${warm.parts.slice(1, 10).map((p) => p.ms.toFixed(2)).join(' ')} ms`);
  // The native renderer just before and just after the browser, the two
  // means averaged: a load that comes or goes meanwhile weighs on both sides.
  const before = nativeStats(fpsArg, 'native-stats-before.txt');
  const t0 = Date.now();
  const run = await timingRun('timing run', fpsArg);
  const seconds = (Date.now() - t0) / 1000;
  const after = nativeStats(fpsArg, 'native-stats-after.txt');
  const native = {};
  for (const p of Object.keys(before))
    if (after[p]) native[p] = { name: before[p].name, ms: (before[p].ms + after[p].ms) / 2 };
  console.log(`timing run: ${seconds.toFixed(1)} s, status ${run.status}, load ${run.loadMs.toFixed(0)} ms`);
  console.log('part  name         frames  web ms  native ms  ratio');
  const missing = [];
  let worst = null;
  for (let p = 1; p <= 9; p++) {
    const w = run.parts[p], n = native[p];
    if (!n || !w.frames) { missing.push(`part ${p}: ${!n ? 'no native figure' : 'no frames in the browser'}`); continue; }
    const ratio = w.ms / n.ms;
    console.log(`${String(p).padEnd(5)} ${n.name.padEnd(12)} ${String(w.frames).padStart(6)} ${w.ms.toFixed(3).padStart(7)} ${n.ms.toFixed(3).padStart(10)} ${ratio.toFixed(2).padStart(6)}`);
    if (!worst || ratio > worst.ratio) worst = { p, ratio };
  }
  if (worst) console.log(`timing: the slowest part against native: part ${worst.p}, ${worst.ratio.toFixed(2)}x (wall-clock figures, reported only)`);
  // Only a run that did not happen fails: no figure is a verdict.
  if (run.status !== 0) missing.push(`the run ended with status ${run.status}`);
  if (missing.length) fail('timing', `the timing run did not run through: ${missing.join(', ')}`);
}

async function main() {
  await send('Target.setDiscoverTargets', { discover: true });
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  ({ sessionId: session } = await send('Target.attachToTarget', { targetId, flatten: true }));
  await cmd('Page.enable');
  await cmd('Runtime.enable');
  if (timingMode) {
    try {
      await timingBench();
    } catch (e) {
      fail('timing', e.message);
    }
  } else {
    const only = (args.checks || 'show,start,dev,damaged').split(',');
    for (const check of [showCheck, startCheck, devCheck, damagedCheck].filter((c) => only.includes(c.name.replace(/Check$/, '')))) {
      try {
        await check();
      } catch (e) {
        fail(check.name.replace(/Check$/, ''), e.message);
      }
    }
  }
  fs.writeFileSync(path.join(args.out, 'console.txt'), consoleLines.join('\n') + '\n');
}

// A hang guard only: the checks, or the two runs of the timing table.
const watchdogMinutes = timingMode ? 45 : 20;
const watchdog = setTimeout(() => {
  fail(timingMode ? 'web timing' : 'browser test', `still running after ${watchdogMinutes} minutes`);
  process.exit(1);
}, watchdogMinutes * 60000);
main()
  .catch((e) => fail('browser test', e.stack || e.message))
  .finally(async () => {
    clearTimeout(watchdog);
    const exited = new Promise((r) => (browser.exitCode !== null ? r() : browser.once('exit', r)));
    try { await send('Browser.close'); } catch (e) { /* already gone */ }
    await Promise.race([exited, sleep(5000)]);
    if (browser.exitCode === null) {
      browser.kill('SIGKILL');
      await Promise.race([exited, sleep(2000)]);
    }
    // The browser's helpers may still be writing into its profile for a moment.
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (e) {
      console.log(`browser test: could not remove ${profile}: ${e.message}`);
    }
    if (timingMode) console.log(failures ? 'web timing: the page did not run through' : 'web timing: done');
    else console.log(failures ? `browser test: ${failures} check(s) failed` : 'browser test: every check passed');
    process.exit(failures ? 1 : 0);
  });
