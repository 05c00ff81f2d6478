// One battle, two builds: `simulate` in the web build under Node (the same wasm as the page's)
// prints byte for byte what the desktop binary prints for the same stage, seed and player, its
// state hash included. A difference means the builds' battles part somewhere: a maths function
// of a C library, a container's order, a miscompiled call.
//
//   node --test tests/web/SimulateTest.mjs
//
// Skipped, saying why, where either build is missing.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {existsSync} from 'node:fs';
import {join} from 'node:path';
import {promisify} from 'node:util';
import {repo} from './Game.mjs';

const run = promisify(execFile);
const native = join(repo, 'build', 'armorfront');
const web = join(repo, 'build-web', 'armorfront-node.js');

function whyNotTestable() {
  if (!existsSync(web)) return 'no web build (scripts/build-web makes build-web/armorfront-node.js)';
  if (!existsSync(native)) return 'no desktop build (scripts/build makes build/armorfront)';
  return null;
}

// A loss without a player, won and lost battles of the early, middle and last stages with the
// built-in player, and the endless mode.
const kBattles = [
  '--stage 0 --seed 3 --player idle',
  '--stage 2 --seed 5 --player auto',
  '--stage 5 --seed 1 --player auto',
  '--stage 11 --seed 2 --player auto',
  '--endless --seed 1 --player auto',
];

async function simulate(program, prefix, battle) {
  const {stdout} = await run(program, [...prefix, 'simulate', ...battle.split(' ')],
                             {encoding: 'latin1', maxBuffer: 1 << 20});
  return stdout;
}

describe('simulate on both builds', {skip: whyNotTestable() || false}, () => {
  for (const battle of kBattles) {
    test(battle, async () => {
      const [desktop, browser] = await Promise.all([
        simulate(native, [], battle),
        simulate('node', ['--no-experimental-fetch', web, '--assets', join(repo, 'assets')], battle),
      ]);
      assert.match(desktop, /"stateHash":"[0-9a-f]{16}"/);
      assert.equal(browser, desktop);
    });
  }
});
