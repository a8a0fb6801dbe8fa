// The browser build plays the same game as the native one: the tour and every scenario that ctest
// runs on the native command (each level's among them) run again under node on the WebAssembly
// build, and each gives the same trace, event for event, and the same exit code.
// Run by scripts/test once build/ and build-wasm/ are built:
//   node --test tests/web/same-trace.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

const root = resolve(new URL('../..', import.meta.url).pathname);
const native = join(root, 'build', 'patrol');
const wasm = join(root, 'build-wasm', 'patrol.js');
const run = promisify(execFile);

// The runs of ctest whose command is `patrol run` or `patrol tour`, with their arguments.
const listed = JSON.parse(execFileSync('ctest', ['--test-dir', join(root, 'build'), '--show-only=json-v1'],
                                       { maxBuffer: 64 << 20 }));
const runs = listed.tests
  .filter((t) => t.command && t.command[0] === native && ['run', 'tour'].includes(t.command[1]))
  .map((t) => ({ name: t.name, args: t.command.slice(1) }));

const work = mkdtempSync(join(tmpdir(), 'patrol-same-trace-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

// One run on one build, in a folder of its own: a fresh data folder in place of ctest's, named the
// same on both sides, and the build's own navigation-mesh cache, so each side builds and loads its
// meshes in the same order.
async function playOn(side, { name, args }) {
  const folder = join(work, side, name);
  const given = [...args];
  const data = given.indexOf('--data-dir');
  if (data >= 0) given[data + 1] = 'data';
  mkdirSync(folder, { recursive: true });
  const trace = join(folder, 'trace.jsonl');
  const program = side === 'native' ? [native] : [process.execPath, '--no-experimental-fetch', wasm];
  const env = { ...process.env, XDG_CACHE_HOME: join(work, side, 'cache'), NO_COLOR: '1' };
  let code = 0;
  try {
    await run(program[0], [...program.slice(1), ...given, '--trace', trace], { cwd: folder, env, maxBuffer: 64 << 20 });
  } catch (failed) {
    if (typeof failed.code !== 'number') throw failed;
    code = failed.code;
  }
  // The header names the program that ran; everything after it is the game's.
  const lines = readFileSync(trace, 'utf8').trimEnd().split('\n');
  const header = JSON.parse(lines[0]);
  delete header.arguments;
  return { code, events: [JSON.stringify(header), ...lines.slice(1)] };
}

test('the native runs to compare with', () => {
  assert.ok(runs.some((r) => r.name === 'tour'), 'ctest lists the tour');
  for (let level = 0; level <= 9; ++level)
    assert.ok(runs.some((r) => r.name === `scenario.level${level}`), `ctest lists level ${level}'s scenario`);
});

// Each comparison runs both sides at once; a few comparisons at a time, as the machine has cores.
const pool = Math.max(1, Math.floor(availableParallelism() / 2));
const slots = Array.from({ length: pool }, () => Promise.resolve());
runs.forEach((r, i) => {
  const slot = i % pool;
  const compared = slots[slot].then(() => Promise.all([playOn('native', r), playOn('wasm', r)]));
  slots[slot] = compared.catch(() => {});
  test(`${r.name} gives the same trace under node`, async () => {
    const [onNative, onWasm] = await compared;
    assert.equal(onWasm.code, onNative.code, 'exit code');
    assert.ok(onNative.events.length > 2, 'the native run traced events');
    assert.deepEqual(onWasm.events, onNative.events);
  });
});
